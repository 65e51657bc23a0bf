#pragma once
// The numbered status texts shown to the user on the status line.

#include <optional>
#include <string>
#include <string_view>

namespace brovik {

// Status text numbers.
enum class Status : int {
  kGameNotFound = 503,
  kPlaying = 504,
  kWaiting = 505,
  kNoMovesLeft = 506,
  kShowingScore = 507,
  kStopped = 508,
  kShowingSplash = 509,
  kLevelUp = 510,
  kStartingNewGame = 511,
  kShowingHowToPlay = 512,
  kShowingWindow = 513,
  kYouWin = 514,
  kYouLose = 515,
  kReady = 516,
  k256Colours = 517,
  kGameOver = 518,
  kSearchingGameArea = 578,
  kCannotFindNewDeal = 579,
  kMonitoringGame = 57665,
};

// The text of a status number; nullopt for a number without a text.
std::optional<std::string_view> StatusText(int id);

// statusText := the numbered text; a number without a text leaves it unchanged.
void SetStatus(std::string& statusText, int id);
inline void SetStatus(std::string& statusText, Status id) {
  SetStatus(statusText, static_cast<int>(id));
}

// Converts the status text to lower case in place.
void LowerStatus(std::string& statusText);

}  // namespace brovik

#pragma once
// The numbered status texts shown to the user on the status line, and the status line itself:
// written by the thread that runs a turn, read by the user-interface thread.

#include <iosfwd>
#include <mutex>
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

// The status line's text. Every access takes a small lock of its own, so the thread that runs
// turns may set it while the user-interface thread copies it.
class StatusLine {
 public:
  StatusLine() : text_(*StatusText(static_cast<int>(Status::kGameNotFound))) {}
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  // A copy of the text as it is now.
  std::string Text() const;
  operator std::string() const { return Text(); }  // NOLINT: reads like the plain string it was

  void Set(std::string_view text);
  StatusLine& operator=(std::string_view text) {
    Set(text);
    return *this;
  }
  // Converts the text to lower case in place.
  void Lower();

  friend bool operator==(const StatusLine& line, std::string_view text) {
    return line.Text() == text;
  }
  friend std::ostream& operator<<(std::ostream& out, const StatusLine& line);

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// The status line := the numbered text; a number without a text leaves it unchanged.
void SetStatus(StatusLine& line, int id);
inline void SetStatus(StatusLine& line, Status id) {
  SetStatus(line, static_cast<int>(id));
}
// Converts the status text to lower case in place.
inline void LowerStatus(StatusLine& line) {
  line.Lower();
}

}  // namespace brovik

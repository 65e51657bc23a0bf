/*
 * Maps status numbers to their user-facing texts and keeps the shared status line. StatusText
 * scans the table for a number, SetStatus writes the text it finds into a StatusLine, and every
 * StatusLine access locks the line's own mutex, so one thread can set the text while another
 * copies it.
 */
#include "model/status_text.h"

#include <array>
#include <ostream>
#include <utility>

namespace brovik {

namespace {

using S = Status;
// One entry per Status enumerator, 19 in all.
constexpr std::array<std::pair<Status, std::string_view>, 19> kStatusTexts = {{
    {S::kGameNotFound, "Game not found"},
    {S::kPlaying, "Playing"},
    {S::kWaiting, "Waiting"},
    {S::kNoMovesLeft, "No moves left"},
    {S::kShowingScore, "Showing Score"},
    {S::kStopped, "Stopped"},
    {S::kShowingSplash, "Showing Splash"},
    {S::kLevelUp, "Level Up"},
    {S::kStartingNewGame, "Starting new game"},
    {S::kShowingHowToPlay, "Showing How to Play"},
    {S::kShowingWindow, "Showing window"},
    {S::kYouWin, "You Win"},
    {S::kYouLose, "You Lose"},
    {S::kReady, "Ready"},
    {S::k256Colours, "256 color mode is not supported"},
    {S::kGameOver, "Game over"},
    {S::kSearchingGameArea, "Searching for game area"},
    {S::kCannotFindNewDeal, "Cannot find new deal"},
    {S::kMonitoringGame, "Monitoring game"},
}};

}  // namespace

std::optional<std::string_view> StatusText(int id) {
  // A linear scan of the table; a number not in it falls through to nullopt.
  for (const auto& [number, text] : kStatusTexts)
    if (static_cast<int>(number) == id) return text;
  return std::nullopt;
}

std::string StatusLine::Text() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can use it after the lock is released.
  return text_;
}

void StatusLine::Set(std::string_view text) {
  std::lock_guard lock(mutex_);
  text_ = text;
}

void StatusLine::Lower() {
  std::lock_guard lock(mutex_);
  for (char& c : text_)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::ostream& operator<<(std::ostream& out, const StatusLine& line) {
  return out << line.Text();
}

void SetStatus(StatusLine& line, int id) {
  // A number with no text leaves the line as it was.
  if (const auto text = StatusText(id)) line.Set(*text);
}

}  // namespace brovik

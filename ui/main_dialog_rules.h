#pragma once
// The small rules of the main dialog that need no window: when automatic play may start again,
// how its elapsed time reads, when its play time is over, and how large the window grows on a
// screen of high pixel density.

#include <QSize>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "ui/dialog_clock.h"

namespace brovik::ui {

// After a stop, automatic play may start again only this much later, so that a double click on
// Start/Stop does not start it again at once. A stop is never delayed.
inline constexpr Tick kRestartGuardMs = 2000;

class RestartGuard {
 public:
  // The first start after launch is allowed at once.
  bool AllowsStart(Tick now) const { return !lastStop_ || now - *lastStop_ >= kRestartGuardMs; }
  void Stopped(Tick now) { lastStop_ = now; }

 private:
  std::optional<Tick> lastStop_;
};

// The elapsed time of automatic play as a time of day, "HH:MM:SS": it wraps to 00:00:00 every
// 24 hours. A negative span (the wall clock was set back) reads 00:00:00.
std::string ElapsedText(WallSeconds elapsed);

// True when the play-time limit of the PlayTime setting (1 to 6: 1, 2, 4, 8, 16 or 24 hours;
// anything else: none) has been reached by `now` for a run started at `start`. Times are whole
// seconds, so the limit is reached at the first second at or after the deadline.
bool PlayTimeOver(int playTime, WallSeconds start, WallSeconds now);

// The screen's logical dots per inch, horizontal plus vertical, from which the dialog grows.
inline constexpr int kHighDensityDpiSum = 194;
// The dialog's size on a screen whose logical dots per inch add up to `dpiSum`: the skin's width
// grown by 3 % and its height by 18 %, 21 % (from a sum of 242) or 39 % (from 290), truncated;
// nullopt below kHighDensityDpiSum, where the dialog keeps its natural size.
std::optional<QSize> HighDensityDialogSize(int dpiSum);

}  // namespace brovik::ui

// The main dialog's rules of time and size.

#include "ui/main_dialog_rules.h"

#include <gtest/gtest.h>

namespace brovik::ui {
namespace {

// Seconds in one hour; the expected texts and deadlines below are built from it.
constexpr WallSeconds kHour = 3600;

// ElapsedText writes elapsed seconds as hours, minutes and seconds of a day. Twenty-five hours is
// 90000 s, which wraps past 86400 to 3600 and reads 01:00:00. A negative span reads as zero.
TEST(MainDialogRules, ElapsedTimeReadsAsATimeOfDayThatWrapsEveryDay) {
  const struct {
    WallSeconds elapsed;
    const char* text;
  } cases[] = {{0, "00:00:00"},          {59, "00:00:59"},
               {kHour + 61, "01:01:01"}, {24 * kHour - 1, "23:59:59"},
               {25 * kHour, "01:00:00"},  // 25 hours of play
               {-5, "00:00:00"}};         // the wall clock was set back
  // Streaming the elapsed seconds names the failing case in the message.
  for (const auto& c : cases) EXPECT_EQ(ElapsedText(c.elapsed), c.text) << c.elapsed;
}

// The cases pin the deadline exactly for playTime 1 (one hour), 2 (two hours) and 6 (24 hours).
// Values 3, 4 and 5 are checked on one side only: for example, 4 is not over one second before 8
// hours.
TEST(MainDialogRules, PlayTimeEndsAtTheFirstSecondAtOrAfterTheDeadline) {
  constexpr WallSeconds kTen = 10 * kHour;  // a start at 10:00:00
  const struct {
    int playTime;
    WallSeconds now;
    bool over;
  } cases[] = {{1, kTen + kHour - 1, false},      {1, kTen + kHour, true},
               {1, kTen + kHour + 1, true},       {2, kTen + kHour, false},
               {2, kTen + 2 * kHour, true},       {3, kTen + 4 * kHour, true},
               {4, kTen + 8 * kHour - 1, false},  {5, kTen + 16 * kHour, true},
               {6, kTen + 24 * kHour - 1, false}, {6, kTen + 24 * kHour, true},
               {0, kTen + 100 * kHour, false},  // never stop
               {7, kTen + 100 * kHour, false},  // unlisted values mean no limit
               {-1, kTen + 100 * kHour, false}};
  for (const auto& c : cases) {
    // The message gives the limit and the seconds since the start, so a failure shows which row
    // broke.
    EXPECT_EQ(PlayTimeOver(c.playTime, kTen, c.now), c.over) << c.playTime << " " << c.now - kTen;
  }
}

// A fresh guard allows a start at once. After Stopped(t) it refuses until t + kRestartGuardMs and
// allows from that exact millisecond on.
TEST(MainDialogRules, RestartIsAllowedAtOnceThenTwoSecondsAfterEachStop) {
  RestartGuard guard;
  EXPECT_TRUE(guard.AllowsStart(1'000'000));
  guard.Stopped(1'000'000);
  EXPECT_FALSE(guard.AllowsStart(1'000'000));
  EXPECT_FALSE(guard.AllowsStart(1'000'000 + kRestartGuardMs - 1));
  EXPECT_TRUE(guard.AllowsStart(1'000'000 + kRestartGuardMs));
}

// The comments on the cases read the sum as two equal axes, so 192 is 96 dots per inch each way.
// The width stays 269. The height steps from none (192, 193) to 457 (194 to 240), then 469 (242 to
// 288), then 539 (290 and up).
TEST(MainDialogRules, DialogGrowsOnScreensOfHighPixelDensity) {
  const struct {
    int dpiSum;
    std::optional<QSize> size;
  } cases[] = {{192, std::nullopt},  // 96 dots per inch
               {193, std::nullopt},    {194, QSize(269, 457)},
               {240, QSize(269, 457)},                           // 120 dots per inch
               {242, QSize(269, 469)}, {288, QSize(269, 469)},   // 144
               {290, QSize(269, 539)}, {384, QSize(269, 539)}};  // 192
  for (const auto& c : cases) EXPECT_EQ(HighDensityDialogSize(c.dpiSum), c.size) << c.dpiSum;
}

}  // namespace
}  // namespace brovik::ui

/*
 * Window-free rules of the main dialog. ElapsedText formats a span of seconds within one day.
 * PlayTimeOver compares the wall clock with the hour limit of the PlayTime setting.
 * HighDensityDialogSize scans a table of dots-per-inch thresholds.
 */
#include "ui/main_dialog_rules.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "settings/program_options.h"
#include "ui/skin_layout.h"

namespace brovik::ui {
namespace {

constexpr WallSeconds kSecondsPerMinute = 60;
constexpr WallSeconds kSecondsPerHour = 60 * kSecondsPerMinute;
constexpr WallSeconds kSecondsPerDay = 24 * kSecondsPerHour;

// Growth of the dialog in percent of the skin, by the least dots-per-inch sum it applies from,
// largest first.
struct DensityGrowth {
  int fromDpiSum;
  int widthPercent;
  int heightPercent;
};
// The order must stay largest first, because the loop returns the first threshold reached; a sum
// of 288 skips 290 and takes 242, so a skin 200 wide becomes 206.
constexpr std::array kDensityGrowth{DensityGrowth{290, 103, 139}, DensityGrowth{242, 103, 121},
                                    DensityGrowth{kHighDensityDpiSum, 103, 118}};
constexpr int kPercent = 100;

}  // namespace

std::string ElapsedText(WallSeconds elapsed) {
  // Example: 90061 seconds, one day plus 3661 seconds, read 01:01:01.
  const WallSeconds ofDay = elapsed < 0 ? 0 : elapsed % kSecondsPerDay;
  // Sized for eight characters plus the terminating null.
  char text[sizeof "00:00:00"];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(ofDay / kSecondsPerHour),
                static_cast<int>(ofDay % kSecondsPerHour / kSecondsPerMinute),
                static_cast<int>(ofDay % kSecondsPerMinute));
  return text;
}

bool PlayTimeOver(int playTime, WallSeconds start, WallSeconds now) {
  const std::optional<std::chrono::hours> limit = PlayTimeLimit(playTime);
  if (!limit) return false;
  // Example: a one-hour limit on a run started at second 1000 is over from second 4600 on.
  return now >= start + std::chrono::duration_cast<std::chrono::seconds>(*limit).count();
}

std::optional<QSize> HighDensityDialogSize(int dpiSum) {
  for (const DensityGrowth& growth : kDensityGrowth) {
    if (dpiSum >= growth.fromDpiSum) {
      return QSize(kSkinSize.width() * growth.widthPercent / kPercent,
                   kSkinSize.height() * growth.heightPercent / kPercent);
    }
  }
  return std::nullopt;
}

}  // namespace brovik::ui

#include "recognition/game_window_finder.h"

#include <array>

#include "recognition/candidate_windows.h"

namespace brovik {

namespace {

// A newly chosen window gets its zoom reset no earlier than this after it was chosen.
constexpr Tick kZoomResetDelayMs = 3000;

// Which call of each cycle of kFullSearchPeriod runs the full search.
constexpr int kFullSearchCall = 4;
// Half the side of the square a located anchor is confirmed in.
constexpr int kConfirmSearchRadius = 25;

// The help button in its normal, highlighted and darkened looks, searched in this order.
struct HelpButtonLook {
  int image;
  int tolerance;
};
constexpr std::array<HelpButtonLook, 3> kHelpButtonLooks = {
    {{kImageHelpButton, 45}, {kImageHelpButtonLit, 45}, {kImageHelpButtonDark, 35}}};
constexpr int kHelpButtonSearchPercent = 10;

}  // namespace

bool GameWindowFinder::FindGameWindow() {
  const Windows& windows = platform_.windows;
  const WindowId desktop = windows.DesktopWindow();
  gameWindow_ = kNoWindow;
  if (rememberedWindow_ && windows.IsWindow(rememberedWindow_) &&
      windows.IsVisible(rememberedWindow_) && !windows.IsMinimized(rememberedWindow_) &&
      rememberedWindow_ != desktop) {
    gameWindow_ = rememberedWindow_;
    return true;
  }
  for (const WindowId w : EnumerateCandidateWindows(windows)) {
    if (w == ownWindow_ || w == desktop) continue;
    gameWindow_ = w;
    break;
  }
  const bool anchorSet = anchor_ != Point{};
  if (anchorSet && !rememberedWindow_ && gameWindow_ &&
      IsAnchorVisible(windows, gameWindow_, anchor_))
    rememberedWindow_ = gameWindow_;
  if (anchorSet && rememberedWindow_ != gameWindow_) {
    rememberedWindow_ = kNoWindow;
    gameWindow_ = kNoWindow;
    return false;
  }
  return static_cast<bool>(gameWindow_);
}

bool GameWindowFinder::PrimaryButtonHeld() const {
  const MouseButton primary =
      platform_.input.ButtonsSwapped() ? MouseButton::kRight : MouseButton::kLeft;
  return platform_.input.IsButtonDown(primary);
}

// The browsers' shortcut for a 100 % page zoom, sent once to a newly chosen game window when it
// has been chosen long enough and is in the foreground. Other windows get nothing, and their
// pending reset is dropped.
void GameWindowFinder::ResetZoom() {
  Windows& windows = platform_.windows;
  if (!zoomResetPending_ || windows.ForegroundWindow() != gameWindow_ ||
      platform_.clock.TickCount() - zoomArmTime_ < kZoomResetDelayMs)
    return;
  zoomResetPending_ = false;
  if (!IsBrowserWindow(windows, gameWindow_)) return;
  platform_.input.KeyDown(kKeyControl);
  platform_.input.KeyDown(kKeyZero);
  platform_.input.KeyUp(kKeyZero);
  platform_.input.KeyUp(kKeyControl);
}

bool GameWindowFinder::Lose() {
  areaFound_ = false;
  anchor_ = Point{};
  return false;
}

bool GameWindowFinder::LocateGameArea() {
  // Never while the user drags or presses.
  if (PrimaryButtonHeld()) return areaFound_;
  lastSearch_ = AnchorSearch::kNone;
  if (!FindGameWindow()) return Lose();

  // A resized window, or another window, drops the anchor: positions are offsets from it at
  // the game's native size.
  const auto rect = platform_.windows.WindowRect(gameWindow_);
  if (!rect) return Lose();  // the window vanished since it was chosen
  if (!previousRect_ || rect->Width() != previousRect_->Width() ||
      rect->Height() != previousRect_->Height())
    areaFound_ = false;
  previousRect_ = rect;
  if (gameWindow_ != previousWindow_) {
    areaFound_ = false;
    zoomResetPending_ = true;
    zoomArmTime_ = platform_.clock.TickCount();
  }
  previousWindow_ = gameWindow_;
  if (!automaticPlay_) ResetZoom();

  // A lost anchor is searched for in the whole lower-right quarter once every
  // kFullSearchPeriod calls; a located one is confirmed near its last place at every call,
  // and the cycle starts again when it is lost.
  if (++callsInCycle_ > kFullSearchPeriod) callsInCycle_ = 1;
  if (areaFound_) {
    lastSearch_ = AnchorSearch::kNearLastMatch;
    callsInCycle_ = kFullSearchPeriod;
  } else if (callsInCycle_ == kFullSearchCall) {
    lastSearch_ = AnchorSearch::kWholeLowerRight;
  }

  capture_.Capture(platform_, gameWindow_);
  if (lastSearch_ == AnchorSearch::kNone) return Lose();
  const Rect area =
      lastSearch_ == AnchorSearch::kWholeLowerRight
          ? Rect{rect->Width() / 2, rect->Height() / 2, rect->Width(), rect->Height()}
          : InclusiveRect(lastMatch_.x - kConfirmSearchRadius, lastMatch_.y - kConfirmSearchRadius,
                          lastMatch_.x + kConfirmSearchRadius, lastMatch_.y + kConfirmSearchRadius);
  for (const HelpButtonLook& look : kHelpButtonLooks) {
    if (const auto hit =
            capture_.FindImageLenient(look.image, area, kHelpButtonSearchPercent, look.tolerance)) {
      lastMatch_ = *hit;
      anchor_ = *hit;
      areaFound_ = true;
      return true;
    }
  }
  return Lose();
}

}  // namespace brovik

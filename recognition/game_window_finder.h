#pragma once
// Finding the game: which top-level window shows it, and where its help button (the anchor,
// the point every position of the game is measured from) lies in that window. The finder
// captures the window for the screen check of the turn.

#include "platform/platform.h"
#include "recognition/window_capture.h"

namespace brovik {

// Where the last call of LocateGameArea looked for the help button.
enum class AnchorSearch {
  kNone,             // none this call: a lost anchor is searched for once in a cycle of calls
  kWholeLowerRight,  // the lower-right quarter of the window
  kNearLastMatch,    // a small square around the last match, confirming a located anchor
};

class GameWindowFinder {
 public:
  // A lost game area is searched for in full once in this many calls.
  static constexpr int kFullSearchPeriod = 6;

  // The finder captures the game window into `capture`; both outlive it.
  GameWindowFinder(Platform& platform, WindowCapture& capture)
      : platform_(platform), capture_(capture) {}

  // Chooses the game window; true when one is set. Before an anchor has been located the
  // topmost candidate window is taken on trust; afterwards only one in which nothing covers the
  // anchor, which is then kept while it stays visible and not minimised.
  bool FindGameWindow();
  // Chooses the game window, captures it and finds or confirms the anchor in the capture; true
  // when the anchor is set. While the user holds the primary button it does nothing and
  // answers as the last call did.
  bool LocateGameArea();

  WindowId GameWindow() const { return gameWindow_; }
  // The help button's centre in window coordinates; (0, 0) when not located.
  Point Anchor() const { return anchor_; }
  bool AreaFound() const { return areaFound_; }
  AnchorSearch LastAnchorSearch() const { return lastSearch_; }
  // A zoom-reset keystroke is due for the current game window.
  bool ZoomResetPending() const { return zoomResetPending_; }

  // The assistant's own main window: never a candidate.
  void SetOwnWindow(WindowId w) { ownWindow_ = w; }
  // While automatic play is on, the browser is left alone: no zoom-reset keystroke.
  void SetAutomaticPlay(bool on) { automaticPlay_ = on; }

 private:
  bool PrimaryButtonHeld() const;
  void ResetZoom();
  bool Lose();

  Platform& platform_;
  WindowCapture& capture_;

  WindowId gameWindow_;
  Point anchor_;
  bool areaFound_ = false;
  WindowId rememberedWindow_;  // the window the game was last seen uncovered in
  WindowId ownWindow_;
  WindowId previousWindow_;  // the game window of the previous LocateGameArea
  std::optional<Rect> previousRect_;
  bool zoomResetPending_ = false;
  Tick zoomArmTime_ = 0;
  Point lastMatch_;       // the centre of the last match of the help button
  int callsInCycle_ = 0;  // counts the calls of a cycle of kFullSearchPeriod
  AnchorSearch lastSearch_ = AnchorSearch::kNone;
  bool automaticPlay_ = false;
};

}  // namespace brovik

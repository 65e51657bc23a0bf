#pragma once
// The tests that tell the game's screens apart, on the capture of the game window: each looks
// for its reference images in its region, a rectangle at a fixed offset from the anchor, and
// the tests of screens left by a button can click that button.

#include <optional>

#include "platform/windows.h"
#include "recognition/bitmap_toolkit.h"
#include "recognition/game_clicker.h"
#include "recognition/window_capture.h"

namespace brovik {

// The rectangles the screen tests search, in window coordinates, computed from the anchor.
struct GameRegions {
  Rect continueButton;
  Rect newDealBar;
  Rect returnToGame;
  Rect levelUp;
  Rect bonusColumn;
  Rect playing;
  Rect score;
  Rect newGame;
  Rect okButton;

  static GameRegions FromAnchor(Point anchor);
};

class ScreenTests {
 public:
  // The tests read `capture` and click through `clicker`; both outlive them.
  ScreenTests(const WindowCapture& capture, GameClicker& clicker)
      : capture_(capture), clicker_(clicker) {}

  // The game window and its anchor, for the tests of a new capture: the regions start again
  // from the anchor.
  void SetGame(WindowId window, Point anchor);

  // Screens left by a click on their button. Each is true when its button is found; with
  // `click`, the button is then clicked: a click at a random point of the test's region.
  bool NewDealBarTest(bool click);
  bool NewGameTest(bool click);
  // The help and pause pages. A match narrows the region to the caption found.
  bool ReturnToGameTest(bool click);
  // The splash. A match narrows the region to the caption found; the click, and the search
  // that comes with it, use the region the caption was first found in.
  bool ContinueTest(bool click);
  bool OkButtonTest(bool click);
  bool LevelUpTest(bool click);
  bool ScoreTest(bool click);

  // The card table.
  bool PlayingTest() const;
  // On the score screen: the game was lost.
  bool LossTest() const;
  // True when the loss marker's area shows the game's own pixels: the window at each of its
  // corners is the game window or one of its children. Another window lying over the marker
  // would hide it, and a lost game would read as won.
  bool LossMarkerUncovered(const Windows& windows) const;
  // On the card table: the free column's marker shows.
  bool BonusColumnTest() const;

  // The pop-ups, at fixed places of `capture` (the top-left part of the game window), with
  // the colours a display of `depth` shows. On a 16-bit display the blue pop-up is looked for
  // with the images taken on one.
  bool StripedPopupTest(const Image& capture, ColourDepth depth) const;
  bool BluePopupTest(const Image& capture, ColourDepth depth) const;

 private:
  bool ImageAt(int reference, const Image& capture, Point at, ColourDepth depth) const;
  void Click(const Rect& rect) { clicker_.ClickInRect(window_, rect); }

  const WindowCapture& capture_;
  GameClicker& clicker_;
  WindowId window_;
  Point anchor_;
  GameRegions regions_;
  // The region the continue test's caption was found in, searched again by the pass that
  // clicks (the region narrowed after the match is too small for the caption).
  std::optional<Rect> continueFoundIn_;
};

}  // namespace brovik

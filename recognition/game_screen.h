#pragma once
// Finding the game: which window shows it, where its help button (the anchor) lies, the
// capture of that window, the tests that tell the game's screens apart and the readers of
// card ranks and suits. Every position is in window coordinates: pixels from the top-left
// corner of the game window's outer rectangle.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/image.h"
#include "platform/platform.h"
#include "recognition/bitmap_toolkit.h"
#include "recognition/game_clicker.h"
#include "recognition/reference_images.h"
#include "recognition/text_recog.h"

namespace brovik {

// The rectangles the screen tests search, computed from the anchor.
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

// What a capture of a screen rectangle gave: the pixels and the display's depth.
struct ScreenCapture {
  Image image;
  int bitsPerPixel = 0;
};

// A rank as read from a card: rank code (0 none, 2 ace ... 14 king, 100 a face without a
// readable rank) and whether its glyphs were red.
struct RankReading {
  int rank = 0;
  bool red = false;
};

// Where the anchor came from.
enum AnchorSource : int {
  kAnchorFromHelpButton = 0,
  kAnchorFromHomeIconNow = 5,
  kAnchorFromHomeIconBefore = 6,
};

// Per-channel colour tolerance of a search when none is asked for.
inline constexpr int kDefaultTolerance = kRestingMatchTolerance;

// Any top-level window whose class contains one of these names any of the Chromium family
// (a window of the browsers that get the zoom shortcut).
bool IsZoomResetBrowser(std::string_view className);

// The first descendant of `parent` whose class name contains `text`, compared without
// regard to case; kNoWindow when none does.
WindowId FindChildWindowByClass(const Windows& windows, WindowId parent, std::string_view text);

// The screen in `rect` (screen pixels, right and bottom exclusive) with left and top clamped
// to 0; nullopt for an empty or inverted rectangle or a failed capture.
std::optional<ScreenCapture> CaptureScreenRect(const Screen& screen, Rect rect);

class GameScreen {
 public:
  GameScreen(Platform& platform, const ReferenceImages& images,
             std::span<const std::int32_t> glyphTable, GameClicker& clicker);
  virtual ~GameScreen() = default;
  GameScreen(const GameScreen&) = delete;
  GameScreen& operator=(const GameScreen&) = delete;

  // --- Discovery ---

  // Chooses the game window; true when one is set.
  bool FindGameWindow();
  // Finds or confirms the anchor inside the game window; true when the anchor is set.
  bool LocateGameArea();
  Point GetAnchor() const { return anchor_; }
  WindowId GameWindow() const { return gameWindow_; }
  bool AreaFound() const { return areaFound_; }
  const GameRegions& Regions() const { return regions_; }

  // The assistant's own main window: never a candidate.
  void SetOwnWindow(WindowId w) { ownWindow_ = w; }
  // The copy of automatic play's flag: no browser adjustments while it is set.
  void SetAutoPlayCopy(bool on) { autoPlayCopy_ = on; }
  void SetBoardOrigin(Point origin) { boardOrigin_ = origin; }
  Point BoardOrigin() const { return boardOrigin_; }
  // A zoom-reset keystroke is due for the current game window.
  bool ZoomResetPending() const { return zoomResetPending_; }
  int SearchPhase() const { return searchPhase_; }
  int GetAnchorSource() const { return anchorSource_; }

  // Clicks a point of the game window through the clicker (see GameClicker).
  void ClickGamePoint(Point point) { clicker_.ClickGamePoint(gameWindow_, point); }

  // --- Capture ---

  // Replaces the window capture with the screen under the window's outer rectangle; false
  // (and an empty capture) when the window is gone or the capture fails.
  bool CaptureWindow(WindowId window);
  const Image& WindowCapture() const { return windowCapture_; }

  // Searches and counts on the window capture.
  int CountColour(Rgb colour, const Rect& rect, int tolerance) const;
  std::optional<Point> FindImage(int resource, const Rect& rect, int tolerance) const;
  std::optional<Point> FindImageLenient(int resource, const Rect& rect, int percent,
                                        int tolerance) const;
  bool ImageAtPosition(int resource, const Image& capture, Point at, ColourDepth depth) const;

  // --- Screen tests (on the window capture) ---

  bool NewDealBarTest(bool click);
  bool NewGameTest(bool click);
  bool ReturnToGameTest(bool click);
  bool ContinueTest(bool click);
  bool OkButtonTest(bool click);
  bool LevelUpTest(bool click);
  bool ScoreTest(bool click);
  bool PlayingTest() const;
  // True when the score screen tells a lost game.
  bool LossTest() const;
  // True when the free column's marker is shown.
  bool BonusColumnTest() const;

  // --- Card readers ---

  // Rows from the top of the rectangle to the face of the next card, or 0.
  int StripHeight(const Rect& rect) const;
  RankReading ReadColumnRank(const Rect& rect);
  RankReading ReadSlotRank(const Rect& rect);
  RankReading ReadCellRank(const Rect& rect);
  int ReadColumnSuit(const Rect& rect, bool red);
  int ReadSlotSuit(const Rect& rect, bool red);
  int ReadCellSuit(const Rect& rect, bool red);

  TextRecog& Recognizer() { return textRecog_; }

 private:
  struct ReaderSpec;
  RankReading ReadRank(const Rect& rect, const ReaderSpec& spec, bool column);
  int ReadSuit(const Rect& rect, int glyphSet, bool red);
  void SetAnchor(Point anchor);
  void AdjustBrowser();
  std::optional<Point> SearchImages(std::span<const int> images, const Rect& rect, int percent,
                                    int tolerance) const;
  bool PrimaryButtonHeld() const;
  void Click(const Rect& rect);

  Platform& platform_;
  const ReferenceImages& images_;
  TextRecog textRecog_;
  GameClicker& clicker_;

  WindowId gameWindow_;
  Point anchor_;
  GameRegions regions_;
  Image windowCapture_;

  // Discovery state.
  WindowId rememberedWindow_;
  WindowId ownWindow_;
  bool areaFound_ = false;
  std::optional<Rect> currentRect_;
  std::optional<Rect> previousRect_;
  WindowId previousWindow_;
  bool zoomResetPending_ = false;
  Tick zoomArmTime_ = 0;
  bool homeFound_ = false;
  Point homePoint_;
  WindowId resizedWindow_;
  Point anchorMatchPoint_;
  int searchPhase_ = 0;
  int anchorSource_ = kAnchorFromHelpButton;
  bool autoPlayCopy_ = false;
  Point boardOrigin_;
  // The continue test's region as searched by its last match, searched again by the pass
  // that clicks (the region narrowed after the match is too small for the caption).
  std::optional<Rect> continueMatchRegion_;
};

}  // namespace brovik

#pragma once
// One look at the game per turn: keep or choose the game window, locate the game area,
// capture it, tell which screen is showing (clicking through the screens that are not the
// card table during automatic play), and read the card table into the Board.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "model/board.h"
#include "platform/platform.h"
#include "recognition/game_screen.h"

namespace brovik {

// The board origin, the reference point of the card columns, relative to the anchor.
inline constexpr int kBoardOriginFromAnchorX = 723;
inline constexpr int kBoardOriginFromAnchorY = 570;
// The fixed part of the game window captured for the pop-up checks: its top-left corner.
inline constexpr int kPopupCaptureWidth = 565;
inline constexpr int kPopupCaptureHeight = 387;
// After this many readings in a row without a recognised screen the window is dropped.
inline constexpr int kMaxReadFailures = 10;

// The screen the last classification recognised.
enum class ScreenKind {
  kNone,          // nothing classified yet, or the capture failed
  kStripedPopup,  // the pop-up with a striped close tab
  kBluePopup,     // the pop-up with a blue shaded corner and an OK button
  kNewDealBar,
  kNewGame,
  kReturnToGame,
  kContinue,
  kOkButton,
  kLevelUp,
  kScore,
  kPlaying,
  kUnknown,
};

// A short lower-case name of the screen ("playing", "score", ...).
const char* ScreenKindName(ScreenKind kind);

class ScreenReader {
 public:
  // `clicker` carries out the clicks on the game's screens; it outlives the reader.
  ScreenReader(Platform& platform, const ReferenceImages& images,
               std::span<const std::int32_t> glyphTable, GameClicker& clicker);

  // Empty when the reader has every reference image and glyph set it needs; otherwise a
  // message for the user naming what is missing. A reader without its data never searches:
  // FindGameWindow and CheckGameArea show this message and return false, so the caller can
  // refuse to play at start instead of searching for the game forever.
  const std::string& MissingData() const { return missingData_; }

  GameScreen& Screen() { return gameScreen_; }
  const GameScreen& Screen() const { return gameScreen_; }

  // Where the game is (window coordinates of GameWindow()): the help button's centre, and the
  // reference point of the card columns. (0, 0) while the game area is not located.
  Point Anchor() const { return gameScreen_.GetAnchor(); }
  Point BoardOrigin() const { return gameScreen_.BoardOrigin(); }
  WindowId GameWindow() const { return gameScreen_.GameWindow(); }
  // The last search located the game area.
  bool AreaFound() const { return gameScreen_.AreaFound(); }
  // A zoom-reset keystroke is due for the current game window.
  bool ZoomResetPending() const { return gameScreen_.ZoomResetPending(); }
  // The assistant's own main window: never taken for the game.
  void SetOwnWindow(WindowId w) { gameScreen_.SetOwnWindow(w); }

  // Keeps or chooses the game window and reports the outcome in the status text.
  bool FindGameWindow(Board& board);
  // Locates the game area, captures and classifies the screen, and on the card table reads
  // the board. True when the card table was read.
  bool CheckGameArea(Board& board);
  // Captures `captureRect` (screen pixels, right and bottom exclusive), refuses a 256-colour
  // display, classifies the screen and reads the board on the card table. Always true.
  bool ReadScreen(Board& board, Rect captureRect);
  // True when a screen other than the card table was recognised and handled.
  bool ClassifyScreen(Board& board, const ScreenCapture& capture);
  // Reads the card table from this turn's window capture.
  void ReadBoard(Board& board);

  // Games counted at the score screen; read by the user interface thread.
  int GamesPlayed() const { return gamesPlayed_.load(); }
  int GamesWon() const { return gamesWon_.load(); }
  bool GameInProgress() const { return gameInProgress_.load(); }
  ScreenKind LastScreen() const { return lastScreen_; }

 private:
  void EndingE(Board& board);
  void ReadColumn(Board& board, int i);
  void ReadStockSlots(Board& board);
  void ReadCells(Board& board);

  Platform& platform_;
  GameScreen gameScreen_;
  std::string missingData_;
  std::atomic<int> gamesPlayed_{0};
  std::atomic<int> gamesWon_{0};
  std::atomic<bool> gameInProgress_{true};
  ScreenKind lastScreen_ = ScreenKind::kNone;
};

}  // namespace brovik

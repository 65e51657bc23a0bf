#pragma once
// One look at the game per turn: keep or choose the game window, locate the game area,
// capture it, tell which screen is showing (clicking through the screens that are not the
// card table during automatic play), and read the card table into the Board.
//
// The parts, each usable alone: GameWindowFinder (which window, where the anchor is),
// WindowCapture (the capture the checks read), ScreenTests (which screen), CardReaders and
// BoardReader (the cards).

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "model/board.h"
#include "platform/platform.h"
#include "recognition/board_reader.h"
#include "recognition/card_readers.h"
#include "recognition/game_clicker.h"
#include "recognition/game_window_finder.h"
#include "recognition/screen_tests.h"
#include "recognition/window_capture.h"

namespace brovik {

// The fixed part of the game window captured for the pop-up checks: its top-left corner.
inline constexpr int kPopupCaptureWidth = 565;
inline constexpr int kPopupCaptureHeight = 387;
// After this many readings in a row without a recognised screen the window is dropped.
inline constexpr int kMaxReadFailures = 10;

// The screen the last classification recognised.
enum class ScreenKind {
  kNone,          // nothing classified: the game area was not located, or the capture failed
  kStripedPopup,  // the pop-up with a striped close tab
  kBluePopup,     // the pop-up with a blue shaded corner and an OK button
  kNewDealBar,    // the bar over a fresh deal that offers a new one
  kNewGame,       // the new-game prompt
  kReturnToGame,  // the help and pause pages
  kContinue,      // the splash
  kOkButton,      // the OK message
  kLevelUp,
  kScore,
  kPlaying,  // the card table
  kUnknown,  // the game area, showing none of these
};

// A short lower-case name of the screen ("playing", "score", ...).
const char* ScreenKindName(ScreenKind kind);

class ScreenReader {
 public:
  // `clicker` carries out the clicks on the game's screens; it, the platform and the
  // reference images outlive the reader.
  ScreenReader(Platform& platform, const ReferenceImages& images,
               std::span<const std::int32_t> glyphTable, GameClicker& clicker);
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  // Empty when the reader has every reference image and glyph set it needs; otherwise a
  // message for the user naming what is missing. A reader without its data never searches:
  // FindGameWindow and CheckGameArea show this message and return false, so the caller can
  // refuse to play at start instead of searching for the game forever.
  const std::string& MissingData() const { return missingData_; }

  // Keeps or chooses the game window and reports the outcome in the status text.
  bool FindGameWindow(Board& board);
  // Locates the game area, captures and classifies the screen, and on the card table reads
  // the board. True when the card table was read.
  bool CheckGameArea(Board& board);
  // Captures `captureRect` (screen pixels), refuses a 256-colour display, classifies the
  // screen and reads the board on the card table. Always true.
  bool ReadScreen(Board& board, Rect captureRect);
  // True when a screen other than the card table was recognised and handled.
  bool ClassifyScreen(Board& board, const ScreenCapture& capture);

  // Where the game is, in window coordinates of GameWindow(): the help button's centre,
  // (0, 0) while the game area is not located, and the reference point of the card columns
  // as of the last CheckGameArea that located it.
  Point Anchor() const { return finder_.Anchor(); }
  Point BoardOrigin() const { return boardOrigin_; }
  WindowId GameWindow() const { return finder_.GameWindow(); }
  // The last search located the game area.
  bool AreaFound() const { return finder_.AreaFound(); }
  // A zoom-reset keystroke is due for the current game window.
  bool ZoomResetPending() const { return finder_.ZoomResetPending(); }
  // The assistant's own main window: never taken for the game.
  void SetOwnWindow(WindowId w) { finder_.SetOwnWindow(w); }

  // Games counted at the score screen; read by the user interface thread.
  int GamesPlayed() const { return gamesPlayed_.load(); }
  int GamesWon() const { return gamesWon_.load(); }
  bool GameInProgress() const { return gameInProgress_.load(); }
  ScreenKind LastScreen() const { return lastScreen_; }

 private:
  void ExpectNewGame(Board& board);

  Platform& platform_;
  GameClicker& clicker_;
  WindowCapture capture_;
  GameWindowFinder finder_;
  ScreenTests tests_;
  CardReaders readers_;
  BoardReader boardReader_;
  std::string missingData_;
  Point boardOrigin_;
  std::atomic<int> gamesPlayed_{0};
  std::atomic<int> gamesWon_{0};
  std::atomic<bool> gameInProgress_{true};
  ScreenKind lastScreen_ = ScreenKind::kNone;
};

}  // namespace brovik

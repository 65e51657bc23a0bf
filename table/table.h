#pragma once
// The practice table as a program sees it: the game with its screens (splash, card table, help,
// pause, new-game prompt, OK message, score, level up, pop-ups, the new-deal bar), driven by mouse
// and key events in window coordinates, with time advanced explicitly. Drawing is
// table_renderer.h; the rules are table_game.h.

#include <cstdint>
#include <optional>

#include "table/layout.h"
#include "table/table_game.h"
#include "table/table_rng.h"

namespace brovik::table {

enum class Screen : std::uint8_t {
  kSplash,
  kPlaying,
  kHelp,
  kPause,
  kNewGamePrompt,
  kOkMessage,
  kScore,
  kLevelUp,
};

enum class Popup : std::uint8_t { kNone, kA, kB };

enum class Key : std::uint8_t {
  kEnter,    // the main button of the screen shown
  kEscape,   // closes a dialog or page; pauses the card table
  kUndo,     // Ctrl+Z or Backspace
  kNewGame,  // F2
  kPause,    // P
  kHelp,     // F1
};

struct TableOptions {
  std::uint64_t seed = 1;
  Preset preset = Preset::kRainy;
  int suits = 4;
  bool popups = false;  // the pop-up schedule (off unless asked for)
  bool splash = true;   // start on the splash screen
};

// Where the pointer is when it is over no part of the window.
inline constexpr Point kNoPointer{-1, -1};

// A card run being dragged.
struct Drag {
  int pile = 0;
  int index = 0;
  Point grabOffset;  // from the card's top-left corner to the pointer
};

// Everything a frame shows. The text form (table_state_text.h) reads and writes it.
struct TableState {
  TableOptions options;
  GameState game;
  Screen screen = Screen::kSplash;
  Popup popup = Popup::kNone;
  int gameNumber = 1;
  int gamesPlayed = 0;
  int gamesWon = 0;
  int level = 1;
  bool lastGameWon = false;
  Point pointer = kNoPointer;
  std::optional<Drag> drag;

  // The new-deal bar: at least four closed cards of this deal opened before any card moved.
  bool NewDealBarShown() const;
  // The anchor of the screen shown: the splash has its own help button.
  Point Anchor() const {
    return screen == Screen::kSplash ? layout::kSplashAnchor : layout::kAnchor;
  }
};

inline constexpr int kNewDealBarOpens = 4;
inline constexpr int kGamesPerLevel = 3;    // a level-up screen after every third game
inline constexpr int kScoreDelayMs = 1200;  // from the last suit leaving to the score screen
inline constexpr int kPopupMinDelayMs = 30000;
inline constexpr int kPopupMaxDelayMs = 90000;

// The pile under a point for a drop, if any: columns (and column 10 once granted) by their
// horizontal band above the toolbar, and granted free cells.
std::optional<int> DropPileAt(const GameState& game, Point p);

// The card pressed at a point: the pile and the index of the topmost card whose outline holds
// the point (index 0 for a cell).
struct CardHit {
  int pile = 0;
  int index = 0;
};
std::optional<CardHit> CardAt(const GameState& game, Point p);

// The reference point (x, y) of card `index` of column `column` as drawn: its outline starts
// at (x - 49, y - 2); the assistant samples it at (x, y) and grabs it at (x, y + 7).
Point ColumnCardRef(const GameState& game, int column, int index);

class Table {
 public:
  explicit Table(TableOptions options = {});
  // A table showing a given state (the pop-up schedule starts afresh).
  explicit Table(TableState state);

  void MouseMove(Point p);
  // The pointer left the window: nothing shows under it any more (a drag goes on, as the
  // window keeps the pointer while a button is held).
  void MouseLeave();
  void MousePress(Point p);
  void MouseRelease(Point p);
  // The second press of a double click: the same as a press.
  void MouseDoubleClick(Point p) { MousePress(p); }
  void KeyPress(Key key);
  // Moves the table's clock on: delayed screens and the pop-up schedule.
  void Advance(int ms);

  const TableState& State() const { return state_; }
  const GameState& Game() const { return game_.State(); }
  Screen CurrentScreen() const { return state_.screen; }
  // Brings up a pop-up now (tests and demonstrations).
  void ShowPopup(Popup popup);

 private:
  void Sync() { state_.game = game_.State(); }
  void PressPlaying(Point p);
  void ReleasePlaying(Point p);
  void StartNextGame();
  void EndGame(bool won);
  void AfterScore();
  void ArmPopup();

  TableState state_;
  TableGame game_;
  TableRng popupRng_;
  int popupInMs_ = 0;
  int scoreInMs_ = -1;  // counting down to the score screen after a win
};

}  // namespace brovik::table

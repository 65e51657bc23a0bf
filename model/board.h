#pragma once
// Board: the engine's state object. It holds the game as last recognised, the board expected
// after the system's own last move, the plan, the history, the settings that steer the planner
// and the flags of play.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "model/card.h"
#include "model/card_set.h"
#include "model/move.h"
#include "platform/windows.h"

namespace brovik {

// Text shown until a game has been found.
inline constexpr const char* kStatusGameNotFound = "Game not found";

// Number of empty sets among the first columnCount of columns.
int EmptyColumnCount(const Columns& columns, int columnCount);

// Bookkeeping of the fast rank-up mode: which column was pressed last and how often.
struct RankUpState {
  int lastPressedColumn = -1;
  int pressCount = 0;
  bool newDealArmed = false;
};

class Board {
 public:
  Board() = default;
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Recognised board.
  Columns columns;
  std::int32_t columnCount = kTableauColumns;
  Cells cells{};
  StockSlots stockSlots{};
  std::int32_t cardsRead = 0;
  bool boardShown = false;
  bool areaLocated = false;

  // Expected board and undo.
  Columns expectedBoard;
  bool expectedValid = false;
  Columns undoSnapshot;
  std::int32_t undoCount = -1;
  std::int32_t undoEmptyColumns = 0;

  // Plan and history.
  std::vector<MoveData> plan;
  std::int32_t planMisses = 0;
  std::vector<Move> history;

  // Hint state.
  bool hintPending = false;
  Move hintedMove;
  std::int32_t hintedSlot = -1;
  Columns hintBoard;
  Cells hintCells{};

  // Settings.
  std::int32_t useFreeCell = 0;
  std::int32_t useFreeColumn = 0;
  std::int32_t newGameIfStuck = 1;
  std::int32_t alwaysPlayAgain = 1;
  std::int32_t rankUp = 0;
  std::int32_t searchDeeper = 1;
  std::uint32_t turnPeriod = 500;
  double speedFactor = 1.0;
  std::int32_t mouseEnabled = 3;

  // Control flags.
  std::int32_t autoPlay = 0;
  bool playFlag = false;
  bool showHint = false;
  bool gameOver = false;
  std::int32_t extraPause = 0;
  std::atomic<int> updateCount{0};
  std::string statusText = kStatusGameNotFound;
  bool emptyTargets = false;
  bool uncoverOnly = false;

  // Game window and capture bookkeeping.
  WindowId gameWindow;      // the window showing the game, as the window search keeps it
  WindowId lastGameWindow;  // the game window last found; kept when gameWindow is cleared
  std::int32_t screenBits = 0;
  std::int32_t readFailures = 0;
  // Held while one screen is captured and read.
  std::mutex captureLock;

  RankUpState rankUpState;

  // True when any stock slot shows a card or a back.
  bool HasStock() const;
  // True when any tableau column (the free column aside) is empty.
  bool HasEmptyColumn() const;
  // True when some suit shows all thirteen ranks face up in the columns in play.
  bool SuitFullyVisible() const;
  int EmptyColumnCount(const Columns& sets) const {
    return brovik::EmptyColumnCount(sets, columnCount);
  }
  // The board still looks as it did when the remembered hint was made.
  bool BoardUnchanged() const;
  // The recognised board is the one the step expects to start from.
  bool SnapshotMatches(const MoveData& step) const;

  // Forgets the plan, the history, the undo point and the remembered hint.
  void ResetGameState();
};

}  // namespace brovik

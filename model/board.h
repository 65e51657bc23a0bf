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
#include "model/status_text.h"
#include "model/stop_request.h"
#include "platform/geometry.h"
#include "platform/windows.h"

namespace brovik {

// Number of empty sets among the first columnCount of columns.
int EmptyColumnCount(const Columns& columns, int columnCount);

// Bookkeeping of the fast rank-up mode: which column was pressed last and how often.
struct RankUpState {
  int lastPressedColumn = -1;
  int pressCount = 0;
  bool newDealArmed = false;
};

// The two hint markers of the board view, in view pixels; (-1, -1) when unset.
inline constexpr Point kNoMarker{-1, -1};
struct HintMarkers {
  Point source = kNoMarker;
  Point destination = kNoMarker;

  friend bool operator==(const HintMarkers&, const HintMarkers&) = default;
};

// A consistent copy of what the board view paints (see Board::Snapshot).
struct BoardSnapshot {
  Columns columns;
  std::int32_t columnCount = kTableauColumns;
  Cells cells{};
  StockSlots stockSlots{};
  HintMarkers markers;
  std::int32_t viewHeight = 0;
  std::string statusText;
  bool boardShown = false;
  bool areaLocated = false;
  bool autoPlay = false;
  bool showHint = false;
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
  std::atomic<bool> boardShown{false};
  std::atomic<bool> areaLocated{false};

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
  // Where the board view draws the hint markers (written under captureLock), and the view's
  // height in pixels, which places the markers of cells, slots and the Undo box (set by the
  // view, read by the thread that runs turns).
  HintMarkers markers;
  std::atomic<std::int32_t> viewHeight{0};

  // Settings. The copies of the user's options are atomic: the user-interface thread applies
  // changed options while a worker may be running turns.
  std::atomic<std::int32_t> useFreeCell{0};
  std::atomic<std::int32_t> useFreeColumn{0};
  std::atomic<std::int32_t> newGameIfStuck{1};
  std::atomic<std::int32_t> alwaysPlayAgain{1};
  std::atomic<std::int32_t> rankUp{0};
  std::int32_t searchDeeper = 1;
  std::uint32_t turnPeriod = 500;
  double speedFactor = 1.0;
  std::int32_t mouseEnabled = 3;
  // The planner's strength (setting nBrainLevel); level 1 is the planner as built.
  std::atomic<std::int32_t> brainLevel{1};

  // Control flags. Those the user-interface thread reads while a worker runs turns are
  // atomic; the status line locks itself.
  std::atomic<std::int32_t> autoPlay{0};
  bool playFlag = false;
  bool showHint = false;
  std::atomic<bool> gameOver{false};
  std::int32_t extraPause = 0;
  std::atomic<int> updateCount{0};
  StatusLine statusText;
  bool emptyTargets = false;
  bool uncoverOnly = false;

  // Game window and capture bookkeeping.
  WindowId gameWindow;  // the window showing the game, as the window search keeps it
  // The game window last found; kept when gameWindow is cleared. Atomic: the user-interface
  // thread checks it while a worker runs turns.
  std::atomic<WindowId> lastGameWindow{};
  std::int32_t screenBits = 0;
  std::int32_t readFailures = 0;
  // Held while one screen is captured and read, and around every other change of the cards
  // and markers that the board view paints (see Snapshot).
  mutable std::mutex captureLock;
  // Asked between search nodes, mouse steps and waits by the thread that runs turns.
  StopRequest stopRequest;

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

  // A consistent copy of the cards, markers and flags the board view paints, taken under
  // captureLock. The thread that runs turns changes those only under the same lock. A caller
  // on a virtual clock takes it inside Clock::RunBlocking: the lock may be held by a thread
  // that waits in virtual time.
  BoardSnapshot Snapshot() const;
  // The same copy for a caller that holds captureLock already.
  BoardSnapshot SnapshotWhileLocked() const;
};

}  // namespace brovik

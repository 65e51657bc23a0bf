#pragma once
// The turn: look at the game, decide one thing to do, do it (or show it as a hint), report.
// This is the one place where the priorities of play are fixed: follow the plan while the
// board matches it; press closed cards; repeat a remembered hint; empty the free column before
// a deal; deal onto a nearly empty board; an immediate same-suit join; improving sequences of
// growing length; sequences that uncover a card, with an undo point; the stock and the empty
// columns; the free column, a free cell, the undo, and at last "No moves left" with a new game.
//
// The Board's playFlag decides whether the turn acts on the game or only shows its move.

#include <cstdint>
#include <vector>

#include "input/move_executor.h"
#include "model/board.h"
#include "planner/moves.h"
#include "recognition/screen_reader.h"

namespace brovik {

// The turn calls itself to play the first step of a plan it has just made (which re-reads the
// screen), and once more with the free column brought into play. A reading that keeps
// differing from each new plan would recurse without end; the recursion stops here, and the
// turn then ends without acting. The deepest chain a turn needs is the free column brought
// into play (1), a plan made on it (2), and that plan's first step played (3).
inline constexpr int kMaxTurnDepth = 3;

// The most passes of the improving search: sequences of up to five moves.
inline constexpr int kMaxImproveDepthLimit = 5;

// Turns in a row whose plan does not match the board before automatic play waits instead of
// dropping the plan, and how long it waits.
inline constexpr int kPlanMissesBeforeWait = 3;
inline constexpr Tick kPlanMissWaitMs = 300;
// In the fast rank-up mode, a new deal is armed after this many presses on closed cards in
// different columns.
inline constexpr int kNewDealBarPresses = 4;
// The pause a turn asks for after pressing a closed card or cell.
inline constexpr int kPressPauseMs = 800;
// The turn period from which a turn may search one level deeper.
inline constexpr std::uint32_t kDeeperSearchPeriodMs = 1000;
// A board with at most this many cards in every column, read with fewer than
// kNearlyEmptyCardsRead cards, is dealt onto.
inline constexpr int kNearlyEmptyColumnCards = 1;
inline constexpr int kNearlyEmptyCardsRead = 10;

// The number of passes of the improving search for a board.
int ImproveDepthLimit(int emptyColumns, bool suitFullyVisible, bool deeper);

// True when every suit has left the table: the stock is empty and the columns and cells hold
// fewer cards than one suit. Suits leave thirteen cards at a time, so what is left then holds
// no card of a rank at all (only the bonus cards the game never asked for): the game is won,
// and its score screen is on its way.
bool AllSuitsOut(const Board& board);

// What a turn decided, for logs and tests.
enum class Decision : std::uint8_t {
  kNone,                // nothing: no game, no reading, a stop, or the recursion bound
  kPlanStep,            // played (or showed) the next step of the plan
  kPlanDeal,            // the plan's deal step
  kPressColumn,         // a closed card or placeholder on top of a column
  kPressCell,           // a closed free cell
  kRepeatHint,          // the remembered hint again
  kEmptyFreeColumn,     // the free column's run into an empty column before a deal
  kJoin,                // an immediate same-suit join
  kImprovingPlan,       // a plan from the improving search
  kUncoveringPlan,      // a plan from the uncovering search
  kUndo,                // the undo of the moves since the undo point
  kDeal,                // a deal from the stock
  kStockSequence,       // a plan from the searches while a column is empty and the stock has cards
  kEmptyColumnPlan,     // a plan of the empty-column planner
  kFreeColumnIntoPlay,  // the free column brought into play
  kLastResortPlan,      // a plan from the last searches
  kFreeCell,            // a card into a free cell
  kNoMovesLeft,         // nothing left: a new game, or the game reported over
  kGameWon,             // every suit is out: nothing is pressed until the score screen shows
};

// A short lower-case name ("join", "no-moves-left", ...).
const char* DecisionName(Decision decision);

struct TurnRecord {
  Decision decision = Decision::kNone;
  // The move or press made or shown (for a plan: its first step); the slot of a deal.
  int fromPile = 0;
  int fromIndex = 0;
  int toPile = 0;
  int slot = -1;
  int planSteps = 0;  // steps of the plan the turn made, 0 when it made none
  int depth = 0;      // the deepest recursion the turn reached
  bool result = false;
};

// Watches the turns of a controller (logs, benchmarks). Called on the thread of the turn.
class TurnObserver {
 public:
  virtual ~TurnObserver() = default;
  // The outermost turn has read the board it will decide on.
  virtual void BoardRead(const Board& /*board*/) {}
  // The planner is about to run on the board (any of its searches or rules) and has ended.
  virtual void PlannerStarts(const Board& /*board*/) {}
  virtual void PlannerEnds() {}
  // The turn has ended.
  virtual void TurnEnds(const Board& /*board*/, const TurnRecord& /*record*/) {}
};

class TurnController {
 public:
  TurnController(Board& board, ScreenReader& reader, MoveExecutor& executor, MouseInput& mouse);

  // One turn. checkScreen is true for every outside call: the turn first finds the game and
  // reads it. True when the turn did or showed something.
  bool Turn(bool checkScreen = true);
  // Chooses a stock slot (slot -1) or takes the one given, and deals from it or shows it.
  bool ChooseStock(int slot);

  const TurnRecord& LastTurn() const { return record_; }
  void SetObserver(TurnObserver* observer) { observer_ = observer; }

 private:
  bool TurnAt(bool checkScreen, int depth);
  // The slot rules, in order; -1 when none yields a slot.
  int ChooseSlot() const;
  // Empties the plan and fills it with the steps, then plays the first by a new turn.
  bool PlayNewPlan(const std::vector<MoveData>& steps, Decision decision, int depth);
  // Plays the first step of the plan (just made) by a new turn.
  bool PlayPlan(Decision decision, int depth);
  // Runs SearchSequence for depth indexes 0 to limit - 1; true with `found` on the first
  // success.
  bool SearchSequences(int limit, const RunProfile& runs, bool freeColumnAllowed,
                       std::vector<MoveData>& found);
  void Note(Decision decision, int s = 0, int i = 0, int d = 0);
  bool Stopping() const { return board_.stopRequest.Requested(); }

  // Brackets a piece of planner work for the observer.
  class PlannerWork;

  Board& board_;
  ScreenReader& reader_;
  MoveExecutor& executor_;
  MouseInput& mouse_;
  TurnObserver* observer_ = nullptr;
  TurnRecord record_;
};

}  // namespace brovik

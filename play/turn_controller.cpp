#include "play/turn_controller.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "model/hint_markers.h"
#include "planner/choice.h"
#include "planner/empty_columns.h"
#include "planner/search.h"

namespace brovik {

namespace {

// Depth limits of the improving search by empty columns: the columns are "no suit fully
// visible, deeper", "no suit, not deeper", "a suit fully visible, deeper", "a suit, not
// deeper"; the rows 0 to 2 empty columns, 3, and 4 or more.
constexpr int kImproveDepthLimits[3][4] = {{4, 3, 5, 4}, {3, 3, 4, 3}, {2, 2, 3, 3}};
constexpr int kFewEmptyColumns = 2;   // rows 0 to 2 ...
constexpr int kManyEmptyColumns = 4;  // ... and 4 or more

// The searches on the stock while a column is empty: 3 passes with fewer than this many
// empty columns and a deeper search allowed, else 2.
constexpr int kStockSearchDeepBelowEmpty = 4;
constexpr int kStockSearchDeepLimit = 3;
constexpr int kStockSearchLimit = 2;
// The last searches: 4 passes with fewer than kLastResortDeepestBelowEmpty empty columns and a
// deeper search allowed, 3 with fewer than kLastResortDeepBelowEmpty, else 2.
constexpr int kLastResortDeepestBelowEmpty = 2;
constexpr int kLastResortDeepBelowEmpty = 4;
constexpr int kLastResortDeepestLimit = 4;
constexpr int kLastResortDeepLimit = 3;
constexpr int kLastResortLimit = 2;

// The slot rules: a column whose top run is one card short of a full suit, waiting for its Ace.
constexpr int kOneShortOfSuit = kFullSuitRun - 1;
constexpr int kRankThree = kRankAce + 1;

}  // namespace

int ImproveDepthLimit(int emptyColumns, bool suitFullyVisible, bool deeper) {
  const int row = emptyColumns <= kFewEmptyColumns ? 0 : emptyColumns < kManyEmptyColumns ? 1 : 2;
  const int column = (suitFullyVisible ? 2 : 0) + (deeper ? 0 : 1);
  return kImproveDepthLimits[row][column];
}

bool AllSuitsOut(const Board& board) {
  if (board.HasStock()) return false;
  int cards = 0;
  for (int i = 0; i < board.columnCount && i < kColumnSlots; ++i)
    cards += board.columns[static_cast<std::size_t>(i)].GetCount();
  for (const Card& cell : board.cells) cards += IsFaceRank(cell.rank) ? 1 : 0;
  return cards < kFullSuitRun;
}

const char* DecisionName(Decision decision) {
  switch (decision) {
    case Decision::kNone:
      return "none";
    case Decision::kPlanStep:
      return "plan-step";
    case Decision::kPlanDeal:
      return "plan-deal";
    case Decision::kPressColumn:
      return "press-column";
    case Decision::kPressCell:
      return "press-cell";
    case Decision::kRepeatHint:
      return "repeat-hint";
    case Decision::kEmptyFreeColumn:
      return "empty-free-column";
    case Decision::kJoin:
      return "join";
    case Decision::kImprovingPlan:
      return "improving-plan";
    case Decision::kUncoveringPlan:
      return "uncovering-plan";
    case Decision::kUndo:
      return "undo";
    case Decision::kDeal:
      return "deal";
    case Decision::kStockSequence:
      return "stock-sequence";
    case Decision::kEmptyColumnPlan:
      return "empty-column-plan";
    case Decision::kFreeColumnIntoPlay:
      return "free-column-into-play";
    case Decision::kLastResortPlan:
      return "last-resort-plan";
    case Decision::kFreeCell:
      return "free-cell";
    case Decision::kNoMovesLeft:
      return "no-moves-left";
    case Decision::kGameWon:
      return "game-won";
  }
  return "none";
}

class TurnController::PlannerWork {
 public:
  PlannerWork(TurnObserver* observer, const Board& board) : observer_(observer) {
    if (observer_) observer_->PlannerStarts(board);
  }
  ~PlannerWork() {
    if (observer_) observer_->PlannerEnds();
  }
  PlannerWork(const PlannerWork&) = delete;
  PlannerWork& operator=(const PlannerWork&) = delete;

 private:
  TurnObserver* observer_;
};

TurnController::TurnController(Board& board, ScreenReader& reader, MoveExecutor& executor,
                               MouseInput& mouse)
    : board_(board), reader_(reader), executor_(executor), mouse_(mouse) {}

bool TurnController::Turn(bool checkScreen) {
  record_ = TurnRecord{};
  record_.result = TurnAt(checkScreen, 0);
  if (observer_) observer_->TurnEnds(board_, record_);
  return record_.result;
}

void TurnController::Note(Decision decision, int s, int i, int d) {
  // A turn that made a plan keeps that decision; the recursive turn only plays its first step.
  if (record_.planSteps > 0) return;
  record_.decision = decision;
  record_.fromPile = s;
  record_.fromIndex = i;
  record_.toPile = d;
}

bool TurnController::PlayNewPlan(const std::vector<MoveData>& steps, Decision decision, int depth) {
  board_.plan.assign(steps.begin(), steps.end());
  return PlayPlan(decision, depth);
}

bool TurnController::PlayPlan(Decision decision, int depth) {
  const std::vector<MoveData>& plan = board_.plan;
  if (record_.planSteps == 0 && !plan.empty()) {
    Note(decision, plan.front().fromPile, plan.front().fromIndex, plan.front().toPile);
    record_.planSteps = static_cast<int>(plan.size());
  }
  return TurnAt(true, depth + 1);
}

bool TurnController::SearchSequences(int limit, const RunProfile& runs, bool freeColumnAllowed,
                                     std::vector<MoveData>& found) {
  PlannerWork work(observer_, board_);
  for (int d = 0; d < limit; ++d) {
    found.clear();
    if (SearchSequence(board_, board_.columns, board_.cells, found, 0, d, runs, freeColumnAllowed))
      return true;
    if (Stopping()) return false;
  }
  return false;
}

bool TurnController::TurnAt(bool checkScreen, int depth) {
  if (depth > kMaxTurnDepth || Stopping()) return false;
  record_.depth = std::max(record_.depth, depth);
  Board& b = board_;

  // No extra pause carried over from an earlier turn.
  b.extraPause = 0;

  // The screen (a press of ours whose release was lost is released first: it would
  // read as the user holding the button, and stop every look and move).
  if (checkScreen) {
    if (depth == 0) mouse_.ReleaseStalePress();
    if (!reader_.FindGameWindow(b)) return false;
    if (!reader_.CheckGameArea(b)) return false;
    if (Stopping()) return false;
    if (observer_ && depth == 0) observer_->BoardRead(b);
  }

  // A won game is left alone until its score screen shows: the game puts that screen up a
  // moment after the last suit leaves, and a press made on the board read before it (a card
  // left over, a new game for want of moves) would land on the score screen and carry the
  // game past it unseen, uncounted.
  if (AllSuitsOut(b)) {
    SetStatus(b.statusText, Status::kYouWin);
    Note(Decision::kGameWon);
    return false;
  }

  // Follow the plan while the board is the one its next step expects.
  if (!b.plan.empty()) {
    const MoveData step = b.plan.front();
    if (b.SnapshotMatches(step)) {
      b.planMisses = 0;
      if (step.isDeal) {
        if (b.playFlag) b.plan.erase(b.plan.begin());
        if (b.HasEmptyColumn()) return false;  // the game deals only onto full columns
        Note(Decision::kPlanDeal);
        ChooseStock(-1);
        return true;
      }
      Note(Decision::kPlanStep, step.fromPile, step.fromIndex, step.toPile);
      executor_.ExecuteMove(step.fromPile, step.fromIndex, step.toPile);
      if (b.playFlag) b.plan.erase(b.plan.begin());
      return true;
    }
    ++b.planMisses;
    if (b.planMisses > kPlanMissesBeforeWait && b.autoPlay) {
      if (!mouse_.Pause(kPlanMissWaitMs)) return false;
      b.planMisses = 0;
    } else {
      b.plan.clear();
    }
  }

  // Closed cards and placeholders on top of columns.
  for (int i = 0; i < b.columnCount && i < kColumnSlots; ++i) {
    const CardSet& column = b.columns[static_cast<std::size_t>(i)];
    if (column.Empty()) continue;
    const int rank = column.Top().rank;
    if (rank != kRankClosed && rank != kRankPlaceholder) continue;
    RankUpState& rankUp = b.rankUpState;
    if (b.rankUp && rank == kRankClosed && rankUp.lastPressedColumn != i) {
      ++rankUp.pressCount;
      rankUp.lastPressedColumn = i;
      if (rankUp.pressCount >= kNewDealBarPresses) rankUp.newDealArmed = true;
    }
    const int top = column.GetCount() - 1;
    if (executor_.ExecuteMove(i, top, i)) {
      Note(Decision::kPressColumn, i, top, i);
      b.extraPause = kPressPauseMs;
      return true;
    }
    if (Stopping()) return false;
  }

  // Closed free cells.
  for (int c = 0; c < kCellCount; ++c) {
    if (b.cells[static_cast<std::size_t>(c)].rank != kRankClosed) continue;
    if (executor_.ExecuteMove(CellPile(c), 0, CellPile(c))) {
      Note(Decision::kPressCell, CellPile(c), 0, CellPile(c));
      b.extraPause = kPressPauseMs;
      return true;
    }
    if (Stopping()) return false;
  }

  // The remembered hint, while the board is as it was.
  if (b.hintPending && b.BoardUnchanged()) {
    if (b.hintedSlot == -1) {
      Note(Decision::kRepeatHint, b.hintedMove.fromPile, b.hintedMove.fromIndex,
           b.hintedMove.toPile);
      executor_.ExecuteMove(b.hintedMove.fromPile, b.hintedMove.fromIndex, b.hintedMove.toPile);
    } else {
      Note(Decision::kRepeatHint);
      record_.slot = b.hintedSlot;
      if (b.playFlag)
        ChooseStock(b.hintedSlot);
      else
        SetStockSlotMarkers(b, b.hintedSlot);
    }
    return true;
  }

  // The free column's run into an empty column before a deal.
  const CardSet& freeColumn = b.columns[kFreeColumn];
  if (b.useFreeColumn && b.HasStock() && b.columnCount == kColumnSlots && !freeColumn.Empty() &&
      freeColumn.IsRunFrom(0)) {
    for (int i = 0; i < kTableauColumns; ++i) {
      if (!b.columns[static_cast<std::size_t>(i)].Empty()) continue;
      Note(Decision::kEmptyFreeColumn, kFreeColumn, 0, i);
      executor_.ExecuteMove(kFreeColumn, 0, i);
      return true;
    }
  }

  // A nearly empty board gets a deal; the turn goes on. Only onto full columns, as
  // everywhere else: the game refuses a deal while a column is empty, and the deal empties the
  // history, so a refused deal would let the same futile moves repeat turn after turn.
  const bool nearlyEmpty =
      std::all_of(b.columns.begin(), b.columns.begin() + kTableauColumns,
                  [](const CardSet& c) { return c.GetCount() <= kNearlyEmptyColumnCards; });
  if (nearlyEmpty && b.cardsRead < kNearlyEmptyCardsRead && !b.HasEmptyColumn()) {
    ChooseStock(-1);
    if (Stopping()) return false;
  }

  // An immediate join.
  RunProfile runs;
  std::optional<MoveData> join;
  {
    PlannerWork work(observer_, b);
    runs = RunLengths(b.columns);
    join = TryImmediateJoin(b);
  }
  if (join && executor_.ExecuteMove(join->fromPile, join->fromIndex, join->toPile)) {
    Note(Decision::kJoin, join->fromPile, join->fromIndex, join->toPile);
    return true;
  }
  if (Stopping()) return false;

  // Improving sequences of growing length.
  const int empty = b.EmptyColumnCount(b.columns);
  b.searchDeeper = b.turnPeriod >= kDeeperSearchPeriodMs;
  const int depthLimit = ImproveDepthLimit(empty, b.SuitFullyVisible(), b.searchDeeper != 0);
  {
    std::array<std::vector<MoveData>, kMaxImproveDepthLimit> candidates;
    std::vector<MoveData> results;
    int best = -1;
    {
      PlannerWork work(observer_, b);
      for (int d = 0; d < depthLimit; ++d) {
        std::vector<MoveData>& list = candidates[static_cast<std::size_t>(d)];
        if (SearchImprove(b, b.columns, b.cells, list, 0, d, runs, empty)) {
          results.push_back(list.back());
          break;
        }
        if (Stopping()) return false;
        results.push_back(MoveData{});
      }
      if (!ChooseBest(results, best)) best = -1;
    }
    if (best >= 0 && !candidates[static_cast<std::size_t>(best)].empty())
      return PlayNewPlan(candidates[static_cast<std::size_t>(best)], Decision::kImprovingPlan,
                         depth);
  }

  // Sequences that uncover a card, with an undo point when they use up the empty
  // columns; the undo when the moves since the undo point have cost empty columns.
  if (b.undoCount >= 0 && empty < b.undoEmptyColumns) {
    Note(Decision::kUndo);
    b.hintPending = false;
    executor_.UndoMoves();
    return false;
  }
  b.undoCount = -1;
  b.undoEmptyColumns = 0;
  b.emptyTargets = true;
  b.uncoverOnly = true;
  {
    std::vector<MoveData> found;
    if (SearchSequences(depthLimit, runs, true, found)) {
      if (found.back().emptyAfter < 1) {
        b.undoCount = 0;
        b.undoEmptyColumns = empty;
        b.undoSnapshot = b.expectedBoard;
      }
      return PlayNewPlan(found, Decision::kUncoveringPlan, depth);
    }
    if (Stopping()) return false;
  }
  executor_.UndoMoves();
  if (Stopping()) return false;

  // The stock, and the empty columns that keep it from being dealt.
  if (b.HasStock()) {
    if (!b.HasEmptyColumn()) {
      if (ChooseStock(-1)) {
        Note(Decision::kDeal);
        return true;
      }
      if (Stopping()) return false;
    } else {
      RunProfile stockRuns;
      {
        PlannerWork work(observer_, b);
        stockRuns = RunLengths(b.columns);
      }
      b.searchDeeper = b.turnPeriod >= kDeeperSearchPeriodMs;
      const int limit = empty < kStockSearchDeepBelowEmpty && b.searchDeeper ? kStockSearchDeepLimit
                                                                             : kStockSearchLimit;
      std::vector<MoveData> found;
      b.emptyTargets = true;
      b.uncoverOnly = true;
      if (SearchSequences(limit, stockRuns, b.useFreeColumn != 0, found))
        return PlayNewPlan(found, Decision::kStockSequence, depth);
      if (Stopping()) return false;
      b.uncoverOnly = false;  // suit mode: a single move that completes a suit
      if (SearchSequences(limit, stockRuns, false, found))
        return PlayNewPlan(found, Decision::kStockSequence, depth);
      if (Stopping()) return false;
      bool planned;
      {
        PlannerWork work(observer_, b);
        planned = PlanEmptyColumns(b, kTableauColumns, true, b.plan);
      }
      if (planned && PlayPlan(Decision::kEmptyColumnPlan, depth)) return true;
      if (Stopping()) return false;
    }
  }

  // Last resorts. First the free column, on the same reading.
  if (b.columnCount == kTableauColumns && b.useFreeColumn) {
    {
      std::lock_guard lock(b.captureLock);
      b.columnCount = kColumnSlots;
    }
    Note(Decision::kFreeColumnIntoPlay);
    return TurnAt(false, depth + 1);
  }
  {
    RunProfile lastRuns;
    {
      PlannerWork work(observer_, b);
      lastRuns = RunLengths(b.columns);
    }
    b.searchDeeper = b.turnPeriod >= kDeeperSearchPeriodMs;
    const int limit = empty < kLastResortDeepestBelowEmpty && b.searchDeeper
                          ? kLastResortDeepestLimit
                      : empty < kLastResortDeepBelowEmpty ? kLastResortDeepLimit
                                                          : kLastResortLimit;
    const bool freeColumnAllowed = b.useFreeColumn != 0;
    std::vector<MoveData> found;
    b.emptyTargets = true;
    b.uncoverOnly = true;
    if (SearchSequences(limit, lastRuns, freeColumnAllowed, found))
      return PlayNewPlan(found, Decision::kLastResortPlan, depth);
    if (Stopping()) return false;
    b.uncoverOnly = false;
    if (SearchSequences(limit, lastRuns, freeColumnAllowed, found))
      return PlayNewPlan(found, Decision::kLastResortPlan, depth);
    if (Stopping()) return false;
  }
  {
    bool planned;
    {
      PlannerWork work(observer_, b);
      planned = PlanEmptyColumns(b, b.useFreeColumn ? kColumnSlots : kTableauColumns, true, b.plan);
    }
    if (planned && PlayPlan(Decision::kEmptyColumnPlan, depth)) return true;
    if (Stopping()) return false;
  }
  if (b.useFreeCell) {
    std::optional<MoveData> cellMove;
    {
      PlannerWork work(observer_, b);
      cellMove = UseFreeCell(b);
    }
    if (cellMove &&
        executor_.ExecuteMove(cellMove->fromPile, cellMove->fromIndex, cellMove->toPile)) {
      Note(Decision::kFreeCell, cellMove->fromPile, cellMove->fromIndex, cellMove->toPile);
      return true;
    }
    if (Stopping()) return false;
  }
  if (b.undoCount >= 0) {
    Note(Decision::kUndo);
    executor_.UndoMoves();
    return false;
  }
  Note(Decision::kNoMovesLeft);
  SetStatus(b.statusText, Status::kNoMovesLeft);
  executor_.StartNewGameIfStuck();
  return true;
}

bool TurnController::ChooseStock(int slot) {
  if (mouse_.IsMouseButtonDown()) return false;
  if (slot == -1) slot = ChooseSlot();
  if (slot < 0 || slot >= kStockSlotCount) return false;
  record_.slot = slot;
  SetStockSlotMarkers(board_, slot);
  if (!board_.playFlag) {
    board_.hintPending = true;
    board_.hintedSlot = slot;
    return true;
  }
  executor_.PressStockSlot(slot);
  board_.plan.clear();
  board_.history.clear();
  board_.undoCount = -1;
  board_.hintPending = false;
  board_.hintedSlot = -1;
  return true;
}

int TurnController::ChooseSlot() const {
  const Board& b = board_;
  const int columns = std::min<int>(b.columnCount, kColumnSlots);
  const auto slotCard = [&](int s) -> const Card& {
    return b.stockSlots[static_cast<std::size_t>(s)];
  };
  const auto column = [&](int c) -> const CardSet& {
    return b.columns[static_cast<std::size_t>(c)];
  };

  // a: an Ace that completes a suit; the highest-numbered column that finds one decides.
  int chosen = -1;
  for (int c = 0; c < columns; ++c) {
    const CardSet& col = column(c);
    if (col.Empty() || col.TopRunLength() != kOneShortOfSuit) continue;
    const Card& top = col.Top();
    if (top.rank != kRankThree) continue;
    for (int s = 0; s < kStockSlotCount; ++s) {
      if (slotCard(s).rank == kRankAce && slotCard(s).suit == top.suit) {
        chosen = s;
        break;
      }
    }
  }
  if (chosen >= 0) return chosen;

  // b: a placeholder.
  for (int s = 0; s < kStockSlotCount; ++s)
    if (slotCard(s).rank == kRankPlaceholder) return s;

  // c and e: the slot's card onto a top one rank higher (of its suit for c), for the longest
  // top run with the card appended. Ties keep the first pair.
  const auto bestOntoTop = [&](bool sameSuit) {
    int best = -1;
    int bestRun = -1;
    for (int c = 0; c < columns; ++c) {
      const CardSet& col = column(c);
      if (col.Empty()) continue;
      for (int s = 0; s < kStockSlotCount; ++s) {
        const Card& card = slotCard(s);
        if (card.rank <= kRankClosed || col.Top().rank != card.rank + 1) continue;
        if (sameSuit && col.Top().suit != card.suit) continue;
        CardSet extended = col;
        extended.Add(card);
        const int run = extended.TopRunLength();
        if (run > bestRun) {
          bestRun = run;
          best = s;
        }
      }
    }
    return best;
  };
  if (const int s = bestOntoTop(true); s >= 0) return s;

  // d: the slot's card one rank above the bottom of a top run of its suit.
  {
    int best = -1;
    int bestRun = -1;
    for (int c = 0; c < columns; ++c) {
      const CardSet& col = column(c);
      if (col.Empty()) continue;
      const Card& bottom = col.RunBottom();
      for (int s = 0; s < kStockSlotCount; ++s) {
        const Card& card = slotCard(s);
        if (card.rank <= kRankClosed || card.rank != bottom.rank + 1 || card.suit != bottom.suit)
          continue;
        const int run = col.TopRunLength() + 1;
        if (run > bestRun) {
          bestRun = run;
          best = s;
        }
      }
    }
    if (best >= 0) return best;
  }

  if (const int s = bestOntoTop(false); s >= 0) return s;

  // f: any slot with a card.
  for (int s = 0; s < kStockSlotCount; ++s)
    if (slotCard(s).rank >= kRankClosed) return s;
  return -1;
}

}  // namespace brovik

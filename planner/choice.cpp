/*
 * Ranks candidate steps and finds two kinds of quick move. One joins a run onto a card of its own
 * suit, the other puts a card into an open free cell. TryImmediateJoin tries each column tail and
 * cell card on copies of the board and keeps moves that help and are not in the history, then
 * ChooseBest picks one. UseFreeCell tries fixed rules in order for each open cell and returns the
 * first move that fits.
 */
#include "planner/choice.h"

#include <algorithm>

namespace brovik {

// Walks p until the first difference. For example, with p {5,3,1}, r {5,4} wins at the second
// entry because 3 < 4. With p {5,3}, r {5} wins because it ends first. With p {5}, r {5,2} returns
// `tie`.
bool RunsBetter(std::span<const int> p, std::span<const int> r, bool tie) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (i >= r.size()) return true;
    if (p[i] < r[i]) return true;
    if (p[i] > r[i]) return false;
  }
  return tie;
}

std::optional<MoveData> TryImmediateJoin(const Board& board) {
  const Columns& columns = board.columns;
  const int n = std::min<int>(board.columnCount, kColumnSlots);
  std::vector<MoveData> candidates;

  // Column moves: every tail of each top run, shortest first, onto a card of its suit.
  for (int s = 0; s < n; ++s) {
    const CardSet& source = columns[s];
    const int run = source.TopRunLength();
    const int hidden = source.CountHidden();
    // The loop stops at the first index that does not start a run, so only tails of the top run
    // are tried, from the top card down.
    for (int i = source.GetCount() - 1; i >= 0 && source.IsRunFrom(i); --i) {
      // The tail uncovers a card when the card under it is face down or closed.
      const bool uncovers = i >= 1 && source[i - 1].rank <= kRankClosed;
      for (int t = 0; t < n; ++t) {
        const CardSet& target = columns[t];
        if (t == s || target.Empty()) continue;
        if (t == kFreeColumn && !board.useFreeColumn) continue;
        // The moved cards plus the target's face-up cards may not exceed kMaxFaceUpInColumn. For
        // example, 3 cards onto a column of 10 with 2 hidden makes 3 + 8 = 11.
        if ((source.GetCount() - i) + target.GetCount() - target.CountHidden() > kMaxFaceUpInColumn)
          continue;
        if (source[i].rank != target.Top().rank - 1 || source[i].suit != target.Top().suit)
          continue;
        Columns after = columns;
        Cells cellsAfter = board.cells;
        ApplyMove(after, cellsAfter, s, i, t);
        MoveData step;
        step.fromPile = s;
        step.fromIndex = i;
        step.toPile = t;
        step.toIndex = target.GetCount();
        step.targetRunAfter = after[t].TopRunLength();
        step.sourceRunAfter = after[s].TopRunLength();
        // `run` is the source's top run before the move. For example, moving 7s6s (run 2) onto 8s
        // over 9s gives a target run of 4, which is more than 2. An equal target run still counts
        // as an improvement when the target ends with fewer blocks than the source.
        const bool improves =
            step.targetRunAfter > run || step.sourceRunAfter > run ||
            (step.targetRunAfter == run && after[t].CountBlocks() < after[s].CountBlocks());
        if (!improves || IsInHistory(board, MoveRecord(columns, board.cells, s, i, t))) continue;
        step.runsAfter = RunLengths(after);
        step.sourceHidden = hidden;
        step.uncovers = uncovers;
        step.movedCard = source[i];
        step.sameSuit = 1;
        step.boardBefore = columns;
        step.cellsBefore = board.cells;
        candidates.push_back(std::move(step));
      }
    }
  }

  // Cards in free cells onto a card of their suit.
  for (int c = 0; c < kCellCount; ++c) {
    const Card& cell = board.cells[c];
    // Face-down, closed and placeholder cells hold no card to move.
    if (cell.rank == kRankFaceDown || cell.rank == kRankClosed || cell.rank == kRankPlaceholder)
      continue;
    for (int t = 0; t < n; ++t) {
      const CardSet& target = columns[t];
      if (target.Empty() || target.Top().rank != cell.rank + 1 || target.Top().suit != cell.suit)
        continue;
      CardSet joined = target;
      joined.Add(cell);
      const int length = joined.TopRunLength();
      // The joined top run must reach at least two cards.
      if (length <= 1 || IsInHistory(board, MoveRecord(columns, board.cells, CellPile(c), 0, t)))
        continue;
      MoveData step;
      step.fromPile = CellPile(c);
      step.toPile = t;
      step.targetRunAfter = length;
      step.movedCard = cell;
      step.sameSuit = 1;
      step.boardBefore = columns;
      step.cellsBefore = board.cells;
      candidates.push_back(std::move(step));
    }
  }

  int chosen = 0;
  // With no candidates ChooseBest fails, and the result is empty.
  if (!ChooseBest(candidates, chosen)) return std::nullopt;
  return candidates[static_cast<std::size_t>(chosen)];
}

namespace {

// Index of the column with the shortest top run among those `eligible` accepts, ties to fewer
// hidden cards and then to the lower number; -1 when none is eligible.
template <class Eligible>
int ShortestTopRun(const Board& board, Eligible eligible) {
  int best = -1;
  int bestRun = 0;
  int bestHidden = 0;
  const int n = std::min<int>(board.columnCount, kColumnSlots);
  for (int s = 0; s < n; ++s) {
    const CardSet& column = board.columns[s];
    if (!eligible(column)) continue;
    const int run = column.TopRunLength();
    const int hidden = column.CountHidden();
    // Comparisons are strict, so ties keep the lower column number. For example, runs {2,1,1} with
    // hidden counts {3,4,2} choose column 2.
    if (best < 0 || run < bestRun || (run == bestRun && hidden < bestHidden)) {
      best = s;
      bestRun = run;
      bestHidden = hidden;
    }
  }
  return best;
}

}  // namespace

std::optional<MoveData> UseFreeCell(const Board& board) {
  const Columns& columns = board.columns;
  const int n = std::min<int>(board.columnCount, kColumnSlots);
  // Each candidate is the column's top card alone, checked against the history as it would go into
  // this cell.
  auto notInHistory = [&](int s, int cell) {
    return !IsInHistory(board,
                        MoveRecord(columns, board.cells, s, columns[s].GetCount() - 1, cell));
  };
  auto result = [&](int s, int cell) {
    MoveData step;
    step.fromPile = s;
    step.fromIndex = columns[s].GetCount() - 1;
    step.toPile = cell;
    return step;
  };
  for (int c = 0; c < kCellCount; ++c) {
    // Only a placeholder cell is open.
    if (board.cells[c].rank != kRankPlaceholder) continue;
    const int cell = CellPile(c);
    // 1. A lone face-up card: the column becomes empty.
    for (int s = 0; s < n; ++s) {
      const CardSet& col = columns[s];
      // A column of one card that forms a run of one is emptied by the move.
      if (col.GetCount() == 1 && col.TopRunLength() == 1 && notInHistory(s, cell))
        return result(s, cell);
    }
    // 2. A lone face-up card over a card without a face: it is uncovered.
    for (int s = 0; s < n; ++s) {
      const CardSet& col = columns[s];
      const int count = col.GetCount();
      // The single-card top run lies on a face-down or closed card, so the move uncovers it.
      if (count > 1 && col.CountHidden() > 0 && col.TopRunLength() == 1 &&
          col[count - 2].rank <= kRankClosed && notInHistory(s, cell))
        return result(s, cell);
    }
    // 3. The hiding column with the shortest top run.
    int s = ShortestTopRun(board, [](const CardSet& col) {
      // The column must hide cards under a top run that does not reach its bottom, with a face
      // card on top.
      return !col.Empty() && col.CountHidden() > 0 && col.TopRunLength() < col.GetCount() &&
             col.Top().rank >= kRankAce;
    });
    if (s >= 0 && notInHistory(s, cell)) return result(s, cell);
    // 4. Any column with the shortest top run.
    s = ShortestTopRun(board, [](const CardSet& col) { return !col.Empty(); });
    if (s >= 0 && notInHistory(s, cell)) return result(s, cell);
  }
  // A later open cell is tried only when every rule fails for an earlier one. This can happen
  // through the history check alone, because the history record names the cell.
  return std::nullopt;
}

}  // namespace brovik

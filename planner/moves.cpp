/*
 * Enumerates a search node's candidate moves, measures each step and filters out moves that repeat
 * earlier ones. GenerateCandidates lists column-to-column, cell-to-column and column-to-cell moves
 * that pass DestinationAllowed and Repeats. Repeats checks the board's history at the first move
 * and the sequence's steps after that. MeasureStep records a candidate's measures from the board
 * before the move, then applies it to the caller's copy with ApplyMove. TakeLeafMeasures adds the
 * measures of the board after the last step. MoveRecord builds a history-style record, so
 * IsInHistory can compare it with == and with the reversal of the last move.
 */
#include "planner/moves.h"

#include <algorithm>
#include <functional>

namespace brovik {

namespace {

bool IsFaceless(const Card& card) {
  // Face-down and closed cards have no face, so they end a run and stop a move from exposing a
  // playable card.
  return card.rank == kRankFaceDown || card.rank == kRankClosed;
}

// A cell that has given its card away shows no card: nothing, or the open-cell placeholder.
bool HoldsNoCard(const CardSet& cell) {
  return cell.GetCount() == 1 &&
         (cell[0].rank == kRankFaceDown || cell[0].rank == kRankPlaceholder);
}

// The cards the move recorded in `last` took from its source.
CardSet MovedCards(const Move& last) {
  CardSet moved;
  // A negative pile is a cell, which gives away exactly one card.
  if (last.fromPile < 0) {
    if (!last.sourceCards.Empty()) moved.Add(last.sourceCards[0]);
    return moved;
  }
  // From a column, every card from fromIndex to the top moves; max keeps a negative index from
  // reading below the first card.
  for (int i = std::max(0, static_cast<int>(last.fromIndex)); i < last.sourceCards.GetCount(); ++i)
    moved.Add(last.sourceCards[i]);
  return moved;
}

// True when m moves back exactly the cards `last` moved, from where `last` put them to where
// they came from: m's piles before it are `last`'s piles after it.
bool Reverses(const Move& m, const Move& last) {
  // The piles must mirror each other. For example, if `last` moved from column 3 at index 5 onto
  // column 7 holding 4 cards, m must take from column 7 at index 4 and put onto column 3, which
  // then holds 5 cards.
  if (m.toPile != last.fromPile || m.toCount != last.fromIndex || m.fromPile != last.toPile ||
      m.fromIndex != last.toCount)
    return false;
  const CardSet moved = MovedCards(last);
  // Source of `last` after it: the column below the moved cards, or an emptied cell.
  if (last.fromPile >= 0) {
    CardSet sourceAfter = last.sourceCards;
    sourceAfter.Truncate(last.fromIndex);
    if (!(m.destCards == sourceAfter)) return false;
  } else if (!HoldsNoCard(m.destCards)) {
    return false;
  }
  // Destination of `last` after it: the column with the moved cards on top, or the cell.
  CardSet destAfter = last.toPile >= 0 ? last.destCards : CardSet{};
  for (const Card& card : moved) destAfter.Add(card);
  return m.sourceCards == destAfter;
}

// A step counts as repeated if it equals a stored step or that step's exact reverse. It also
// counts if it takes cards from the place where the last step has just put them: same pile, and
// fromIndex equal to the last step's toIndex.
template <class Step>
bool RepeatsSteps(int fromPile, int fromIndex, int toPile, int toIndex, const Step* steps,
                  int count) {
  for (int k = 0; k < count; ++k) {
    const Step& q = steps[k];
    if (q.fromPile == fromPile && q.fromIndex == fromIndex && q.toPile == toPile &&
        q.toIndex == toIndex)
      return true;
    if (q.fromPile == toPile && q.fromIndex == toIndex && q.toPile == fromPile &&
        q.toIndex == fromIndex)
      return true;
  }
  if (count > 0) {
    const Step& z = steps[count - 1];
    if (z.toPile == fromPile && z.toIndex == fromIndex) return true;
  }
  return false;
}

}  // namespace

// Moving a pile onto itself changes nothing. A card put into a cell overwrites it, and an emptied
// cell is marked face-down. For a column source, all cards from index i move, so a column-to-cell
// move must pass the top card's index.
void ApplyMove(Columns& columns, Cells& cells, int s, int i, int d) {
  if (s == d) return;
  if (d < 0) {
    Card& cell = cells[CellIndex(d)];
    if (s < 0) {
      cell = cells[CellIndex(s)];
      cells[CellIndex(s)].SetRank(kRankFaceDown);
    } else {
      cell = columns[s][i];
      columns[s].Truncate(i);
    }
    return;
  }
  if (s < 0) {
    columns[d].Add(cells[CellIndex(s)]);
    cells[CellIndex(s)].SetRank(kRankFaceDown);
    return;
  }
  // The cards are copied before Truncate removes them from the source.
  for (int k = i; k < columns[s].GetCount(); ++k) columns[d].Add(columns[s][k]);
  columns[s].Truncate(i);
}

// Runs are peeled from the top of each column. A run grows downward while the card below is one
// rank higher and of the same suit. For example, 9♠ 8♠ 7♥ read from the bottom gives 1 (7♥), then
// 2 (9♠ 8♠).
RunProfile RunLengths(const Columns& columns) {
  RunProfile runs;
  for (const CardSet& column : columns) {
    // Peel runs off the top until a card without a face or the bottom is reached.
    for (int left = column.GetCount(); left > 0;) {
      int length = 0;
      if (column[left - 1].rank >= kRankAce) {
        length = 1;
        while (left - length - 1 >= 0 &&
               column[left - length - 1].rank == column[left - length].rank + 1 &&
               column[left - length - 1].suit == column[left - length].suit)
          ++length;
      }
      if (length == 0) break;
      runs.push_back(length);
      left -= length;
    }
  }
  // Sorting longest first lets profiles be compared length by length from the longest run.
  std::sort(runs.begin(), runs.end(), std::greater<>());
  return runs;
}

int MinBlocks(const Columns& after, const Columns& recognised, int columnCount) {
  int best = kNoBlocks;
  for (int c = 0; c < columnCount && c < kColumnSlots; ++c) {
    const int blocks = after[c].CountBlocks();
    // A column that is empty now and was empty on the recognised board does not count.
    if (blocks == 0 && recognised[c].CountBlocks() == 0) continue;
    best = std::min(best, blocks);
  }
  return best;
}

Move MoveRecord(const Columns& columns, const Cells& cells, int s, int i, int d) {
  Move m;
  m.fromPile = s;
  m.fromIndex = i;
  m.toPile = d;
  // toCount is the destination's height before the move, and 0 for a cell, matching what Reverses
  // compares with fromIndex.
  m.toCount = d >= 0 ? columns[d].GetCount() : 0;
  if (s >= 0)
    m.sourceCards = columns[s];
  else
    m.sourceCards.Add(cells[CellIndex(s)]);
  if (d >= 0)
    m.destCards = columns[d];
  else
    m.destCards.Add(cells[CellIndex(d)]);
  return m;
}

bool IsInHistory(const std::vector<Move>& history, const Move& m) {
  for (const Move& h : history)
    if (h == m) return true;
  // An exact match may be anywhere in the history, but a reversal is checked only against the last
  // move.
  return !history.empty() && Reverses(m, history.back());
}

bool RepeatsSequence(const MoveData& m, const std::vector<MoveData>& sequence) {
  return RepeatsSteps(m.fromPile, m.fromIndex, m.toPile, m.toIndex, sequence.data(),
                      static_cast<int>(sequence.size()));
}

namespace {

bool DestinationAllowed(const NodeRules& rules, const Columns& columns, int t) {
  const Board& board = rules.board;
  if (t == kFreeColumn && !board.useFreeColumn) return false;
  if (rules.variant == SearchVariant::kImprove) {
    // For the improving search, an empty free column is closed once the recognised board already
    // has two or more empty columns.
    if (t == kFreeColumn && columns[t].Empty() && rules.rootEmpty >= 2) return false;
  } else {
    if (t == kFreeColumn && !rules.freeColumnAllowed) return false;
    if (!board.emptyTargets && columns[t].Empty()) return false;
  }
  return true;
}

// Filter against the history at the first move and against the sequence after it.
bool Repeats(const NodeRules& rules, const Columns& columns, const Cells& cells,
             const std::vector<MoveData>& sequence, int depth, int s, int i, int d) {
  // At depth 0 the board's history decides; deeper, only the positions of the sequence's steps do.
  if (depth == 0) return IsInHistory(rules.board, MoveRecord(columns, cells, s, i, d));
  const int toIndex = d >= 0 ? columns[d].GetCount() : 0;
  return RepeatsSteps(s, i, d, toIndex, sequence.data(), static_cast<int>(sequence.size()));
}

}  // namespace

void GenerateCandidates(const NodeRules& rules, const Columns& columns, const Cells& cells,
                        const std::vector<MoveData>& sequence, int depth,
                        std::vector<CandidateMove>& out) {
  const Board& board = rules.board;
  const int n = std::min<int>(board.columnCount, kColumnSlots);
  // Empty columns are interchangeable, so each source tries only the first allowed empty column.
  bool triedIntoEmpty[kColumnSlots] = {};

  // Kind A: column to column, destinations outside, sources inside.
  for (int t = 0; t < n; ++t) {
    if (!DestinationAllowed(rules, columns, t)) continue;
    const CardSet& target = columns[t];
    for (int s = 0; s < n; ++s) {
      if (s == t) continue;
      const CardSet& source = columns[s];
      if (source.Empty()) continue;
      if (target.Empty()) {
        // The flag is set before the later filters, so a source rejected there is not tried in
        // another empty column either.
        if (triedIntoEmpty[s]) continue;
        triedIntoEmpty[s] = true;
      }
      const int run = source.TopRunLength();
      if (run == 0) continue;
      const int start = source.GetCount() - run;
      // Moving a whole column into an empty column would only swap two columns.
      if (target.Empty() && start == 0) continue;
      if (run + target.GetCount() - target.CountHidden() > kMaxFaceUpInColumn) continue;
      if (!target.Empty()) {
        const int top = target.Top().rank;
        if (top == kRankFaceDown || top == kRankClosed) continue;
        // The run's lowest card must be one rank below the target's top card, in any suit.
        if (source[start].rank != top - 1) continue;
      }
      if (Repeats(rules, columns, cells, sequence, depth, s, start, t)) continue;
      out.push_back({s, start, t});
    }
  }

  // Kind B: a card in a free cell to a column.
  if (rules.variant == SearchVariant::kSequence || depth >= 1) {
    for (int c = 0; c < kCellCount; ++c) {
      const Card& cell = cells[c];
      if (!IsFaceRank(cell.rank)) continue;  // only a cell that holds a card
      for (int t = 0; t < n; ++t) {
        if (!DestinationAllowed(rules, columns, t)) continue;
        const CardSet& target = columns[t];
        if (!target.Empty()) {
          const int top = target.Top().rank;
          if (top == kRankFaceDown || top == kRankClosed || cell.rank != top - 1) continue;
        }
        if (Repeats(rules, columns, cells, sequence, depth, CellPile(c), 0, t)) continue;
        out.push_back({CellPile(c), 0, t});
      }
    }
  }

  // Kind C: a column's top card to an open free cell.
  if (board.useFreeCell) {
    for (int c = 0; c < kCellCount; ++c) {
      // Only an open cell, marked by the placeholder, can take a card.
      if (cells[c].rank != kRankPlaceholder) continue;
      for (int s = 0; s < n; ++s) {
        const CardSet& source = columns[s];
        if (source.Empty() || source.Top().rank < kRankAce) continue;
        const int i = source.GetCount() - 1;
        if (Repeats(rules, columns, cells, sequence, depth, s, i, CellPile(c))) continue;
        out.push_back({s, i, CellPile(c)});
      }
    }
  }
}

MoveData MeasureStep(const Columns& columns, const Cells& cells, const CandidateMove& move,
                     const MoveData* previous, Columns& after, Cells& cellsAfter) {
  MoveData step;
  const int s = move.fromPile;
  const int i = move.fromIndex;
  const int t = move.toPile;
  // Once a step of the sequence uncovers a card, every later step is marked as uncovering too.
  const bool carried = previous != nullptr && previous->uncovers != 0;
  step.fromPile = s;
  step.fromIndex = i;
  step.toPile = t;
  step.boardBefore = columns;
  step.cellsBefore = cells;
  if (t >= 0) {  // kinds A and B
    const CardSet& target = columns[t];
    step.movedCard = s >= 0 ? columns[s][i] : cells[CellIndex(s)];
    step.toIndex = target.GetCount();
    // An empty destination counts as same-suit.
    step.sameSuit = target.Empty() || target.Top().suit == step.movedCard.suit;
    step.targetHidden = target.CountHidden();
    step.targetRunBefore = target.TopRunLength();
    if (s >= 0) {
      step.sourceHidden = columns[s].CountHidden();
      // A step uncovers a card when the card directly under the moved run has no face.
      step.uncovers = carried || (i >= 1 && IsFaceless(columns[s][i - 1]));
    } else {
      step.uncovers = carried;
    }
  } else {  // kind C
    const CardSet& source = columns[s];
    const int count = source.GetCount();
    step.movedCard = source.Top();
    step.toIndex = 0;
    step.uncovers = carried || (count >= 2 && IsFaceless(source[count - 2]));
    // A top card put into a cell counts as same-suit only when it is not part of a longer run.
    step.sameSuit = source.TopRunLength() <= 1;
    step.sourceHidden = source.CountHidden();
  }
  // The move is applied only after all measures are read, because they describe the board before
  // it.
  ApplyMove(after, cellsAfter, s, i, t);
  // A card in a cell forms a run of one.
  step.targetRunAfter = t >= 0 ? after[t].TopRunLength() : 1;
  return step;
}

void TakeLeafMeasures(MoveData& step, const Columns& after, const Columns& recognised,
                      int columnCount) {
  // A cell source keeps no run, so its run after the move is 0.
  step.sourceRunAfter = step.fromPile >= 0 ? after[step.fromPile].TopRunLength() : 0;
  step.minBlocks = MinBlocks(after, recognised, columnCount);
  step.runsAfter = RunLengths(after);
  step.emptyAfter = EmptyColumnCount(after, columnCount);
}

}  // namespace brovik

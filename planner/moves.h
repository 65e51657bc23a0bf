#pragma once
// Move rules of the planner: applying a move to a board copy, the measures of a board, the
// filters against repeating the history or the sequence, and the candidate moves of one
// search node.

#include <vector>

#include "model/board.h"

namespace brovik {

// Run lengths of a board, longest first.
using RunProfile = std::vector<int>;

// Most face-up cards a planned move may leave on a destination column.
inline constexpr int kMaxFaceUpInColumn = 20;

// Moves the cards from index i of pile s (0 for a cell) to pile d on the board copy.
void ApplyMove(Columns& columns, Cells& cells, int s, int i, int d);

// The lengths of all same-suit descending runs of the eleven columns, longest first.
RunProfile RunLengths(const Columns& columns);

// Smallest CountBlocks over the first columnCount columns of `after`, ignoring a column whose
// count is 0 both there and in `recognised`; kNoBlocks when every column is ignored.
int MinBlocks(const Columns& after, const Columns& recognised, int columnCount);

// The history record ExecuteMove would make for moving from (s, i) to d on this board.
Move MoveRecord(const Columns& columns, const Cells& cells, int s, int i, int d);

// True when m equals a move of the history, or puts back exactly what the last move did.
bool IsInHistory(const std::vector<Move>& history, const Move& m);
inline bool IsInHistory(const Board& board, const Move& m) {
  return IsInHistory(board.history, m);
}

// True when the step repeats or reverses a step of the sequence, or moves again the cards
// that the sequence's last step has just placed.
bool RepeatsSequence(const MoveData& m, const std::vector<MoveData>& sequence);

// The two searches generate slightly different candidates.
enum class SearchVariant { kImprove, kSequence };

// What a search node needs to know besides its board.
struct NodeRules {
  const Board& board;  // settings, columnCount, history, emptyTargets
  SearchVariant variant = SearchVariant::kImprove;
  int rootEmpty = 0;               // empty columns of the recognised board (improving search)
  bool freeColumnAllowed = false;  // the free-column argument (sequence search)
};

// A candidate move of a node, before it is measured.
struct CandidateMove {
  int fromPile = 0;
  int fromIndex = 0;
  int toPile = 0;

  friend bool operator==(const CandidateMove&, const CandidateMove&) = default;
};

// The candidates of one node, kind A (column to column), then B (cell to column), then C
// (column to cell), appended to `out` in enumeration order.
void GenerateCandidates(const NodeRules& rules, const Columns& columns, const Cells& cells,
                        const std::vector<MoveData>& sequence, int depth,
                        std::vector<CandidateMove>& out);

// Builds the step for a candidate of the board (columns, cells), applies it to `after` (which
// the caller sets to a copy of the board) and records the step's measures. `previous` is the
// sequence's last step, or null at the start of a sequence.
MoveData MeasureStep(const Columns& columns, const Cells& cells, const CandidateMove& move,
                     const MoveData* previous, Columns& after, Cells& cellsAfter);

// The measures of the last step of a sequence, taken on the board after it.
void TakeLeafMeasures(MoveData& step, const Columns& after, const Columns& recognised,
                      int columnCount);

}  // namespace brovik

#pragma once
// Depth-limited sequence searches: every sequence of moves of a fixed length allowed by the
// move rules is tried on board copies, accepted or not at its end, and the accepted sequences
// are ranked by the fixed order of ChooseBest.

#include <cstdint>
#include <vector>

#include "model/board.h"
#include "planner/moves.h"

namespace brovik {

// Both searches end at once, finding nothing, when board.stopRequest is made.

// Most accepted sequences a search node keeps.
inline constexpr int kMaxSolutions = 70;

// Work counters of one search, for benchmarks.
struct SearchStats {
  std::int64_t boardsVisited = 0;  // candidate steps applied to a board
};

// Finds a sequence of maxDepth - depth + 1 moves that gains an empty column, completes a suit,
// or keeps the empty columns while improving the run-length profile or uncovering a card.
// On success appends the chosen steps to `sequence` (which holds the steps made so far from
// board.columns to `columns`); on failure leaves it unchanged.
bool SearchImprove(const Board& board, const Columns& columns, const Cells& cells,
                   std::vector<MoveData>& sequence, int depth, int maxDepth,
                   const RunProfile& rootRuns, int rootEmpty, SearchStats* stats = nullptr);

// With board.uncoverOnly set, finds a sequence that uncovers a hidden card; otherwise succeeds
// only with the first single move of `columns` that completes a suit. A move that completes a
// suit ends the sequence in both modes. board.emptyTargets allows moves into empty columns.
bool SearchSequence(const Board& board, const Columns& columns, const Cells& cells,
                    std::vector<MoveData>& sequence, int depth, int maxDepth,
                    const RunProfile& rootRuns, bool freeColumnAllowed,
                    SearchStats* stats = nullptr);

}  // namespace brovik

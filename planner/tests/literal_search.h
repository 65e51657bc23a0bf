#pragma once
// A direct, unoptimised rendering of the sequence searches: every candidate on a fresh copy of
// the board, every accepted sequence stored. The tests use it as the reference the production
// search must match decision for decision.

#include <vector>

#include "model/board.h"
#include "planner/moves.h"
#include "planner/search.h"

namespace brovik::literal {

bool SearchImprove(const Board& board, const Columns& columns, const Cells& cells,
                   std::vector<MoveData>& sequence, int depth, int maxDepth,
                   const RunProfile& rootRuns, int rootEmpty, SearchStats* stats = nullptr);

bool SearchSequence(const Board& board, const Columns& columns, const Cells& cells,
                    std::vector<MoveData>& sequence, int depth, int maxDepth,
                    const RunProfile& rootRuns, bool freeColumnAllowed,
                    SearchStats* stats = nullptr);

}  // namespace brovik::literal

#pragma once
// A direct, unoptimised rendering of the sequence searches: every candidate on a fresh copy of
// the board, every accepted sequence stored. The tests use it as the reference the production
// search must match decision for decision.

#include <gtest/gtest.h>

#include <string>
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

// Expects the production search's steps to be the direct search's, measure for measure.
inline void ExpectSameSteps(const std::vector<MoveData>& fast, const std::vector<MoveData>& slow) {
  ASSERT_EQ(fast.size(), slow.size());
  for (std::size_t k = 0; k < fast.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    const MoveData& a = fast[k];
    const MoveData& b = slow[k];
    EXPECT_EQ(a.fromPile, b.fromPile);
    EXPECT_EQ(a.fromIndex, b.fromIndex);
    EXPECT_EQ(a.toPile, b.toPile);
    EXPECT_EQ(a.toIndex, b.toIndex);
    EXPECT_EQ(a.targetRunAfter, b.targetRunAfter);
    EXPECT_EQ(a.sourceRunAfter, b.sourceRunAfter);
    EXPECT_EQ(a.targetRunBefore, b.targetRunBefore);
    EXPECT_EQ(a.sourceHidden, b.sourceHidden);
    EXPECT_EQ(a.targetHidden, b.targetHidden);
    EXPECT_EQ(a.uncovers, b.uncovers);
    EXPECT_EQ(a.sameSuit, b.sameSuit);
    EXPECT_EQ(a.movedCard, b.movedCard);
    EXPECT_EQ(a.minBlocks, b.minBlocks);
    EXPECT_EQ(a.emptyAfter, b.emptyAfter);
    EXPECT_EQ(a.runsAfter, b.runsAfter);
    EXPECT_EQ(a.boardBefore, b.boardBefore);
    EXPECT_EQ(a.cellsBefore, b.cellsBefore);
  }
}

// Runs the production and the direct improving search on the board up to `depth` and expects
// the same answer; returns whether they found a sequence.
inline bool ExpectSameImprove(const Board& board, const RunProfile& runs, int empty, int depth) {
  std::vector<MoveData> fast, slow;
  const bool a =
      brovik::SearchImprove(board, board.columns, board.cells, fast, 0, depth, runs, empty);
  const bool b =
      literal::SearchImprove(board, board.columns, board.cells, slow, 0, depth, runs, empty);
  EXPECT_EQ(a, b);
  if (a == b) ExpectSameSteps(fast, slow);
  return a;
}

// The same for the sequence search.
inline void ExpectSameSequence(const Board& board, const RunProfile& runs, int depth,
                               bool freeColumnAllowed) {
  std::vector<MoveData> fast, slow;
  const bool a = brovik::SearchSequence(board, board.columns, board.cells, fast, 0, depth, runs,
                                        freeColumnAllowed);
  const bool b = literal::SearchSequence(board, board.columns, board.cells, slow, 0, depth, runs,
                                         freeColumnAllowed);
  EXPECT_EQ(a, b);
  if (a == b) ExpectSameSteps(fast, slow);
}

}  // namespace brovik::literal

#include "planner/empty_columns.h"

#include <gtest/gtest.h>

#include "model/tests/board_fixtures.h"
#include "planner/moves.h"

namespace brovik {
namespace {

using testing::Load;

using Steps = std::vector<std::array<int, 3>>;  // from pile, index, to pile; deal as {0,0,-9}

Steps Plan(const Board& board, int limit = 10, bool check = true, bool* result = nullptr) {
  std::vector<MoveData> plan;
  const bool ok = PlanEmptyColumns(board, limit, check, plan);
  if (result) *result = ok;
  EXPECT_EQ(ok, !plan.empty());
  // The steps are chained: each expects the board the steps before it leave.
  Columns work = board.columns;
  Steps steps;
  for (const MoveData& m : plan) {
    if (m.isDeal) {
      steps.push_back({0, 0, -9});
      continue;
    }
    steps.push_back({m.fromPile, m.fromIndex, m.toPile});
    EXPECT_EQ(m.cellsBefore, board.cells);
    if (m.fromPile >= 0) {
      EXPECT_EQ(m.boardBefore, work) << "step " << steps.size();
      EXPECT_GT(work[m.fromPile].GetCount(), m.fromIndex) << "a step moves at least one card";
      Cells cells = board.cells;
      ApplyMove(work, cells, m.fromPile, m.fromIndex, m.toPile);
    }
  }
  return steps;
}

TEST(PlanEmptyColumns, NeedsAnEmptyTableauColumn) {
  Board board;
  Load(board, "#Kc/#Kd/#Ks/#Kh/#5c/#5d/#5s/#5h/#Ac/#Ad/- 11 Kh,- *,-,-,-,-");
  bool ok = true;
  EXPECT_EQ(Plan(board, 11, true, &ok), Steps{});
  EXPECT_FALSE(ok) << "an empty free column does not count";
}

TEST(PlanEmptyColumns, KingsAndCardsFromTheCells) {
  Board board;
  // A King in the second cell goes to each empty column; the board copy is not changed, so
  // rules 6 and 7 still see both columns empty.
  Load(board, "#Kc/-/#Ks9h8h/#Kh/#5c/#5d/-/#5h/#Ac/#Ad/- 10 +,Kd -,-,-,-,-");
  Steps steps = Plan(board);
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps[0], (std::array<int, 3>{-2, 0, 1}));
  EXPECT_EQ(steps[1], (std::array<int, 3>{-2, 0, 6}));

  // 8 face-up cards: the 5c in the second cell comes down; the open first cell holds nothing.
  Load(board, "#Kc/-/#Ks/#Kh/#5c/#5d/#2s/#5h/#Ac/-/- 10 +,5c -,-,-,-,-");
  steps = Plan(board);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0], (std::array<int, 3>{-2, 0, 1}));
  EXPECT_EQ(steps[1], (std::array<int, 3>{-2, 0, 9}));
  // An open or closed cell alone brings nothing down.
  Load(board, "#Kc/-/#Ks/#Kh/#5c/#5d/#2s/#5h/#Ac/-/- 10 +,* -,-,-,-,-");
  for (const auto& s : Plan(board)) EXPECT_GE(s[0], 0);
}

TEST(PlanEmptyColumns, RunsOffTheMostBlockedColumnsFirst) {
  Board board;
  // Column 0 has 3 blocks (#, 9c, 5d), column 2 has 2 (#, 7h 6h): column 2's run goes first,
  // into the highest empty column 8, then column 0's into column 4.
  Load(board, "#9c5d/Kc/#7h6h/Kd/-/Ks/Kh/Qc/-/Qd/- 10 -,- -,-,-,-,-");
  EXPECT_EQ(Plan(board), (Steps{{2, 1, 8}, {0, 2, 4}}));
}

TEST(PlanEmptyColumns, TwoCardRunsMoveOnlyAboveTheBottomCard) {
  Board board;
  // Column 0 is one run of two cards: not a source for rules 6 and 7; rule 8 moves its top
  // card alone, and the stock ends the plan with a deal.
  Load(board, "8s7s/Kc/Kd/Jd/-/Ks/Kh/Qc/Qs/Qd/- 10 -,- *,-,-,-,-");
  EXPECT_EQ(Plan(board), (Steps{{0, 1, 4}, {0, 0, -9}}));
}

TEST(PlanEmptyColumns, NoStepMovesZeroCards) {
  Board board;
  // Column 3 shows only face-down cards, so its top run is empty: rules 6 and 7 pass it by
  // (each would move nothing); rule 8 still moves everything above its bottom card.
  Load(board, "Jc/Kc/Kd/###/-/Ks/Kh/Qc/Qs/Qd/- 10 -,- -,-,-,-,-");
  EXPECT_EQ(Plan(board), (Steps{{3, 1, 4}}));
}

TEST(PlanEmptyColumns, RespectsTheHistoryAndTheLimit) {
  Board board;
  Load(board, "#9c5d/Kc/#7h6h/Kd/-/Ks/Kh/Qc/-/Qd/- 10 -,- -,-,-,-,-");
  board.history.push_back(MoveRecord(board.columns, board.cells, 2, 1, 8));
  // Rule 6 refuses the move in the history in passes 0 and 1; pass 2 excludes column 2 and
  // takes column 0's run; in pass 3 columns 0 and 2 tie on blocks and hidden cards, and the
  // lower number goes into column 4.
  EXPECT_EQ(Plan(board), (Steps{{0, 2, 8}, {0, 1, 4}}));
  EXPECT_EQ(Plan(board, 10, false), (Steps{{2, 1, 8}, {0, 2, 4}}));
  EXPECT_EQ(Plan(board, 5, false), (Steps{{2, 1, 4}})) << "empty columns below the limit only";
}

TEST(OrderByRunLength, StableByTopRun) {
  Board board;
  Load(board, "9s8s/#/5d/KhQh/-/7c6c5c/Ad/-/-/-/3h 11 -,- -,-,-,-,-");
  EXPECT_EQ(OrderByRunLength(board.columns, 11),
            (std::vector<int>{1, 4, 7, 8, 9, 2, 6, 10, 0, 3, 5}));
}

}  // namespace
}  // namespace brovik

#include "planner/choice.h"

#include <gtest/gtest.h>

#include "model/tests/board_fixtures.h"

namespace brovik {
namespace {

using testing::CardOf;
using testing::Load;

MoveData Step(int uncovers, int sameSuit, int targetRunAfter) {
  MoveData m;
  m.fromPile = 1;
  m.fromIndex = 1;
  m.toPile = 2;
  m.uncovers = uncovers;
  m.sameSuit = sameSuit;
  m.targetRunAfter = targetRunAfter;
  return m;
}

int Chosen(const std::vector<MoveData>& list) {
  int index = -1;
  return ChooseBest(list, index) ? index : -1;
}

TEST(ChooseBest, SkipsZeroStepsAndKeepsTheFirstOfEquals) {
  EXPECT_EQ(Chosen({MoveData{}, MoveData{}}), -1);
  EXPECT_EQ(Chosen({}), -1);
  EXPECT_EQ(Chosen({MoveData{}, Step(0, 0, 1)}), 1) << "the index counts placeholders";
  EXPECT_EQ(Chosen({Step(0, 1, 5), Step(0, 1, 5), Step(0, 1, 5)}), 0);
}

TEST(ChooseBest, UncoveringThenSameSuitThenTheBranchOrder) {
  EXPECT_EQ(Chosen({Step(0, 1, 5), Step(1, 0, 1)}), 1);
  EXPECT_EQ(Chosen({Step(1, 0, 9), Step(1, 1, 1)}), 1);
  EXPECT_EQ(Chosen({Step(1, 1, 9), Step(0, 1, 12)}), 0);
  // A completed suit is taken at once, even over an uncovering step before it.
  EXPECT_EQ(Chosen({Step(1, 1, 2), Step(0, 0, 13), Step(1, 1, 13)}), 1);
  EXPECT_EQ(Chosen({Step(0, 0, 13), Step(1, 1, 2)}), 0);

  // Without uncovering: target run, source run, fewer blocks, higher card.
  // With uncovering: fewer blocks and the higher card come before the run lengths.
  struct Field {
    const char* name;
    void (*raise)(MoveData&);  // makes the step better when nothing is uncovered
    bool betterWhenUncovering;
  };
  const Field fields[] = {
      {"targetRunAfter", [](MoveData& m) { m.targetRunAfter += 1; }, true},
      {"sourceRunAfter", [](MoveData& m) { m.sourceRunAfter += 1; }, true},
      {"minBlocks", [](MoveData& m) { m.minBlocks -= 1; }, true},
      {"movedCard", [](MoveData& m) { m.movedCard.rank += 1; }, true},
  };
  for (int uncovers = 0; uncovers <= 1; ++uncovers) {
    for (const Field& f : fields) {
      MoveData base = Step(uncovers, 1, 3);
      base.minBlocks = 5;
      base.movedCard = CardOf("7s");
      MoveData better = base;
      f.raise(better);
      EXPECT_EQ(Chosen({base, better}), 1) << f.name << " uncovers " << uncovers;
      EXPECT_EQ(Chosen({better, base}), 0) << f.name << " uncovers " << uncovers;
    }
  }
  // The order between criteria differs: fewer blocks beat a longer run only when uncovering.
  MoveData longRun = Step(0, 1, 6);
  longRun.minBlocks = 9;
  MoveData fewBlocks = Step(0, 1, 2);
  fewBlocks.minBlocks = 1;
  EXPECT_EQ(Chosen({fewBlocks, longRun}), 1);
  longRun.uncovers = fewBlocks.uncovers = 1;
  EXPECT_EQ(Chosen({fewBlocks, longRun}), 0);
  // Only when uncovering do the covered counts decide, smaller first.
  MoveData a = Step(1, 1, 3);
  MoveData b = a;
  b.targetRunBefore = 0;
  a.targetRunBefore = 2;
  EXPECT_EQ(Chosen({a, b}), 1);
  b = a;
  b.sourceHidden = -1;
  EXPECT_EQ(Chosen({a, b}), 1);
  b = a;
  b.targetHidden = -1;
  EXPECT_EQ(Chosen({a, b}), 1);
  a.uncovers = b.uncovers = 0;
  EXPECT_EQ(Chosen({a, b}), 0);
}

TEST(RunsBetter, ComparesProfilesPositionByPosition) {
  struct Case {
    std::vector<int> p, r;
    bool tie, better;
  };
  const Case cases[] = {
      {{5, 3, 1}, {5, 4}, false, true}, {{5, 3}, {5, 3, 1}, false, false},
      {{5, 3}, {5, 3}, true, true},     {{5, 3}, {5, 3}, false, false},
      {{5, 3, 1}, {5, 3}, false, true}, {{5, 3}, {4, 9}, true, false},
      {{}, {2}, false, false},          {{1}, {}, false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(RunsBetter(c.p, c.r, c.tie), c.better);
}

TEST(TryImmediateJoin, JoinsOntoTheSameSuitOnly) {
  Board board;
  Load(board, "#9s/#8h7h/#9h/#Kh/#Kd/#Ks/#Jc/#Jd/#Js/#5c/- 10 -,- -,-,-,-,-");
  const std::optional<MoveData> join = TryImmediateJoin(board);
  ASSERT_TRUE(join.has_value());
  EXPECT_EQ(join->fromPile, 1);
  EXPECT_EQ(join->fromIndex, 1);
  EXPECT_EQ(join->toPile, 2);
  EXPECT_EQ(join->targetRunAfter, 3);
  EXPECT_EQ(join->uncovers, 1);
  EXPECT_EQ(join->sameSuit, 1);
  EXPECT_EQ(join->toIndex, 2);
  EXPECT_EQ(join->boardBefore, board.columns);

  Load(board, "#9s/#8h7h/#Kh/#Kd/#Ks/#Jc/#Jd/#Js/#5c/#5d/- 10 -,- -,-,-,-,-");
  EXPECT_FALSE(TryImmediateJoin(board).has_value()) << "never onto the 9 of spades";
}

TEST(TryImmediateJoin, ChoosesAmongTailsAndCells) {
  Board board;
  // Candidates: the 5h alone onto the 6h (the target's blocks drop), 6h 5h onto the 7h (run 3),
  // and the 4h from the cell onto the 5h (run 3, but no run left at its source).
  Load(board, "#7h/#Jc6h5h/#Qd6h/#Kd/#Ks/#3c/#Jd/#Js/#5c/#5d/- 10 4h,- -,-,-,-,-");
  std::optional<MoveData> join = TryImmediateJoin(board);
  ASSERT_TRUE(join.has_value());
  EXPECT_EQ(join->fromPile, 1);
  EXPECT_EQ(join->fromIndex, 2);
  EXPECT_EQ(join->toPile, 0);
  EXPECT_EQ(join->targetRunAfter, 3);
  EXPECT_EQ(join->sourceRunAfter, 1);

  // A join that turns up a card wins.
  Load(board, "#7h/#Jc6h5h/#6h/#Kd/#Ks/#3c/#Jd/#Js/#5c/#5d/- 10 4h,- -,-,-,-,-");
  join = TryImmediateJoin(board);
  ASSERT_TRUE(join.has_value());
  EXPECT_EQ(join->fromPile, 2);
  EXPECT_EQ(join->uncovers, 1);

  // Only the cell card fits.
  Load(board, "#8h/#Jc/#6h5h/#Kd/#Ks/#3c/#Jd/#Js/#5c/#5d/- 10 -,4h -,-,-,-,-");
  join = TryImmediateJoin(board);
  ASSERT_TRUE(join.has_value());
  EXPECT_EQ(join->fromPile, -2);
  EXPECT_EQ(join->fromIndex, 0);
  EXPECT_EQ(join->toPile, 2);
  EXPECT_EQ(join->targetRunAfter, 3);
  EXPECT_EQ(join->movedCard, CardOf("4h"));
}

TEST(TryImmediateJoin, NeverPutsBackTheLastMove) {
  Board board;
  Load(board, "#Th9h/#Kc/#Kd/#Ks/#3c/#Jd/#Js/#5c/#5d/#5s/- 10 +,- -,-,-,-,-");
  board.history.push_back(MoveRecord(board.columns, board.cells, 0, 2, -1));
  ApplyMove(board.columns, board.cells, 0, 2, -1);
  EXPECT_FALSE(TryImmediateJoin(board).has_value())
      << "the 9h from the cell back onto the Th it came from";
  board.history.clear();
  const std::optional<MoveData> join = TryImmediateJoin(board);
  ASSERT_TRUE(join.has_value());
  EXPECT_EQ(join->fromPile, -1);
  EXPECT_EQ(join->toPile, 0);
}

TEST(UseFreeCell, RulesInOrder) {
  struct Case {
    const char* board;
    int fromPile;
    int toPile;
  };
  const Case cases[] = {
      // A lone King leaves an empty column.
      {"#Kc/Kh/#Qh/#8d7d/#Ks/#Qc/#Qd/#Js/#5c/#5d/- 10 +,- -,-,-,-,-", 1, -1},
      // A lone 4c over a face-down card is uncovered.
      {"#Kc8c7c/Jh9h/#4c/#8d7d/-/#Qc/#Qd/#Js/#5c/#5d/- 10 -,+ -,-,-,-,-", 2, -2},
      // Rule 3: the hiding column with the shortest top run, then fewer hidden cards.
      {"##Kc8c7c/Jh9h/##Th9h/#8d7d/##Qs/-/#Qc/#Js8s/-/-/- 10 +,- -,-,-,-,-", 4, -1},
      {"##Kc8c7c/Jh9h/##Th9h/#8d7d/-/-/#Qc/#Js8s/-/-/- 10 +,- -,-,-,-,-", 6, -1},
      // Rule 4: any column with the shortest top run.
      {"8c7c/Jh9h8h/Th9h/-/-/-/-/-/-/-/- 10 +,- -,-,-,-,-", 0, -1},
      // No open cell.
      {"#Kc/Kh/#Qh/#8d7d/#Ks/#Qc/#Qd/#Js/#5c/#5d/- 10 *,4c -,-,-,-,-", 0, 0},
  };
  for (const Case& c : cases) {
    Board board;
    Load(board, c.board);
    const std::optional<MoveData> move = UseFreeCell(board);
    if (c.toPile == 0) {
      EXPECT_FALSE(move.has_value()) << c.board;
      continue;
    }
    ASSERT_TRUE(move.has_value()) << c.board;
    EXPECT_EQ(move->fromPile, c.fromPile) << c.board;
    EXPECT_EQ(move->fromIndex, board.columns[c.fromPile].GetCount() - 1);
    EXPECT_EQ(move->toPile, c.toPile) << c.board;
  }
}

TEST(UseFreeCell, SkipsMovesInTheHistory) {
  Board board;
  Load(board, "#Kc/Kh/#Qh/#8d7d/#Ks/#Qc/#Qd/#Js/#5c/5d/- 10 +,- -,-,-,-,-");
  board.history.push_back(MoveRecord(board.columns, board.cells, 1, 0, -1));
  const std::optional<MoveData> move = UseFreeCell(board);
  ASSERT_TRUE(move.has_value());
  EXPECT_EQ(move->fromPile, 9) << "the next lone card";
}

}  // namespace
}  // namespace brovik

/*
 * Checks Board's starting values, what ResetGameState clears, and the queries for stock, empty
 * columns, a fully visible suit, and matching a saved snapshot or hint board. Boards are loaded
 * from notation text.
 */
#include "model/board.h"

#include <gtest/gtest.h>

#include "model/tests/board_fixtures.h"

namespace brovik {
namespace {

using testing::Load;

// Ten columns each hold face-down cards under one face-up card, and the eleventh column is empty.
// The column count is 10, the cells are blank and all five stock slots are closed.
constexpr const char* kOpening =
    "#####5h/#####Jd/#####2s/#####9c/####Kh/####4d/####8s/####Qc/####3h/####7d/- 10 -,- "
    "*,*,*,*,*";

TEST(Board, StartsWithTheDocumentedState) {
  Board board;
  EXPECT_EQ(board.columnCount, 10);
  EXPECT_EQ(board.undoCount, -1);
  EXPECT_EQ(board.statusText, "Game not found");
  EXPECT_EQ(board.newGameIfStuck, 1);
  EXPECT_EQ(board.mouseEnabled, 3);
  EXPECT_EQ(board.turnPeriod, 500u);
  EXPECT_EQ(board.rankUpState.lastPressedColumn, -1);
  EXPECT_FALSE(board.HasStock());
  EXPECT_TRUE(board.HasEmptyColumn());
}

TEST(Board, ResetGameStateForgetsPlanHistoryAndUndo) {
  Board board;
  board.plan.resize(2);
  board.history.resize(3);
  board.planMisses = 2;
  board.undoCount = 4;
  board.hintPending = true;
  board.expectedValid = true;
  board.extraPause = 800;
  board.updateCount = 5;
  // The expectations cover both kinds of effect: counters and flags go back to their start values,
  // and boardShown is set true.
  board.ResetGameState();
  EXPECT_TRUE(board.plan.empty());
  EXPECT_TRUE(board.history.empty());
  EXPECT_EQ(board.planMisses, 0);
  EXPECT_EQ(board.undoCount, -1);
  EXPECT_EQ(board.undoEmptyColumns, 1);
  EXPECT_FALSE(board.hintPending);
  EXPECT_FALSE(board.expectedValid);
  EXPECT_EQ(board.extraPause, 0);
  EXPECT_EQ(board.updateCount.load(), 0);
  EXPECT_TRUE(board.boardShown);
}

TEST(Board, StockAndEmptyColumns) {
  Board board;
  Load(board, kOpening);
  EXPECT_TRUE(board.HasStock());
  EXPECT_FALSE(board.HasEmptyColumn()) << "the free column is not looked at";
  EXPECT_EQ(board.EmptyColumnCount(board.columns), 0);
  // With a count of 10 the empty eleventh column is outside the counted columns, and raising the
  // count to 11 brings it in.
  board.columnCount = 11;
  EXPECT_EQ(board.EmptyColumnCount(board.columns), 1);
  // Emptying column 4, which lies inside the count, is enough on its own.
  board.columns[4].Truncate(0);
  EXPECT_TRUE(board.HasEmptyColumn());
  // The stock here is four blank slots and one placeholder ("+").
  Load(board, "#5h/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,+,-");
  EXPECT_TRUE(board.HasStock()) << "a placeholder slot counts as stock";
}

TEST(Board, SuitFullyVisible) {
  Board board;
  // Ace to Queen of spades face up, the King only face down.
  Load(board, "#QsJsTs9s8s/7s6s5s4s3s2sAs/#/-/-/-/-/-/-/-/Ks 10 -,- -,-,-,-,-");
  EXPECT_FALSE(board.SuitFullyVisible()) << "the King sits in the free column, not in play";
  board.columnCount = 11;
  // With a count of 11, the King in the last column joins the Queen-to-Ace run spread over columns
  // 0 and 1.
  EXPECT_TRUE(board.SuitFullyVisible()) << "thirteen ranks spread over several columns";
  Load(board, "#QsJsTs9s8s/7s6s5s4s3s2sAs/#/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
  EXPECT_FALSE(board.SuitFullyVisible());
}

TEST(Board, SnapshotMatchesIgnoresPositionsAndBlankSnapshotTops) {
  Board board;
  Load(board, kOpening);
  MoveData step;
  step.boardBefore = board.columns;
  step.cellsBefore = board.cells;
  // Only the position changes, so the live column still matches its snapshot.
  board.columns[2][5].x = 77;
  EXPECT_TRUE(board.SnapshotMatches(step));
  // Column 3's index 5 is its top card (Qc). It is blanked in the snapshot only, while the live
  // card stays face up.
  step.boardBefore[3][5].SetRank(kRankFaceDown);
  EXPECT_TRUE(board.SnapshotMatches(step)) << "a face-down snapshot top matches a face-up card";
  board.columns[3].Add(FaceUpCard(8, kSuitHearts));
  EXPECT_FALSE(board.SnapshotMatches(step));
  // The columns are copied again, so that only the cells differ in the next check.
  step.boardBefore = board.columns;
  step.cellsBefore[0] = PlaceholderCard();
  EXPECT_FALSE(board.SnapshotMatches(step)) << "cells must match as well";
}

TEST(Board, BoardUnchangedComparesTheHintBoard) {
  Board board;
  Load(board, kOpening);
  board.hintBoard = board.columns;
  board.hintCells = board.cells;
  EXPECT_TRUE(board.BoardUnchanged());
  board.columns[0].Truncate(2);
  EXPECT_FALSE(board.BoardUnchanged());
}

}  // namespace
}  // namespace brovik

/*
 * Checks the move primitives the searches build on, each test loading a board in the fixture
 * notation and comparing exact moves or measures. Columns are numbered from 0 with column 10 as
 * the free column, and the cells are piles -1 and -2. A move names its source pile, the index of
 * the first moved card and the target pile. Candidate lists are compared in generation order, so a
 * change of that order fails here too.
 */
#include "planner/moves.h"

#include <gtest/gtest.h>

#include "model/tests/board_fixtures.h"

namespace brovik {
namespace {

using testing::CardOf;
using testing::Col;
using testing::Load;

// Ten columns whose tops cannot go onto each other, each over a face-down card.
constexpr const char* kQuiet = "#Kc/#Kd/#Ks/#Kh/#Jc/#Jd/#Js/#Jh/#5c/#5d/- 10 -,- -,-,-,-,-";

TEST(ApplyMove, MovesCardsBetweenColumnsAndCells) {
  Board board;
  Load(board, "#9s8s/#Th/-/-/-/-/-/-/-/-/- 10 +,4c -,-,-,-,-");
  Columns cols = board.columns;
  Cells cells = board.cells;
  // The 9s 8s run from index 1 of column 0 lands on the Th, leaving column 0 with only its
  // face-down card.
  ApplyMove(cols, cells, 0, 1, 1);
  EXPECT_EQ(cols[0], Col("#"));
  EXPECT_EQ(cols[1], Col("#Th9s8s"));
  // Index 3 of #Th9s8s is the 8s alone; it goes into the open first cell.
  ApplyMove(cols, cells, 1, 3, -1);
  EXPECT_EQ(cols[1], Col("#Th9s"));
  EXPECT_EQ(cells[0], CardOf("8s"));
  // Cell to empty column: the second cell's 4c becomes column 2's only card.
  ApplyMove(cols, cells, -2, 0, 2);
  EXPECT_EQ(cols[2], Col("4c"));
  EXPECT_EQ(cells[1].rank, kRankFaceDown) << "an emptied cell has rank 0, not the placeholder";
  // Cell to cell: the 8s moves from the first cell into the second cell emptied just before.
  ApplyMove(cols, cells, -1, 0, -2);
  EXPECT_EQ(cells[1], CardOf("8s"));
  EXPECT_EQ(cells[0].rank, kRankFaceDown);
  const Columns before = cols;
  // A move from an empty column onto itself leaves the columns as they were.
  ApplyMove(cols, cells, 3, 0, 3);
  EXPECT_EQ(cols, before);
}

TEST(RunLengths, ProfileOfAllColumnsLongestFirst) {
  Board board;
  Load(board, "##9s8s5h4h3h/7c/#*/-/-/-/-/-/-/-/KdQd 10 -,- -,-,-,-,-");
  // Column 0 gives 5h4h3h and 9s8s, column 1 gives 7c and column 10 gives KdQd; column 2 adds
  // nothing.
  EXPECT_EQ(RunLengths(board.columns), (RunProfile{3, 2, 2, 1}))
      << "face-down cards end a column; the free column counts even when not in play";
}

TEST(MinBlocks, IgnoresColumnsEmptyBeforeAndAfter) {
  Board board;
  Load(board, "##9s8s5h4h3h/#7c/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-");
  Columns after = board.columns;
  // The minimum of 2 comes from column 1 (the face-down card and the 7c); the eight columns empty
  // on both boards do not pull it to 0.
  EXPECT_EQ(MinBlocks(after, board.columns, 10), 2);
  after[1].Truncate(0);
  EXPECT_EQ(MinBlocks(after, board.columns, 10), 0) << "a column emptied by the moves counts";
  Columns none;
  // With no cards anywhere there is no column to measure, and the sentinel comes back.
  EXPECT_EQ(MinBlocks(none, none, 10), kNoBlocks);
}

TEST(IsInHistory, EqualMovesAndExactReversals) {
  Board board;
  Load(board, "#9s8s/#Th/#4d/-/-/-/-/-/-/-/- 10 +,- -,-,-,-,-");
  Columns cols = board.columns;
  Cells cells = board.cells;
  // MoveRecord takes the board as it stands before the move, so the record is made before
  // ApplyMove.
  const Move forward = MoveRecord(cols, cells, 0, 1, 1);
  EXPECT_FALSE(IsInHistory(board, forward)) << "empty history";
  board.history.push_back(forward);
  EXPECT_TRUE(IsInHistory(board, forward));

  ApplyMove(cols, cells, 0, 1, 1);
  // After the move column 1 is #Th9s8s, so index 2 is the 9s 8s pair going back to column 0.
  EXPECT_TRUE(IsInHistory(board, MoveRecord(cols, cells, 1, 2, 0)))
      << "the same cards back where they came from";
  // The same cards sent to another column are not a reversal.
  EXPECT_FALSE(IsInHistory(board, MoveRecord(cols, cells, 1, 2, 3)));

  // Through a free cell and back.
  Board cellBoard;
  Load(cellBoard, "#9s8s/#Th/#4d/-/-/-/-/-/-/-/- 10 +,- -,-,-,-,-");
  cols = cellBoard.columns;
  cells = cellBoard.cells;
  cellBoard.history.push_back(MoveRecord(cols, cells, 2, 1, -1));
  ApplyMove(cols, cells, 2, 1, -1);
  // Bringing the 4d back from the first cell reverses the recorded move into it.
  EXPECT_TRUE(IsInHistory(cellBoard, MoveRecord(cols, cells, -1, 0, 2)));
  cellBoard.history.push_back(MoveRecord(cols, cells, -1, 0, 2));
  ApplyMove(cols, cells, -1, 0, 2);
  cells[0] = PlaceholderCard();  // what the game shows for the emptied cell
  // With the placeholder back in the first cell, the cells equal those recorded for the first
  // move, so repeating that move is found.
  EXPECT_TRUE(IsInHistory(cellBoard, MoveRecord(cols, cells, 2, 1, -1)));
  // The 8s from column 0 into the same cell was never played.
  EXPECT_FALSE(IsInHistory(cellBoard, MoveRecord(cols, cells, 0, 2, -1)));
}

TEST(RepeatsSequence, RepeatsReversalsAndCardsJustPlaced) {
  std::vector<MoveData> q(2);
  q[0].fromPile = 3, q[0].fromIndex = 4, q[0].toPile = 5, q[0].toIndex = 6;
  q[1].fromPile = 1, q[1].fromIndex = 2, q[1].toPile = 7, q[1].toIndex = 8;
  struct Case {
    int from, index, to, toIndex;
    bool repeats;
  };
  const Case cases[] = {
      {3, 4, 5, 6, true},   // the same as the first step
      {5, 6, 3, 4, true},   // reverses the first step
      {7, 8, 9, 2, true},   // moves again what the last step placed
      {5, 6, 9, 4, false},  // what the first step placed may move later
      {3, 4, 5, 7, false}, {1, 2, 7, 9, false},
  };
  for (const Case& c : cases) {
    MoveData m;
    m.fromPile = c.from, m.fromIndex = c.index, m.toPile = c.to, m.toIndex = c.toIndex;
    EXPECT_EQ(RepeatsSequence(m, q), c.repeats) << c.from << " " << c.index << " " << c.to;
  }
  // An empty sequence repeats nothing.
  EXPECT_FALSE(RepeatsSequence(q[0], {}));
}

// Generates on the board's own columns and cells; rootEmpty and freeColumn fill the remaining
// NodeRules fields.
std::vector<CandidateMove> Candidates(const Board& board, SearchVariant variant, int depth = 0,
                                      int rootEmpty = 0, bool freeColumn = false,
                                      const std::vector<MoveData>& q = {}) {
  std::vector<CandidateMove> out;
  GenerateCandidates({board, variant, rootEmpty, freeColumn}, board.columns, board.cells, q, depth,
                     out);
  return out;
}

}  // namespace

// Lets gtest print candidates as (from,index,to) when a comparison of Moves fails.
void PrintTo(const CandidateMove& m, std::ostream* os) {
  *os << "(" << m.fromPile << "," << m.fromIndex << "," << m.toPile << ")";
}

namespace {

using Moves = std::vector<CandidateMove>;

TEST(GenerateCandidates, TakesTheWholeTopRunOntoAnyCardOneRankHigher) {
  Board board;
  Load(board, "#Kc/#8d7d/#Ks/#Kh/#9c/#Jd/#Js/#Jh/#5c/#5d/- 10 -,- -,-,-,-,-");
  const Moves moves = Candidates(board, SearchVariant::kImprove);
  // The 8d 7d can go only onto the 9c; every other top is a King, a Jack or a 5.
  ASSERT_EQ(moves, (Moves{{1, 1, 4}}));
  Columns after = board.columns;
  Cells cells = board.cells;
  // MeasureStep plays the move into after and cells, as the check of after[4] below shows; no
  // previous step is given at the start of a sequence.
  const MoveData step = MeasureStep(board.columns, board.cells, moves[0], nullptr, after, cells);
  EXPECT_EQ(step.uncovers, 1);
  EXPECT_EQ(step.sameSuit, 0);
  EXPECT_EQ(step.movedCard, CardOf("8d"));
  // The run lands at index 2 of column 4, above the face-down card and the 9c. The target run
  // grows only from 1 to 2, because the 9c is a club.
  EXPECT_EQ(step.toIndex, 2);
  EXPECT_EQ(step.targetRunBefore, 1);
  EXPECT_EQ(step.targetRunAfter, 2);
  EXPECT_EQ(step.sourceHidden, 1);
  EXPECT_EQ(step.targetHidden, 1);
  EXPECT_EQ(after[4], Col("#9c8d7d"));
}

TEST(GenerateCandidates, EachSourceTriesOnlyTheFirstEmptyColumn) {
  Board board;
  Load(board, "#Kc/#8d7d/#Ks/-/#9c/#Jd/-/#Jh/#5c/9d/- 10 -,- -,-,-,-,-");
  board.emptyTargets = true;
  const Moves moves = Candidates(board, SearchVariant::kSequence);
  // Kind A by destination: into column 3 every source with cards under its run, the one-run
  // column 9 never; nothing into column 6; then 8d 7d onto the 9c and onto the 9d.
  EXPECT_EQ(moves, (Moves{{0, 1, 3},
                          {1, 1, 3},
                          {2, 1, 3},
                          {4, 1, 3},
                          {5, 1, 3},
                          {7, 1, 3},
                          {8, 1, 3},
                          {1, 1, 4},
                          {1, 1, 9}}));
  // Without emptyTargets no source may go into an empty column, leaving only the two moves onto a
  // 9.
  board.emptyTargets = false;
  EXPECT_EQ(Candidates(board, SearchVariant::kSequence), (Moves{{1, 1, 4}, {1, 1, 9}}));
}

TEST(GenerateCandidates, FaceUpLimitAndFacelessDestinations) {
  Board board;
  // Column 0 shows 12 face-up cards over 4 face-down ones, the Tc on top: the 9-card spade run
  // would leave 21 face-up cards there, the 8-card heart run 20. Columns 3 and 4 show a closed
  // and a face-down top, which receive nothing.
  Load(board,
       "####AhAhAhAhAhAhAhAhAhAhAhTc/#9s8s7s6s5s4s3s2sAs/#9h8h7h6h5h4h3h2h/#*/*#/#Ks/"
       "#Kh/#5c/#5d/#5s/- 10 -,- -,-,-,-,-");
  // Only the heart run goes onto the Tc, so the limit admits 20 face-up cards and refuses 21.
  EXPECT_EQ(Candidates(board, SearchVariant::kImprove), (Moves{{2, 1, 0}}));
}

TEST(GenerateCandidates, DepthZeroSkipsTheReversalOfTheLastExecutedMove) {
  Board board;
  Load(board, "#Kc/#9s/#Ks/#Kh/#9c8d7d/#Jd/#Js/#Jh/#5c/#5d/- 10 -,- -,-,-,-,-");
  // The history entry moves the 8d 7d from column 4 onto the 9s; its reversal would put them back
  // onto the 9c.
  board.history.push_back(MoveRecord(board.columns, board.cells, 4, 2, 1));
  ApplyMove(board.columns, board.cells, 4, 2, 1);
  // At depth 0 the reversal is the only candidate, and the history filters it out.
  EXPECT_EQ(Candidates(board, SearchVariant::kImprove), Moves{});
  EXPECT_EQ(Candidates(board, SearchVariant::kImprove, 1), (Moves{{1, 2, 4}}))
      << "deeper in a sequence only the sequence is checked";
}

TEST(GenerateCandidates, FreeCellMoves) {
  Board board;
  Load(board, "#Kc/#*/#Ks/#Kh/#9c/#Jd/#Js/#Jh/#5c/#5d/- 10 +,- -,-,-,-,-");
  board.useFreeCell = true;
  // Kind C: every column with a face-up top into the open first cell.
  EXPECT_EQ(Candidates(board, SearchVariant::kImprove), (Moves{{0, 1, -1},
                                                               {2, 1, -1},
                                                               {3, 1, -1},
                                                               {4, 1, -1},
                                                               {5, 1, -1},
                                                               {6, 1, -1},
                                                               {7, 1, -1},
                                                               {8, 1, -1},
                                                               {9, 1, -1}}));
  // Kind B: a card in a cell onto a card one rank higher; not at the first improving move.
  Load(board, "#Kc/#*/#Ks/#Kh/#9c/#Jd/#Js/#Jh/#5c/#5d/- 10 Qd,8s -,-,-,-,-");
  // Qd onto Kc, Ks or Kh and the second cell's 8s onto the 9c exist, yet none is allowed as the
  // first improving move.
  EXPECT_EQ(Candidates(board, SearchVariant::kImprove), Moves{});
  EXPECT_EQ(Candidates(board, SearchVariant::kImprove, 1),
            (Moves{{-1, 0, 0}, {-1, 0, 2}, {-1, 0, 3}, {-2, 0, 4}}));
  EXPECT_EQ(Candidates(board, SearchVariant::kSequence),
            (Moves{{-1, 0, 0}, {-1, 0, 2}, {-1, 0, 3}, {-2, 0, 4}}));
  // An open, closed or absent cell holds no card to move, even into an empty column.
  Load(board, "#Kc/#*/-/#Kh/#9c/#Jd/#Js/#Jh/#5c/#5d/- 10 +,* -,-,-,-,-");
  // Column 2 is empty and empty targets are on, yet no move may come from a cell.
  board.emptyTargets = true;
  for (const CandidateMove& m : Candidates(board, SearchVariant::kSequence))
    EXPECT_GE(m.fromPile, 0);
}

TEST(GenerateCandidates, CellEmptiedByTheSequenceTakesNoCard) {
  Board board;
  Load(board, "#Kc/#*/#Ks/#Kh/#9c/#Jd/#Js/#Jh/#5c/#5d/- 10 8s,+ -,-,-,-,-");
  board.useFreeCell = true;
  Columns after = board.columns;
  Cells cells = board.cells;
  // The first step puts the 8s from the first cell onto the 9c, leaving that cell at rank 0.
  MoveData first = MeasureStep(board.columns, board.cells, {-1, 0, 4}, nullptr, after, cells);
  Board node;
  node.useFreeCell = true;
  node.columns = after;
  node.cells = cells;
  std::vector<CandidateMove> out;
  // The node board carries the new columns and cells, and the step is passed as the sequence so
  // far, at depth 1.
  GenerateCandidates({node, SearchVariant::kImprove, 0, false}, after, cells, {first}, 1, out);
  for (const CandidateMove& m : out) EXPECT_NE(m.toPile, -1) << "cell -1 now has rank 0";
  // Keeps the loop above from passing on an empty list.
  EXPECT_FALSE(out.empty());
}

TEST(GenerateCandidates, FreeColumnRules) {
  Board board;
  Load(board, std::string(kQuiet));
  // Eleven columns bring the free column, empty in kQuiet, into play.
  board.columnCount = 11;
  // Not in use: nothing goes to column 10.
  for (const CandidateMove& m : Candidates(board, SearchVariant::kImprove, 0, 1))
    EXPECT_NE(m.toPile, kFreeColumn);
  board.useFreeColumn = true;
  // With one empty column at the root, each of the ten tableau tops may go into the free column.
  EXPECT_EQ(Candidates(board, SearchVariant::kImprove, 0, 1).size(), 10u);
  EXPECT_TRUE(Candidates(board, SearchVariant::kImprove, 0, 2).empty())
      << "an empty free column is left alone when the board has two empty columns";
  board.emptyTargets = true;
  // For the sequence search the free column takes cards only when freeColumnAllowed is set.
  EXPECT_TRUE(Candidates(board, SearchVariant::kSequence, 0, 0, false).empty());
  EXPECT_EQ(Candidates(board, SearchVariant::kSequence, 0, 0, true).size(), 10u);
}

}  // namespace
}  // namespace brovik

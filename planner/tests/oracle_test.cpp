// The production searches against the direct rendering in literal_search.cpp: the same result
// and the same steps with the same measures, on seeded random boards and on every board of the
// benchmark corpus.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "model/notation.h"
#include "planner/choice.h"
#include "planner/search.h"
#include "planner/tests/literal_search.h"
#include "planner/tests/random_boards.h"

namespace brovik {
namespace {

using literal::ExpectSameSteps;

// The direct search is slow under the sanitizers; they get a smaller share of the boards.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr int kRandomBoards = kSanitized ? 60 : 400;
constexpr int kCorpusDepth = kSanitized ? 1 : 2;

// Compares every search of one board up to the given depths.
void CompareSearches(Board& board, int improveDepth, int sequenceDepth) {
  const RunProfile runs = RunLengths(board.columns);
  const int empty = board.EmptyColumnCount(board.columns);
  for (int d = 0; d <= improveDepth; ++d) {
    SCOPED_TRACE("improve, depth " + std::to_string(d));
    literal::ExpectSameImprove(board, runs, empty, d);
  }
  for (const bool uncover : {true, false}) {
    for (const bool emptyTargets : {true, false}) {
      board.uncoverOnly = uncover;
      board.emptyTargets = emptyTargets;
      for (int d = 0; d <= sequenceDepth; ++d) {
        SCOPED_TRACE(std::string(uncover ? "uncover" : "suit") + ", depth " + std::to_string(d));
        literal::ExpectSameSequence(board, runs, d, d % 2 == 0);
      }
    }
  }
}

TEST(SearchOracle, RandomBoardsDecideAsTheDirectSearch) {
  std::mt19937 rng(31337);
  for (int round = 0; round < kRandomBoards; ++round) {
    Board board;
    testing::RandomBoard(rng, board);
    // Now and then a history whose last move the first step must not undo.
    if (round % 3 == 0) {
      std::vector<CandidateMove> moves;
      GenerateCandidates({board, SearchVariant::kSequence, 0, true}, board.columns, board.cells, {},
                         0, moves);
      if (!moves.empty()) {
        const CandidateMove& m = moves[rng() % moves.size()];
        board.history.push_back(
            MoveRecord(board.columns, board.cells, m.fromPile, m.fromIndex, m.toPile));
        ApplyMove(board.columns, board.cells, m.fromPile, m.fromIndex, m.toPile);
      }
    }
    SCOPED_TRACE(FormatBoard(LayoutOf(board)));
    const int depth = !kSanitized && round % 20 == 0 ? 3 : 2;
    CompareSearches(board, depth, depth);
  }
}

// Long runs complete suits inside the searches (the sequence search returns at once; a node of
// either search that gets a completed suit back stops enumerating), which the boards above never
// do; a history of a few moves, some through the cells, filters the first move.
TEST(SearchOracle, SuitCompletingBoardsDecideAsTheDirectSearch) {
  std::mt19937 rng(2718);
  int suitsCompleted = 0;
  for (int round = 0; round < kRandomBoards; ++round) {
    Board board;
    testing::RandomBoardWithLongRuns(rng, board);
    board.emptyTargets = true;
    for (int played = static_cast<int>(rng() % 4); played > 0; --played) {
      std::vector<CandidateMove> moves;
      GenerateCandidates({board, SearchVariant::kSequence, 0, true}, board.columns, board.cells, {},
                         0, moves);
      if (moves.empty()) break;
      const CandidateMove& m = moves[rng() % moves.size()];
      board.history.push_back(
          MoveRecord(board.columns, board.cells, m.fromPile, m.fromIndex, m.toPile));
      ApplyMove(board.columns, board.cells, m.fromPile, m.fromIndex, m.toPile);
      // The game shows a cell that gave its card away as open and empty.
      for (Card& cell : board.cells)
        if (cell.rank == kRankFaceDown && rng() % 2 == 0) cell = PlaceholderCard();
    }
    SCOPED_TRACE(FormatBoard(LayoutOf(board)));
    CompareSearches(board, 2, 2);
    for (const bool uncover : {true, false}) {
      std::vector<MoveData> found;
      board.uncoverOnly = uncover;
      if (literal::SearchSequence(board, board.columns, board.cells, found, 0, 2,
                                  RunLengths(board.columns), true) &&
          found.back().targetRunAfter == kFullSuitRun)
        ++suitsCompleted;
    }
  }
  EXPECT_GT(suitsCompleted, 0) << "the boards should complete suits now and then";
}

TEST(SearchOracle, ContinuesAGivenSequence) {
  std::mt19937 rng(99);
  for (int round = 0; round < kRandomBoards / 4; ++round) {
    Board board;
    testing::RandomBoard(rng, board);
    SCOPED_TRACE(FormatBoard(LayoutOf(board)));
    const RunProfile runs = RunLengths(board.columns);
    const int empty = board.EmptyColumnCount(board.columns);
    std::vector<MoveData> prefix;
    if (!literal::SearchImprove(board, board.columns, board.cells, prefix, 0, 0, runs, empty) ||
        prefix.empty())
      continue;
    Columns cols = board.columns;
    Cells cells = board.cells;
    ApplyMove(cols, cells, prefix[0].fromPile, prefix[0].fromIndex, prefix[0].toPile);
    std::vector<MoveData> fast = prefix, slow = prefix;
    ASSERT_EQ(SearchImprove(board, cols, cells, fast, 1, 2, runs, empty),
              literal::SearchImprove(board, cols, cells, slow, 1, 2, runs, empty));
    ExpectSameSteps(fast, slow);
  }
}

TEST(SearchOracle, CorpusBoardsDecideAsTheDirectSearch) {
  std::ifstream in("bench/planner_boards.txt");
  ASSERT_TRUE(in) << "run from the source tree";
  std::string line;
  int boards = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    BoardLayout layout;
    std::string error;
    ASSERT_TRUE(ParseBoard(line.substr(line.find(' ') + 1), layout, error)) << line;
    Board board;
    SetLayout(board, layout);
    board.useFreeCell = 1;
    board.useFreeColumn = 1;
    SCOPED_TRACE(line);
    CompareSearches(board, kCorpusDepth, kCorpusDepth);
    ++boards;
  }
  EXPECT_GE(boards, 40);
}

}  // namespace
}  // namespace brovik

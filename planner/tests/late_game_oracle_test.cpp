// The production searches against the direct rendering in literal_search.cpp at the deeper
// limits, on boards of a late single-suit game: every card face up or nearly, long runs, empty
// columns. There the best sequences uncover nothing, and the steps one level above the leaves
// are judged against bars that uncover no card, by the runs they leave.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/notation.h"
#include "planner/search.h"
#include "planner/tests/literal_search.h"

namespace brovik {
namespace {

// The direct search is slow under the sanitizers: there the boards are searched less deep.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kBoards = 6;
constexpr int kDeepest = 2;
#else
constexpr int kBoards = 20;
constexpr int kDeepest = 3;
#endif

// One suit (now and then two), runs of up to a full suit, a face-down card under a few
// columns, empty columns, and cells that are open, empty or hold a card.
void LateGameBoard(std::mt19937& rng, Board& board) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int suits = pick(4) == 0 ? 2 : 1;
  BoardLayout layout;
  layout.columnCount = pick(2) == 0 ? kColumnSlots : kTableauColumns;
  for (int c = 0; c < layout.columnCount; ++c) {
    CardSet& column = layout.columns[c];
    if (pick(5) == 0) continue;
    if (pick(6) == 0) column.Add(FaceDownCard());
    int rank = kRankAce + pick(13);
    int suit = kSuitSpades + pick(suits);
    for (int n = 1 + pick(10); n > 0; --n) {
      column.Add(FaceUpCard(rank, suit));
      if (pick(4) == 0 || rank == kRankAce) {
        rank = kRankAce + pick(13);
        suit = kSuitSpades + pick(suits);
      } else {
        rank -= 1;
      }
    }
  }
  for (Card& cell : layout.cells) {
    const int kind = pick(3);
    cell = kind == 0   ? Card{}
           : kind == 1 ? PlaceholderCard()
                       : FaceUpCard(kRankAce + pick(13), kSuitSpades + pick(suits));
  }
  SetLayout(board, layout);
  board.useFreeCell = 1;
  board.useFreeColumn = pick(2);
}

TEST(SearchOracle, LateGameBoardsDecideAsTheDirectSearchDeep) {
  std::mt19937 rng(4242);
  int found = 0;
  for (int round = 0; round < kBoards; ++round) {
    Board board;
    LateGameBoard(rng, board);
    SCOPED_TRACE(FormatBoard(LayoutOf(board)));
    const RunProfile runs = RunLengths(board.columns);
    const int empty = board.EmptyColumnCount(board.columns);
    found += literal::ExpectSameImprove(board, runs, empty, kDeepest) ? 1 : 0;
    board.emptyTargets = true;
    board.uncoverOnly = true;
    literal::ExpectSameSequence(board, runs, kDeepest, true);
  }
  EXPECT_GT(found, kBoards / 4) << "the improving search should succeed on many of the boards";
}

}  // namespace
}  // namespace brovik

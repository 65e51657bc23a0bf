#include "planner/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "model/tests/board_fixtures.h"
#include "planner/choice.h"
#include "planner/tests/random_boards.h"

namespace brovik {
namespace {

using testing::Load;

struct Found {
  bool ok = false;
  std::vector<MoveData> steps;
};

Found Improve(const Board& board, int maxDepth) {
  Found f;
  f.ok = SearchImprove(board, board.columns, board.cells, f.steps, 0, maxDepth,
                       RunLengths(board.columns), board.EmptyColumnCount(board.columns));
  return f;
}

Found Sequence(Board& board, int maxDepth, bool uncover, bool freeColumn = false) {
  Found f;
  board.emptyTargets = true;
  board.uncoverOnly = uncover;
  f.ok = SearchSequence(board, board.columns, board.cells, f.steps, 0, maxDepth,
                        RunLengths(board.columns), freeColumn);
  return f;
}

using Path = std::vector<std::array<int, 3>>;

Path PathOf(const Found& f) {
  Path p;
  for (const MoveData& m : f.steps) p.push_back({m.fromPile, m.fromIndex, m.toPile});
  return p;
}

TEST(SearchImprove, SingleMoveNeverFillsAnEmptyColumn) {
  Board board;
  // Every column can move its card into the empty column 9; only 8h 7h onto the 9h keeps the
  // empty column.
  Load(board, "#9h/#8h7h/#Kc/#Kd/#Ks/#5c/#5d/#5s/#Ac/-/- 10 -,- -,-,-,-,-");
  const Found f = Improve(board, 0);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(PathOf(f), (Path{{1, 1, 0}}));
  const MoveData& last = f.steps.back();
  EXPECT_EQ(last.emptyAfter, 1);
  EXPECT_EQ(last.uncovers, 1);
  EXPECT_EQ(last.runsAfter, (RunProfile{3, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(last.boardBefore, board.columns);
}

TEST(SearchImprove, GainingAnEmptyColumnNeedsNoBetterRuns) {
  Board board;
  // 8s onto the 9d, then the 9h onto the Ts: column 1 empties, the runs are no better.
  Load(board, "#Ts/9h8s/Kc9d/#Kc/#Kd/#Ks/#5c/#5d/#5s/#Ac/- 10 -,- -,-,-,-,-");
  EXPECT_FALSE(Improve(board, 0).ok);
  const Found f = Improve(board, 1);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(PathOf(f), (Path{{1, 1, 2}, {1, 0, 0}}));
  EXPECT_EQ(f.steps.back().emptyAfter, 1);
  EXPECT_FALSE(RunsBetter(RunLengths(board.columns), f.steps.back().runsAfter, false));
}

TEST(SearchImprove, FillsAnEmptyFreeColumnOncePerSequence) {
  // Column 0 shows 20 face-up cards, so the lone 8c cannot join its 9h there. The only gain is
  // the 9h into the empty free column and the 8c onto it, and that second step lands on a free
  // column the sequence filled from empty.
  const std::string full = "#AcAcAcAcAcAcAcAcAcAcAcAcAcAcAcAcAcAcAc9h";
  Board board;
  Load(board, full + "/8c/#Kc/#Kd/#Ks/#5c/#5d/#5s/#Ac/#Ad/- 11 -,- -,-,-,-,-");
  board.useFreeColumn = 1;
  EXPECT_FALSE(Improve(board, 1).ok);
  // The same line onto a free column that already held a card is fine.
  Load(board, full + "/8c/#Kc/#Kd/#Ks/#5c/#5d/#5s/#Ac/#Ad/Ts 11 -,- -,-,-,-,-");
  const Found f = Improve(board, 1);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(PathOf(f), (Path{{0, 20, 10}, {1, 0, 10}}));
}

TEST(SearchImprove, NoCandidateLeavesTheSequenceEmpty) {
  Board board;
  Load(board, "#Kc/#Kd/#Ks/#Kh/#5c/#5d/#5s/#5h/#Ac/#Ad/- 10 -,- -,-,-,-,-");
  for (int d = 0; d <= 2; ++d) {
    EXPECT_FALSE(Improve(board, d).ok);
    const Found f = Sequence(board, d, true);
    EXPECT_FALSE(f.ok);
    EXPECT_TRUE(f.steps.empty());
  }
}

// Hearts King to 3 wait in column 1 for the 2h Ah buried under the 5c of column 5; the spades
// King to 2 in column 8 get their Ace from column 9 in one move.
constexpr const char* kTwoSuits =
    "#6d/#KhQhJhTh9h8h7h6h5h4h3h/#Kc/#Kd/#Jc/#2hAh5c/#Jd/#8c/#KsQsJsTs9s8s7s6s5s4s3s2s/#As/- "
    "10 -,- -,-,-,-,-";

TEST(SearchSequence, SuitModeSucceedsOnlyWithOneMoveThatCompletesASuit) {
  Board board;
  Load(board, kTwoSuits);
  for (int d = 0; d <= 3; ++d) {
    const Found f = Sequence(board, d, false);
    ASSERT_TRUE(f.ok) << "depth " << d;
    EXPECT_EQ(PathOf(f), (Path{{9, 1, 8}})) << "depth " << d;
    EXPECT_EQ(f.steps[0].targetRunAfter, 13);
  }
  // Without the Ace of spades only the two-move hearts line remains, which suit mode refuses.
  board.columns[9].Truncate(1);
  for (int d = 0; d <= 2; ++d) EXPECT_FALSE(Sequence(board, d, false).ok) << "depth " << d;
}

TEST(SearchSequence, UncoverModeStopsAtACompletedSuit) {
  Board board;
  Load(board, kTwoSuits);
  // 5c onto 6d first, then 2h Ah complete the hearts: returned as soon as that is found.
  const Found f = Sequence(board, 2, true);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(PathOf(f), (Path{{5, 3, 0}, {5, 1, 1}}));
  // A first move that completes a suit is returned alone, whatever the depth.
  Load(board, "#3c/#Kc/#KhQhJhTh9h8h7h6h5h4h3h2h/#Ah/#Jc/#Kd/#Jd/#8c/#5s/#5h/- 10 -,- -,-,-,-,-");
  for (int d = 0; d <= 2; ++d) EXPECT_EQ(PathOf(Sequence(board, d, true)), (Path{{3, 1, 2}}));
}

TEST(SearchSequence, UncoverModeNeedsACardTurnedUp) {
  Board board;
  // Plenty of moves (Td onto Jc, 9s onto Td, 8s onto a 9, runs into the emptied column), but
  // no face-down card anywhere.
  Load(board, "9h/Ks8s/Jc/Td/9c/Kc/Kd/5s/5h/3c/- 10 -,- -,-,-,-,-");
  for (int d = 0; d <= 2; ++d) EXPECT_FALSE(Sequence(board, d, true).ok) << "depth " << d;
  // With a face-down card under the 8s, moving it uncovers that card.
  Load(board, "9h/#8s/Jc/Td/9c/Kc/Kd/5s/5h/3c/- 10 -,- -,-,-,-,-");
  for (int d = 0; d <= 2; ++d) {
    const Found f = Sequence(board, d, true);
    ASSERT_TRUE(f.ok) << "depth " << d;
    EXPECT_EQ(static_cast<int>(f.steps.size()), d + 1);
    EXPECT_EQ(f.steps.back().uncovers, 1);
    EXPECT_TRUE(std::any_of(f.steps.begin(), f.steps.end(),
                            [](const MoveData& m) { return m.fromPile == 1 && m.fromIndex == 1; }));
  }
}

// Every sequence a search returns replays from the board it was given, each step from the
// board its snapshot shows, and passes the acceptance test of its variant.
void CheckReplay(const Board& board, const Found& f, int maxDepth, const char* what) {
  SCOPED_TRACE(what);
  if (!f.ok) {
    EXPECT_TRUE(f.steps.empty());
    return;
  }
  ASSERT_FALSE(f.steps.empty());
  ASSERT_LE(static_cast<int>(f.steps.size()), maxDepth + 1);
  Columns cols = board.columns;
  Cells cells = board.cells;
  for (const MoveData& step : f.steps) {
    ASSERT_EQ(step.boardBefore, cols);
    ASSERT_EQ(step.cellsBefore, cells);
    ApplyMove(cols, cells, step.fromPile, step.fromIndex, step.toPile);
  }
  const MoveData& last = f.steps.back();
  if (static_cast<int>(f.steps.size()) == maxDepth + 1) {
    EXPECT_EQ(last.emptyAfter, board.EmptyColumnCount(cols));
    EXPECT_EQ(last.runsAfter, RunLengths(cols));
    EXPECT_EQ(last.minBlocks, MinBlocks(cols, board.columns, board.columnCount));
  } else {
    EXPECT_EQ(last.targetRunAfter, 13) << "only a completed suit ends a sequence early";
  }
}

bool SameCards(const Columns& a, const Cells& ca, const Columns& b, const Cells& cb) {
  std::map<std::pair<int, int>, int> count;
  auto add = [&](const Columns& cols, const Cells& cells, int sign) {
    for (const CardSet& col : cols)
      for (const Card& c : col) count[{c.rank, c.suit}] += sign;
    for (const Card& c : cells)
      if (IsFaceRank(c.rank)) count[{c.rank, c.suit}] += sign;
  };
  add(a, ca, 1);
  add(b, cb, -1);
  return std::all_of(count.begin(), count.end(), [](const auto& kv) { return kv.second == 0; });
}

TEST(Search, RandomBoardsKeepTheirCardsAndReplay) {
  std::mt19937 rng(424242);
  for (int round = 0; round < 300; ++round) {
    Board board;
    testing::RandomBoard(rng, board);
    SCOPED_TRACE(FormatBoard(LayoutOf(board)));
    // No candidate loses or duplicates a card.
    for (SearchVariant variant : {SearchVariant::kImprove, SearchVariant::kSequence}) {
      board.emptyTargets = true;
      std::vector<CandidateMove> moves;
      GenerateCandidates({board, variant, board.EmptyColumnCount(board.columns), true},
                         board.columns, board.cells, {}, 1, moves);
      for (const CandidateMove& m : moves) {
        Columns cols = board.columns;
        Cells cells = board.cells;
        ApplyMove(cols, cells, m.fromPile, m.fromIndex, m.toPile);
        ASSERT_TRUE(SameCards(board.columns, board.cells, cols, cells))
            << m.fromPile << " " << m.fromIndex << " " << m.toPile;
      }
    }
    const RunProfile runs = RunLengths(board.columns);
    const int empty = board.EmptyColumnCount(board.columns);
    for (int d = 0; d <= 2; ++d) {
      Found f = Improve(board, d);
      CheckReplay(board, f, d, "improve");
      if (f.ok && static_cast<int>(f.steps.size()) == d + 1) {
        const MoveData& last = f.steps.back();
        EXPECT_TRUE(last.emptyAfter > empty || last.targetRunAfter == 13 ||
                    (last.emptyAfter == empty &&
                     (last.uncovers || RunsBetter(runs, last.runsAfter, false))));
      }
      f = Sequence(board, d, true, d % 2 == 0);
      CheckReplay(board, f, d, "uncover");
      if (f.ok) {
        EXPECT_TRUE(f.steps.back().uncovers || f.steps.back().targetRunAfter == 13);
      }
      f = Sequence(board, d, false, true);
      CheckReplay(board, f, d, "suit");
      if (f.ok) {
        ASSERT_EQ(f.steps.size(), 1u);
        EXPECT_EQ(f.steps[0].targetRunAfter, 13);
      }
    }
  }
}

}  // namespace
}  // namespace brovik

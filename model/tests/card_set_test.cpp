/*
 * Checks card equality and SetRank's colours, then the column measures: top run length, hidden
 * cards, blocks, run bottom, where runs start, adding and truncating, and the comparison that lets
 * the left set's face-down top match anything.
 */
#include "model/card_set.h"

#include <gtest/gtest.h>

#include "model/tests/board_fixtures.h"

namespace brovik {
namespace {

using testing::CardOf;
using testing::Col;

TEST(Card, EqualityIgnoresPositionButNotColour) {
  Card a = CardOf("7h");
  Card b = a;
  b.x = 40;
  b.y = 300;
  EXPECT_EQ(a, b);
  // Colour is part of equality, so this single change makes the cards differ.
  b.colour = 0x0000FF;
  EXPECT_FALSE(a == b);
}

TEST(Card, SetRankGivesFacelessRanksTheirColour) {
  Card c;
  c.colour = 0x123456;
  c.SetRank(kRankFaceDown);
  EXPECT_EQ(c.colour, kFaceDownColour);
  c.SetRank(kRankClosed);
  EXPECT_EQ(c.colour, kClosedColour);
  c.SetRank(9);
  // The colour is left over from the SetRank(kRankClosed) call just before.
  EXPECT_EQ(c.colour, kClosedColour) << "a face rank leaves the colour to the recogniser";
  EXPECT_EQ(c.rank, 9);
}

// The expected measures of one column. A null runBottom skips the RunBottom check.
struct ColumnCase {
  const char* column;
  int topRun;
  int hidden;
  int blocks;
  const char* runBottom;
};

TEST(CardSet, MeasuresOfColumns) {
  // Take "##9s8s5h4h3h" as an example. The top run is 5h4h3h (3), and the two face-down cards are
  // hidden. The blocks are the two hidden cards, 9s8s and 5h4h3h, four in all. The run bottom is
  // the deepest card of the top run, 5h.
  const ColumnCase cases[] = {
      {"-", 0, 0, 0, nullptr},
      {"#*", 0, 2, 2, "*"},
      {"##*9d", 1, 3, 4, "9d"},
      {"9c7c6c5h", 1, 0, 3, "5h"},
      {"KsQsJsTs9s8s7s6s5s4s3s2sAs", 13, 0, 1, "Ks"},
      {"##9s8s5h4h3h", 3, 2, 4, "5h"},
      {"###7d6d5d", 3, 3, 4, "7d"},
      {"8h7h6h9h8h", 2, 0, 2, "9h"},  // same suit but not descending breaks the run
      {"5s#", 0, 0, 0, "#"},          // a face-down card on top ends everything
      {"##+", 1, 2, 3, "+"},          // a placeholder is a run of its own
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.column);
    const CardSet set = Col(c.column);
    EXPECT_EQ(set.TopRunLength(), c.topRun);
    EXPECT_EQ(set.CountHidden(), c.hidden);
    EXPECT_EQ(set.CountBlocks(), c.blocks);
    if (c.runBottom) {
      EXPECT_EQ(set.RunBottom(), CardOf(c.runBottom));
    }
  }
}

TEST(CardSet, IsRunFrom) {
  const CardSet run = Col("#9s8s7s");
  // Index 3 is the top card alone, and index 1 is the whole 9s8s7s.
  EXPECT_TRUE(run.IsRunFrom(3));
  EXPECT_TRUE(run.IsRunFrom(1));
  EXPECT_FALSE(run.IsRunFrom(0)) << "a face-down card starts no run";
  EXPECT_FALSE(run.IsRunFrom(4));
  EXPECT_FALSE(run.IsRunFrom(-1));
  EXPECT_FALSE(Col("-").IsRunFrom(0));
  // A closed card at index 1 still starts a run by itself.
  EXPECT_TRUE(Col("9s*").IsRunFrom(1)) << "only rank 0 is excluded";
  EXPECT_FALSE(Col("9s7s").IsRunFrom(0));
  EXPECT_FALSE(Col("9s8h").IsRunFrom(0));
  EXPECT_FALSE(Col("##").IsRunFrom(1)) << "even where the cards above would form a run";
}

TEST(CardSet, AddTruncateAndEquality) {
  CardSet set = Col("#9s");
  EXPECT_EQ(set.Add(CardOf("8s")), 2);
  EXPECT_EQ(set, Col("#9s8s"));
  set.Truncate(1);
  EXPECT_EQ(set, Col("#"));
  // A length above the count leaves the set as it is.
  set.Truncate(5);
  EXPECT_EQ(set.GetCount(), 1);
  EXPECT_FALSE(Col("#9s") == Col("#9h"));
  EXPECT_FALSE(Col("#9s") == Col("#9s8s"));
}

TEST(CardSet, EqualsIgnoringBlankTopSkipsOnlyTheLeftFaceDownTop) {
  // The ignored top belongs to the left set only, as the reversed case below shows. The counts
  // must still be equal.
  EXPECT_TRUE(Col("5d#").EqualsIgnoringBlankTop(Col("5d7c")));
  EXPECT_FALSE(Col("5d7c").EqualsIgnoringBlankTop(Col("5d#")));
  EXPECT_FALSE(Col("5d#").EqualsIgnoringBlankTop(Col("5h7c")));
  EXPECT_FALSE(Col("5d#").EqualsIgnoringBlankTop(Col("5d7c6c")));
  EXPECT_TRUE(Col("-").EqualsIgnoringBlankTop(Col("-")));
}

}  // namespace
}  // namespace brovik

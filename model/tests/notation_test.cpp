/*
 * Checks the board notation. The tests cover parsing each card kind, exact round trips of random
 * layouts, and errors that give a one-based position. They also cover the limits on how many cards
 * a board may hold, survival of random bytes, and the mark for unprintable cards. A board is
 * eleven columns joined by '/', then a space and the column count, then two cells joined by ',',
 * then five stock slots joined by ','.
 */
#include "model/notation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "model/tests/board_fixtures.h"

namespace brovik {
namespace {

TEST(Notation, ParsesEveryKindOfCard) {
  // Ranks sit one above the face value: 2d is rank 3, the ten is 11 and the Queen is 13. In the
  // stock, a "-" slot gives rank 0.
  BoardLayout layout = testing::Layout("#*+KsTd/-/Ah/-/-/-/-/-/-/-/9c8c 11 +,Qh *,-,+,2d,*");
  EXPECT_EQ(layout.columnCount, 11);
  const CardSet& c0 = layout.columns[0];
  ASSERT_EQ(c0.GetCount(), 5);
  EXPECT_EQ(c0[0].rank, kRankFaceDown);
  EXPECT_EQ(c0[0].colour, kFaceDownColour);
  EXPECT_EQ(c0[1].rank, kRankClosed);
  EXPECT_EQ(c0[2].rank, kRankPlaceholder);
  EXPECT_EQ(c0[3].rank, kRankKing);
  EXPECT_EQ(c0[3].suit, kSuitSpades);
  EXPECT_EQ(c0[4].rank, 11);  // the ten
  EXPECT_EQ(c0[4].suit, kSuitDiamonds);
  EXPECT_TRUE(layout.columns[1].Empty());
  EXPECT_EQ(layout.columns[2][0], FaceUpCard(kRankAce, kSuitHearts));
  EXPECT_EQ(layout.columns[10].GetCount(), 2);
  EXPECT_EQ(layout.cells[0].rank, kRankPlaceholder);
  EXPECT_EQ(layout.cells[1], FaceUpCard(13, kSuitHearts));
  EXPECT_EQ(layout.stockSlots[0].rank, kRankClosed);
  EXPECT_EQ(layout.stockSlots[1].rank, 0);
  EXPECT_EQ(layout.stockSlots[3], FaceUpCard(3, kSuitDiamonds));
}

TEST(Notation, RandomLayoutsRoundTripExactly) {
  // The fixed seed makes every run build the same layouts.
  std::mt19937 rng(20261213);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto randomCard = [&](bool column) {
    switch (pick(6)) {
      case 0:
        // A blank in a column is a face-down card. In a cell or stock slot it is a default Card.
        return column ? FaceDownCard() : Card{};
      case 1:
        return ClosedCard();
      case 2:
        return PlaceholderCard();
      default:
        return FaceUpCard(kRankAce + pick(13), kSuitDiamonds + pick(4));
    }
  };
  for (int round = 0; round < 200; ++round) {
    BoardLayout layout;
    layout.columnCount = pick(2) ? 10 : 11;
    // Within what a game holds: the stock and the cells first, the columns from what is left.
    int left = kCardsInGame;
    for (Card& slot : layout.stockSlots) {
      slot = randomCard(false);
      // Closed and placeholder slots are counted as well, as in the {58} case of the card-count
      // test.
      if (slot.rank != kRankFaceDown) left -= kCardsPerStockSlot;
    }
    for (Card& cell : layout.cells) {
      cell = randomCard(false);
      if (IsFaceRank(cell.rank)) --left;
    }
    for (CardSet& column : layout.columns)
      for (int n = pick(3) == 0 ? 0 : std::min(pick(20), left); n > 0; --n, --left)
        column.Add(randomCard(true));
    const std::string text = FormatBoard(layout);
    BoardLayout back;
    std::string error;
    ASSERT_TRUE(ParseBoard(text, back, error)) << text << ": " << error;
    // The test checks both ways: the parsed layout equals the original, and formatting it again
    // gives the same text.
    EXPECT_EQ(back, layout) << text;
    EXPECT_EQ(FormatBoard(back), text);
  }
}

struct BadText {
  const char* text;
  const char* message;
};

TEST(Notation, RejectsMalformedTextNamingThePosition) {
  // Positions are one-based. For example, with ten columns, "#5h" plus nine "/-" fills 21
  // characters, so position 22 is the space found where a '/' belongs.
  const BadText cases[] = {
      {"", "position 1: expected a card of column 0"},
      {"#5x/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-", "position 3: expected a suit letter"},
      {"#5h/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-", "position 22: expected '/' between columns"},
      {"#5h/-/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-", "position 24: expected a space"},
      {"#5h//-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-", "position 5: expected a card of column 1"},
      {"#5h/-/-/-/-/-/-/-/-/-/- 12 -,- -,-,-,-,-", "position 25: expected the column count"},
      {"#5h/-/-/-/-/-/-/-/-/-/- 10 -,x -,-,-,-,-", "position 30: expected a free cell"},
      {"#5h/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-", "position 39: expected ',' between stock"},
      {"#5h/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,- ", "position 41: expected end of the board"},
      {"#5h/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,K", "position 41: expected a suit letter"},
      {"#-5h/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-", "position 2: expected a card of column 0"},
  };
  for (const BadText& c : cases) {
    BoardLayout layout;
    std::string error;
    EXPECT_FALSE(ParseBoard(c.text, layout, error)) << c.text;
    // rfind at 0 checks that the error begins with the expected message, which may go on with more
    // detail.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << "\n  got: " << error;
  }
}

// A board whose columns hold `counts` face-down cards, with the given cells and stock.
std::string BoardText(const std::vector<int>& counts, std::string_view cells,
                      std::string_view stock) {
  // Columns past the end of `counts` are written empty, and the count is always 10.
  std::string text;
  for (int c = 0; c < kColumnSlots; ++c) {
    if (c > 0) text += '/';
    const int n = c < static_cast<int>(counts.size()) ? counts[static_cast<std::size_t>(c)] : 0;
    text += n == 0 ? std::string("-") : std::string(static_cast<std::size_t>(n), '#');
  }
  return text + " 10 " + std::string(cells) + " " + std::string(stock);
}

struct CardCountCase {
  std::vector<int> columns;
  const char* cells;
  const char* stock;
  const char* error;  // the start of the message, or nullptr when the board is accepted
};

TEST(Notation, RefusesBoardsWithMoreCardsThanAGameHas) {
  static_assert(kCardsInGame == 107);
  // Worked positions: nine columns of 11 cards and their slashes take 108 characters, so the 9th
  // '#' of column 9 is at 117. In the {106} case, 106 cards, ten "/-" and " 10 " reach 130, and
  // "Kh,Qs" starts at 131, so Qs at 134 is card 108. In the {58} case, each non-blank stock slot
  // adds ten, and the fifth slot at 96 makes 108.
  const CardCountCase cases[] = {
      {{107}, "-,-", "-,-,-,-,-", nullptr},
      {{108}, "-,-", "-,-,-,-,-", "position 108: column 0 holds more than the 107 cards"},
      {{11, 11, 11, 11, 11, 11, 11, 11, 11, 8}, "-,-", "-,-,-,-,-", nullptr},
      {{11, 11, 11, 11, 11, 11, 11, 11, 11, 9},
       "-,-",
       "-,-,-,-,-",
       "position 117: the board holds more than the 107 cards"},  // the 9th card of column 9
      {{105}, "Kh,Qs", "-,-,-,-,-", nullptr},
      {{106}, "Kh,Qs", "-,-,-,-,-", "position 134: the board holds more"},
      {{106}, "+,*", "-,-,-,-,-", nullptr},  // an open cell and a closed one hold no card
      {{57}, "-,-", "*,*,*,*,*", nullptr},   // each slot stands for its deal of ten
      {{58}, "-,-", "*,+,Kh,*,*", "position 96: the board with its stock holds more"},
  };
  for (const CardCountCase& c : cases) {
    const std::string text = BoardText(c.columns, c.cells, c.stock);
    BoardLayout layout;
    std::string error;
    const bool parsed = ParseBoard(text, layout, error);
    if (!c.error) {
      EXPECT_TRUE(parsed) << text << ": " << error;
      continue;
    }
    EXPECT_FALSE(parsed) << text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << text << "\n  got: " << error;
  }
}

TEST(Notation, RefusesALongColumnAtTheFirstCardTooMany) {
  // The error comes at the first card past the limit rather than after reading the whole column.
  // Exactly kCardsInGame cards still parse.
  const std::string column(1'000'000, '#');
  CardSet set;
  std::string error;
  EXPECT_FALSE(ParseColumn(column, set, error));
  EXPECT_EQ(error.rfind("position 108: column 0 holds more", 0), 0u) << error;
  EXPECT_TRUE(ParseColumn(column.substr(0, kCardsInGame), set, error)) << error;
}

TEST(Notation, ArbitraryBytesNeverCrashTheParser) {
  std::mt19937 rng(7);
  const std::string valid = "#5h4h/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-";
  // Each round overwrites three bytes at random and, one time in four, cuts the text short.
  // Accepted text must format back to itself, and rejected text must give a position.
  for (int round = 0; round < 2000; ++round) {
    std::string text = valid;
    for (int k = 0; k < 3; ++k) {
      const std::size_t at = rng() % text.size();
      text[at] = static_cast<char>(rng() % 256);
    }
    if (rng() % 4 == 0) text.resize(rng() % text.size());
    BoardLayout layout;
    std::string error;
    if (ParseBoard(text, layout, error)) {
      EXPECT_EQ(FormatBoard(layout), text);
    } else {
      EXPECT_EQ(error.rfind("position ", 0), 0u) << error;
    }
  }
}

TEST(Notation, UnprintableCardsAreMarked) {
  BoardLayout layout;
  // The card's values have no notation, so it prints as '?', which the parser then refuses.
  layout.columns[0].Add(Card{0, 55, 1, 0, 0});
  const std::string text = FormatBoard(layout);
  EXPECT_EQ(text.substr(0, 2), "?/");
  std::string error;
  EXPECT_FALSE(ParseBoard(text, layout, error));
}

}  // namespace
}  // namespace brovik

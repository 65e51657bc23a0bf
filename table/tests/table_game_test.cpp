/*
 * Tests TableGame's rules: dealing by seed, preset and suit count, move legality, opening closed
 * tops, bonus presses that grant cells and a free column, and dealing from stock slots. Most tests
 * build a table from its text form with ParseGame, call TableGame methods, then compare the column
 * text or the whole GameState. The move test passes each case through both CanMove and Move on a
 * fresh copy, so the check and the action must agree and a refused move must leave the table
 * unchanged.
 */
#include "table/table_game.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "table/game_text.h"

namespace brovik::table {
namespace {

// A parse failure is recorded as a test failure carrying the parser's error, and a default
// GameState is returned so the test goes on instead of throwing from value().
GameState Parse(const std::string& text) {
  std::string error;
  auto g = ParseGame(text, error);
  EXPECT_TRUE(g.has_value()) << error;
  return g.value_or(GameState{});
}

// Joins the card tokens of column c with single spaces, bottom card first; an empty column gives
// "". Closed cards keep the leading "-" of the text form, as in "-Kd".
std::string Column(const TableGame& game, int c) {
  std::string s;
  for (const auto& card : game.State().columns[c]) s += (s.empty() ? "" : " ") + CardToken(card);
  return s;
}

// With bonus true, counts bonus cards in columns plus one for each slot whose bonus flag is set.
// With false, counts non-bonus column cards plus every card held in slots.
int CountCards(const GameState& g, bool bonus) {
  int n = 0;
  for (const auto& col : g.columns)
    for (const auto& c : col) n += c.bonus == bonus;
  for (const auto& s : g.slots) {
    if (bonus)
      n += s.bonus;
    else
      n += static_cast<int>(s.cards.size());
  }
  return n;
}

TEST(TableDeal, LaysOutTwoDecksFaceDownWithStockOfFiveDeals) {
  // Two decks give 8 copies of each rank, spread over the suits in play: 1 suit gives 8 copies, 2
  // suits give 4, 4 suits give 2. The (rank, suit) map must therefore hold 13 * suits keys.
  for (const int suits : {1, 2, 4}) {
    const GameState g = TableGame::Deal(7, Preset::kClassic, suits).State();
    EXPECT_EQ(CountCards(g, false), kDeckCardCount);
    EXPECT_EQ(CountCards(g, true), 0);
    std::map<std::pair<int, Suit>, int> copies;
    for (int c = 0; c < kColumnCount; ++c) {
      ASSERT_EQ(static_cast<int>(g.columns[c].size()), kDealtPerColumn[c]);
      for (const auto& card : g.columns[c]) {
        EXPECT_FALSE(card.faceUp);
        ++copies[{card.rank, card.suit}];
      }
    }
    for (const auto& slot : g.slots) {
      // Ten cards per slot, and a slot deal puts one card on each of the ten columns. Classic
      // slots start closed.
      EXPECT_EQ(slot.cards.size(), 10u);
      EXPECT_FALSE(slot.open);
      for (const auto& card : slot.cards) ++copies[{card.rank, card.suit}];
    }
    // Every rank of every suit in play appears 8 / suits times.
    EXPECT_EQ(static_cast<int>(copies.size()), 13 * suits);
    for (const auto& [key, n] : copies) EXPECT_EQ(n, 8 / suits) << RankChar(key.first);
  }
}

TEST(TableDeal, RainyAddsThreeBonusCardsAndOpenSlots) {
  // Twenty seeds are swept so that a single favourable shuffle cannot pass the count checks.
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    const GameState g = TableGame::Deal(seed, Preset::kRainy, 4).State();
    EXPECT_EQ(CountCards(g, false), kDeckCardCount);
    EXPECT_EQ(CountCards(g, true), kBonusCount);
    for (const auto& slot : g.slots) EXPECT_TRUE(slot.open);
  }
}

TEST(TableDeal, SameSeedSameDealAndSeedsDiffer) {
  EXPECT_EQ(TableGame::Deal(42, Preset::kRainy, 4).State(),
            TableGame::Deal(42, Preset::kRainy, 4).State());
  EXPECT_NE(TableGame::Deal(42, Preset::kRainy, 4).State(),
            TableGame::Deal(43, Preset::kRainy, 4).State());
}

// Pinned deals: these change only when the shuffle or the layout of a deal changes, which
// would change every seed users and tests rely on.
TEST(TableDeal, GoldenSeeds) {
  struct Golden {
    std::uint64_t seed;
    Preset preset;
    const char* column0;
    const char* slot4;
    std::uint64_t wholeDeal;  // FNV-1a of the deal's text form
  };
  const Golden golden[] = {
#include "table/tests/golden_deals.inc"
  };
  for (const auto& g : golden) {
    const GameState s = TableGame::Deal(g.seed, g.preset, 4).State();
    std::string slot4;
    for (const auto& c : s.slots[4].cards) slot4 += (slot4.empty() ? "" : " ") + CardToken(c);
    if (s.slots[4].bonus) slot4 = "bonus " + slot4;
    EXPECT_EQ(Column(TableGame(s), 0), g.column0) << "seed " << g.seed;
    EXPECT_EQ(slot4, g.slot4) << "seed " << g.seed;
    // These are the 64-bit FNV-1a offset basis and prime, applied to each byte of FormatGame. On a
    // mismatch the full text form is printed next to the seed.
    std::uint64_t hash = 1469598103934665603ULL;
    for (const unsigned char ch : FormatGame(s)) hash = (hash ^ ch) * 1099511628211ULL;
    EXPECT_EQ(hash, g.wholeDeal) << "seed " << g.seed << "\n" << FormatGame(s);
  }
}

// A small table for the move rules: bonuses 3 grants both cells and column 10.
constexpr char kMoveFixture[] = R"(
bonuses 3
column 0: -Kd 9h 8h 7h
column 1: 8c 7d 6d
column 2:
column 3: 4s -5h
column 4: Tc
column 5: **
column 6: 9s 8s
column 7: 2c
column 8: 6s
column 9: 9d
cell A: Qh
)";

TEST(TableMoves, LegalAndIllegal) {
  struct Case {
    int from, index, to;
    bool legal;
    const char* why;
  };
  // index counts from the bottom of the source pile. For example, {0, 1, 4} lifts 9h 8h 7h off -Kd
  // and places them on Tc.
  const Case cases[] = {
      {0, 1, 4, true, "same-suit run onto one higher of another suit"},
      {1, 0, 9, false, "8c 7d 6d is not one suit"},
      {1, 1, 8, false, "8 onto 6"},
      {1, 1, 2, true, "run 7d 6d onto an empty column"},
      {6, 1, 3, false, "onto a closed card"},
      {3, 1, 2, false, "a closed card is not moved"},
      {0, 0, 2, false, "a face-down card is not moved"},
      {7, 0, 5, false, "onto a bonus card"},
      {5, 0, 2, false, "a bonus card is pressed, not moved"},
      {8, 0, kCellB, true, "one card into an empty granted cell"},
      {6, 0, kCellB, false, "a run does not fit a cell"},
      {8, 0, kCellA, false, "into an occupied cell"},
      {kCellA, 0, 2, true, "from a cell onto an empty column"},
      {7, 0, kFreeColumn, true, "into the granted free column"},
      {0, 3, 0, false, "onto itself"},
      {0, 4, 2, false, "index past the top"},
      {9, 0, 6, false, "9 onto 8 (downwards)"},
      {8, 0, 1, false, "6 onto a 6"},
  };
  const TableGame game(Parse(kMoveFixture));
  for (const auto& c : cases) {
    EXPECT_EQ(game.CanMove(c.from, c.index, c.to), c.legal) << c.why;
    // Each case works on its own copy, so a legal Move never changes the fixture seen by later
    // cases.
    TableGame copy = game;
    EXPECT_EQ(copy.Move(c.from, c.index, c.to), c.legal) << c.why;
    if (!c.legal) {
      EXPECT_EQ(copy.State(), game.State()) << "refused move changed the table";
    }
  }
}

TEST(TableMoves, PilesNotGrantedRefuseCards) {
  GameState g = Parse(kMoveFixture);
  // With cell A emptied and nothing granted, no extra pile accepts a card. bonusesGranted 2 opens
  // both cells but not the free column, which needs 3.
  g.cells[0].reset();
  g.bonusesGranted = 0;
  const TableGame game(g);
  EXPECT_FALSE(game.CanMove(7, 0, kFreeColumn));
  EXPECT_FALSE(game.CanMove(7, 0, kCellA));
  g.bonusesGranted = 2;  // both cells, not the column
  EXPECT_TRUE(TableGame(g).CanMove(7, 0, kCellB));
  EXPECT_FALSE(TableGame(g).CanMove(7, 0, kFreeColumn));
}

TEST(TableMoves, MoveCarriesTheRunAndUndoTakesItBack) {
  TableGame game(Parse(kMoveFixture));
  // The move leaves -Kd closed and OpenTop turns it up. Undo takes back the open first, then the
  // move, and a third Undo fails because nothing is left to undo.
  ASSERT_TRUE(game.Move(0, 1, 4));
  EXPECT_EQ(Column(game, 0), "-Kd");
  EXPECT_EQ(Column(game, 4), "Tc 9h 8h 7h");
  EXPECT_EQ(game.State().moves, 1);
  ASSERT_TRUE(game.OpenTop(0));
  EXPECT_EQ(Column(game, 0), "Kd");
  ASSERT_TRUE(game.Undo());
  EXPECT_EQ(Column(game, 0), "-Kd");
  ASSERT_TRUE(game.Undo());
  EXPECT_EQ(Column(game, 0), "-Kd 9h 8h 7h");
  EXPECT_EQ(Column(game, 4), "Tc");
  EXPECT_FALSE(game.Undo());
}

TEST(TableMoves, CompletedSuitLeavesAndEndsUndo) {
  // Ah onto 2h completes the K-to-A heart run, which is removed, raising completed from 7 to 8 and
  // winning the game. Completion also clears undo.
  TableGame game(Parse(R"(
completed 7
column 0: -3c Kh Qh Jh Th 9h 8h 7h 6h 5h 4h 3h 2h
column 1: 5d Ah
)"));
  ASSERT_TRUE(game.Move(1, 1, 0));
  EXPECT_EQ(Column(game, 0), "-3c");  // the card below is closed again
  EXPECT_EQ(game.State().completedSuits, 8);
  EXPECT_TRUE(game.State().Won());
  EXPECT_FALSE(game.CanUndo());
}

TEST(TableMoves, MixedSuitKingToAceStays) {
  TableGame game(Parse(R"(
column 0: Kh Qh Jh Th 9h 8h 7h 6h 5h 4h 3h 2h
column 1: Ac
)"));
  // The twelve hearts plus Ac make 13 cards, but because the suits are mixed the run stays and no
  // suit is counted.
  ASSERT_TRUE(game.Move(1, 0, 0));
  EXPECT_EQ(game.State().columns[0].size(), 13u);
  EXPECT_EQ(game.State().completedSuits, 0);
}

TEST(TableOpen, OnlyAClosedTopOpens) {
  // A face-up top and an empty column are both refused. The opens counter rises only on the single
  // success.
  TableGame game(Parse("column 0: -4s -5h\ncolumn 1: 3d\n"));
  EXPECT_FALSE(game.OpenTop(1));
  EXPECT_FALSE(game.OpenTop(2));  // empty
  ASSERT_TRUE(game.OpenTop(0));
  EXPECT_EQ(Column(game, 0), "-4s 5h");
  EXPECT_FALSE(game.OpenTop(0));
  EXPECT_EQ(game.State().opens, 1);
}

TEST(TableBonus, PressesGrantCellACellBThenTheFreeColumn) {
  TableGame game(Parse(R"(
column 0: -**
column 1: 5h **
column 2: 6h
slot 0: open bonus 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc
)"));
  // Bonus cards are granted in order: the first press grants cell A, the second cell B, and the
  // slot's bonus, pressed through PressSlot, grants the free column. After that, 5h in column 1
  // can move there.
  EXPECT_FALSE(game.PressBonus(0));  // still closed
  ASSERT_TRUE(game.OpenTop(0));
  ASSERT_TRUE(game.PressBonus(0));
  EXPECT_TRUE(game.PileInPlay(kCellA));
  EXPECT_FALSE(game.PileInPlay(kCellB));
  EXPECT_TRUE(game.State().columns[0].empty());
  EXPECT_FALSE(game.PressBonus(2));  // not a bonus card
  ASSERT_TRUE(game.PressBonus(1));
  EXPECT_TRUE(game.PileInPlay(kCellB));
  EXPECT_FALSE(game.PileInPlay(kFreeColumn));
  EXPECT_EQ(game.PressSlot(0), SlotPress::kBonusGranted);
  EXPECT_TRUE(game.PileInPlay(kFreeColumn));
  EXPECT_EQ(game.State().bonusesGranted, 3);
  EXPECT_TRUE(game.CanMove(1, 0, kFreeColumn));
}

TEST(TableStock, DealsOnlyWhileNoColumnIsEmpty) {
  std::string text =
      "slot 0: open Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc\nslot 1: closed Ad 2d 3d 4d 5d 6d 7d 8d 9d Td\n";
  for (int c = 0; c < kColumnCount; ++c) text += "column " + std::to_string(c) + ": Ks\n";
  // Every column starts as a lone Ks. The gap copy empties column 4, and its refused press must
  // leave the state equal to g.
  TableGame full(Parse(text));
  GameState g = full.State();
  g.columns[4].clear();
  TableGame gap(g);
  EXPECT_EQ(gap.PressSlot(0), SlotPress::kRefusedEmptyColumn);
  EXPECT_EQ(gap.State(), g);

  // The closed slot opens on the first press and deals on the second, one card per column in
  // column order: Ad to column 0 through Td to column 9. The later deal from slot 0 stacks 4c on
  // 4d in column 3.
  EXPECT_EQ(full.PressSlot(1), SlotPress::kOpened);
  EXPECT_EQ(full.PressSlot(1), SlotPress::kDealt);
  EXPECT_EQ(Column(full, 0), "Ks Ad");
  EXPECT_EQ(Column(full, 9), "Ks Td");
  EXPECT_TRUE(full.State().slots[1].Empty());
  EXPECT_EQ(full.PressSlot(1), SlotPress::kNothing);
  EXPECT_EQ(full.PressSlot(0), SlotPress::kDealt);
  EXPECT_EQ(Column(full, 3), "Ks 4d 4c");
  EXPECT_EQ(full.PressSlot(7), SlotPress::kNothing);
}

TEST(TableStock, DealEndsUndoAndCanCompleteASuit) {
  std::string text =
      "column 0: Kh Qh Jh Th 9h 8h 7h 6h 5h 4h 3h 2h\n"
      "column 9: Ks Jc\n"
      "slot 2: open Ah 2c 3c 4c 5c 6c 7c 8c 9c Tc\n";
  for (int c = 1; c < kColumnCount - 1; ++c) text += "column " + std::to_string(c) + ": Ks Qd\n";
  TableGame game(Parse(text));
  // Moving Jc onto Qd makes undo possible before the deal. The deal's Ah lands on column 0's 2h,
  // completing hearts, emptying the column and clearing undo.
  ASSERT_TRUE(game.Move(9, 1, 1));
  ASSERT_TRUE(game.CanUndo());
  EXPECT_EQ(game.PressSlot(2), SlotPress::kDealt);
  EXPECT_EQ(game.State().completedSuits, 1);
  EXPECT_TRUE(game.State().columns[0].empty());
  EXPECT_FALSE(game.CanUndo());
}

}  // namespace
}  // namespace brovik::table

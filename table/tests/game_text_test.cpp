/*
 * Round-trips the game's text form and the table state's text form, and checks that malformed text
 * is refused with a message. The round trips cover a fresh deal, a game changed by moves, and a
 * state reached through real key and mouse input.
 */
#include "table/game_text.h"

#include <gtest/gtest.h>

#include "table/table_state_text.h"

namespace brovik::table {
namespace {

TEST(GameText, RoundTripsDealtAndPlayedGames) {
  TableGame game = TableGame::Deal(5, Preset::kRainy, 2);
  // Opening every top and pressing a slot make the second game differ from a plain deal.
  for (int c = 0; c < kColumnCount; ++c) game.OpenTop(c);
  game.PressSlot(1);
  for (const TableGame& g : {TableGame::Deal(9, Preset::kClassic, 4), game}) {
    std::string error;
    const auto parsed = ParseGame(FormatGame(g.State()), error);
    ASSERT_TRUE(parsed.has_value()) << error;
    EXPECT_EQ(*parsed, g.State());
  }
}

TEST(GameText, RefusesMalformedInput) {
  // Each text breaks one rule: an unknown name, an index out of range, an invalid rank, an
  // overfull slot, or a cell or free column used before bonuses grant it.
  const char* bad[] = {
      "preset snowy",
      "suits 3",
      "column 11: Ah",
      "column 2: 1h",
      "slot 5: open Ah",
      "slot 0: open Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh",
      "cell C: Ah",
      "cell A: Ah",                // cell A not granted
      "bonuses 3\ncell A: Ah 2h",  // two cards in a cell
      "column 10: Ah",             // free column not granted
      "colour red",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(ParseGame(text, error).has_value()) << text;
    // A refusal must always come with a message.
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace brovik::table

namespace brovik::table {
namespace {

TEST(TableStateText, RoundTripsWhatAFrameShows) {
  Table table(TableOptions{11, Preset::kClassic, 2, false, false});
  table.KeyPress(Key::kNewGame);
  const Rect yes = layout::kPromptYes;
  // Clicks the centre of the prompt's yes button.
  table.MousePress(Point{(yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2});
  ASSERT_EQ(table.CurrentScreen(), Screen::kScore);  // the game was given up
  table.MouseMove(Point{123, 456});
  TableState s = table.State();
  s.popup = Popup::kB;
  std::string error;
  const auto parsed = ParseTableState(FormatTableState(s), error);
  ASSERT_TRUE(parsed.has_value()) << error;
  // Comparing whole texts covers every item, including those with no field check below.
  EXPECT_EQ(FormatTableState(*parsed), FormatTableState(s));
  EXPECT_EQ(parsed->screen, Screen::kScore);
  EXPECT_EQ(parsed->options.seed, 11u);
  EXPECT_EQ(parsed->options.preset, Preset::kClassic);
  EXPECT_EQ(parsed->game, s.game);
  EXPECT_EQ(parsed->pointer, (Point{123, 456}));

  // Each text fails in a different branch: unknown screen, unknown popup, a one-coordinate
  // pointer, a level below 1, a non-numeric seed, and a game item refused by the game parser.
  for (const char* bad : {"screen lobby", "popup c", "pointer 1", "level 0", "seed x", "suits 3"}) {
    EXPECT_FALSE(ParseTableState(bad, error).has_value()) << bad;
  }
}

}  // namespace
}  // namespace brovik::table

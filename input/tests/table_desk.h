#pragma once
// Test ground of the engine's parts that act on the game: the practice table in a window of a
// 1920 x 1080 simulated desktop, set to a position given in the table's text form, and the
// assistant's reading of it.

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim_desktop.h"
#include "recognition/reference_images.h"
#include "resources/embedded_resources.h"
#include "table/sim_table_window.h"
#include "table/table_state_text.h"

namespace brovik::testing {

// A classic game in play on which the assistant moves at once (the jack of hearts onto the queen
// of spades, among others).
inline constexpr char kPositionWithMoves[] = R"(
screen playing
preset classic
column 0: Qs
column 1: Jh
column 2: -4d 9h
column 3: -3c -Qd Kc
column 4: -2c Kd
column 5: -2c -5h Kh
column 6: -Tc Kc
column 7: -4d Kh
column 8: -Jc Kd
column 9: -5d 2c
)";

// Where the table's window lies on the desktop.
inline constexpr Point kTableAt{300, 20};

struct TableDesk {
  sim::SimDesktop desk{DeskOptions()};
  table::HostedTable table;

  explicit TableDesk(const std::string& stateText)
      : table(table::HostTable(desk, table::TableOptions{.splash = false}, kTableAt)) {
    std::string error;
    const auto state = table::ParseTableState(stateText, error);
    EXPECT_TRUE(state.has_value()) << error;
    if (state) table.client->With([&](table::Table& t) { t = table::Table(*state); });
  }

  static sim::SimOptions DeskOptions() {
    sim::SimOptions options;
    options.bitsPerPixel = 24;
    return options;
  }

  Platform& GetPlatform() { return desk.GetPlatform(); }
  table::TableState State() const { return table.client->State(); }
  // A window point of the table on the screen.
  static Point OnScreen(Point window) { return {window.x + kTableAt.x, window.y + kTableAt.y}; }
};

// The reference images the engine reads the table with, decoded once.
inline const ReferenceImages& BuiltInImages() {
  static const ReferenceImages images = ReferenceImages::BuiltIn();
  return images;
}

}  // namespace brovik::testing

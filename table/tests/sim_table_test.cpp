// The practice table hosted on the simulated desktop: what a capture shows, and play by input
// routed through the desktop in virtual time.

#include <gtest/gtest.h>

#include "table/sim_table_window.h"
#include "table/table_renderer.h"

namespace brovik::table {
namespace {

constexpr brovik::Point kWindowAt{40, 30};

struct Fixture {
  sim::SimDesktop desktop{sim::SimOptions{1280, 1100, 24}};
  HostedTable table;

  explicit Fixture(TableOptions options) : table(HostTable(desktop, options, kWindowAt)) {}

  brovik::Rect WindowRect() const {
    return brovik::Rect{kWindowAt.x, kWindowAt.y, kWindowAt.x + layout::kWindowWidth,
                        kWindowAt.y + layout::kWindowHeight};
  }
  void MoveTo(Point p) {
    desktop.UserMoveCursor(brovik::Point{kWindowAt.x + p.x, kWindowAt.y + p.y});
  }
  void Click(Point p) {
    MoveTo(p);
    desktop.UserPressButton(MouseButton::kLeft);
    desktop.UserReleaseButton(MouseButton::kLeft);
  }
  void Drag(Point from, Point to) {
    MoveTo(from);
    desktop.UserPressButton(MouseButton::kLeft);
    desktop.AdvanceTime(100);
    MoveTo(Point{(from.x + to.x) / 2, (from.y + to.y) / 2});
    MoveTo(to);
    desktop.AdvanceTime(100);
    desktop.UserReleaseButton(MouseButton::kLeft);
    desktop.AdvanceTime(600);  // well past the double-click time
  }
};

TEST(SimTable, CaptureShowsTheTableFrame) {
  Fixture f(TableOptions{4, Preset::kRainy, 4, false, true});
  const auto shot = f.desktop.GetPlatform().screen.Capture(f.WindowRect());
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(*shot, RenderTable(f.table.client->State()));
  f.MoveTo(layout::kSplashAnchor);  // the pointer lights the help button
  EXPECT_EQ(*f.desktop.GetPlatform().screen.Capture(f.WindowRect()),
            RenderTable(f.table.client->State()));
  EXPECT_NE(*f.desktop.GetPlatform().screen.Capture(f.WindowRect()), *shot);
}

TEST(SimTable, PlayedByInputThroughTheDesktop) {
  Fixture f(TableOptions{4, Preset::kClassic, 1, false, true});
  f.Click(Point{400, 900});
  ASSERT_EQ(f.table.client->State().screen, Screen::kPlaying);

  // Open every closed top card, as the assistant presses them: 7 rows under (x, y + 2).
  for (int c = 0; c < kColumnCount; ++c) {
    const GameState g = f.table.client->State().game;
    const int top = static_cast<int>(g.columns[c].size()) - 1;
    const Point ref = ColumnCardRef(g, c, top);
    f.Click(Point{ref.x, ref.y + 2 + layout::kGrabDy});
    f.desktop.AdvanceTime(600);
  }
  for (int c = 0; c < kColumnCount; ++c)
    EXPECT_TRUE(f.table.client->State().game.columns[c].back().faceUp) << c;

  // The stock slot as the assistant deals: a double click opens the closed slot and deals.
  f.MoveTo(layout::kSlotPressPoints[0]);
  f.desktop.UserPressButton(MouseButton::kLeft);
  f.desktop.UserReleaseButton(MouseButton::kLeft);
  f.desktop.AdvanceTime(10);
  f.desktop.UserPressButton(MouseButton::kLeft);
  f.desktop.UserReleaseButton(MouseButton::kLeft);
  f.desktop.AdvanceTime(600);
  const GameState dealt = f.table.client->State().game;
  EXPECT_TRUE(dealt.slots[0].Empty());
  for (int c = 0; c < kColumnCount; ++c)
    EXPECT_EQ(dealt.columns[c].size(), static_cast<std::size_t>(kDealtPerColumn[c] + 1)) << c;

  // Some card can go onto another one rank higher (one suit only); drag it there.
  bool moved = false;
  for (int from = 0; from < kColumnCount && !moved; ++from) {
    for (int to = 0; to < kColumnCount && !moved; ++to) {
      const GameState g = f.table.client->State().game;
      const int top = static_cast<int>(g.columns[from].size()) - 1;
      if (from == to || !TableGame(g).CanMove(from, top, to)) continue;
      const Point grab = ColumnCardRef(g, from, top);
      const Point drop = ColumnCardRef(g, to, static_cast<int>(g.columns[to].size()) - 1);
      f.Drag(Point{grab.x, grab.y + layout::kGrabDy}, Point{drop.x, drop.y + layout::kGrabDy});
      EXPECT_EQ(f.table.client->State().game.columns[to].size(), g.columns[to].size() + 1);
      moved = true;
    }
  }
  EXPECT_TRUE(moved) << "seed 4 with one suit offers a move after the first deal";
}

TEST(SimTable, KeysAndVirtualTimeReachTheTable) {
  Fixture f(TableOptions{9, Preset::kRainy, 4, true, false});
  f.desktop.GetPlatform().input.KeyDown(0x70);  // F1
  f.desktop.GetPlatform().input.KeyUp(0x70);
  EXPECT_EQ(f.table.client->State().screen, Screen::kHelp);
  f.desktop.GetPlatform().input.KeyDown(0x1B);  // Escape
  EXPECT_EQ(f.table.client->State().screen, Screen::kPlaying);
  // The seeded pop-up schedule runs on the desktop's virtual clock.
  f.desktop.AdvanceTime(kPopupMaxDelayMs + kSimTableTickMs);
  EXPECT_NE(f.table.client->State().popup, Popup::kNone);
}

}  // namespace
}  // namespace brovik::table

// The mouse primitives as the simulated desktop receives them: every event, where it lands and
// at which virtual tick.

#include "input/mouse_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/sim_desktop.h"

namespace brovik {
namespace {

using Kind = sim::InputRecord::Kind;

// A window whose outer rectangle starts at (200, 100) on a 1920 x 1080 display.
class MouseInputTest : public ::testing::Test {
 protected:
  static constexpr Point kWindowAt{200, 100};
  static constexpr Point kUserCursor{7, 9};

  MouseInputTest() : mouse_(desk_.GetPlatform(), stop_) {
    stop_.SetWakeEvent(desk_.GetPlatform().clock.CreateEvent());
    sim::WindowSpec spec;
    spec.className = "Target";
    spec.rect = Rect{kWindowAt.x, kWindowAt.y, kWindowAt.x + 800, kWindowAt.y + 600};
    window_ = desk_.CreateWindow(spec);
    desk_.UserMoveCursor(kUserCursor);
    desk_.RecordInput(true);
    start_ = desk_.Now();
  }

  static Point Screen(Point window) { return {window.x + kWindowAt.x, window.y + kWindowAt.y}; }

  // The recorded events as (kind, position, ms since the test began).
  struct Event {
    Kind kind;
    Point at;
    Tick ms;
  };
  std::vector<Event> Events() {
    std::vector<Event> out;
    for (const sim::InputRecord& r : desk_.TakeRecordedInput())
      out.push_back({r.kind, r.position, r.time - start_});
    return out;
  }

  sim::SimDesktop desk_;
  StopRequest stop_;
  MouseInput mouse_;
  WindowId window_;
  Tick start_ = 0;
};

TEST_F(MouseInputTest, CardDragPassesItsWaypointsAndHoldsTheButton408To415Ms) {
  for (const bool second : {false, true}) {
    DragTiming timing = pacing::kCardMove;
    timing.secondWaypoint = second;
    start_ = desk_.Now();
    ASSERT_TRUE(mouse_.DragTo(window_, {100, 100}, {160, 40}, ButtonCode::kPrimary, true, timing));
    const std::vector<Event> e = Events();
    std::vector<Point> path;
    for (const Event& ev : e)
      if (ev.kind == Kind::kMove) path.push_back(ev.at);
    const std::vector<Point> want =
        second ? std::vector<Point>{Screen({100, 100}), Screen({120, 80}), Screen({140, 60}),
                                    Screen({161, 39}),  Screen({160, 40}), kUserCursor}
               : std::vector<Point>{Screen({100, 100}), Screen({130, 70}), Screen({161, 39}),
                                    Screen({160, 40}), kUserCursor};
    EXPECT_EQ(path, want);
    ASSERT_EQ(e.size(), want.size() + 2);
    // Down 100 ms after the first move, up 408 to 415 ms later; the cursor returns 100 ms after.
    const Event& down = e[1];
    const Event& up = e[e.size() - 2];
    EXPECT_EQ(down.kind, Kind::kButtonDown);
    EXPECT_EQ(down.ms, 100);
    EXPECT_EQ(up.kind, Kind::kButtonUp);
    const Tick hold = up.ms - down.ms + (second ? -50 : 0);  // a second waypoint adds 50 ms
    EXPECT_GE(hold, 408);
    EXPECT_LE(hold, 415);
    EXPECT_EQ(e.back().ms - up.ms, 100);
    EXPECT_EQ(e[2].ms, 200);  // the first waypoint after the 100 ms after the press
  }
}

TEST_F(MouseInputTest, DragToItsOwnStartStillPassesBesideAndBack) {
  ASSERT_TRUE(
      mouse_.DragTo(window_, {50, 60}, {50, 60}, ButtonCode::kPrimary, false, pacing::kCardMove));
  std::vector<Point> path;
  for (const Event& ev : Events())
    if (ev.kind == Kind::kMove) path.push_back(ev.at);
  EXPECT_EQ(path, (std::vector<Point>{Screen({50, 60}), Screen({50, 60}), Screen({51, 59}),
                                      Screen({50, 60})}));
}

TEST_F(MouseInputTest, DoubleClickPressesTwice10MsApartThenRestores) {
  ASSERT_TRUE(
      mouse_.ClickAt(window_, {30, 40}, ButtonCode::kPrimary, true, true, pacing::kStockSlotPress));
  const std::vector<Event> e = Events();
  ASSERT_EQ(e.size(), 6u);
  const Kind kinds[] = {Kind::kMove,       Kind::kButtonDown, Kind::kButtonUp,
                        Kind::kButtonDown, Kind::kButtonUp,   Kind::kMove};
  for (std::size_t k = 0; k < e.size(); ++k) EXPECT_EQ(e[k].kind, kinds[k]) << k;
  EXPECT_EQ(e[0].at, Screen({30, 40}));
  EXPECT_EQ(e[1].ms, 20);
  for (const std::size_t held : {2u, 4u}) {
    EXPECT_GE(e[held].ms - e[held - 1].ms, 8);
    EXPECT_LE(e[held].ms - e[held - 1].ms, 15);
  }
  EXPECT_EQ(e[3].ms - e[2].ms, 10);
  EXPECT_EQ(e[5].ms - e[4].ms, 50);
  EXPECT_EQ(e[5].at, kUserCursor);
}

TEST_F(MouseInputTest, SwappedButtonsPressTheRightButtonForThePrimary) {
  desk_.SetButtonsSwapped(true);
  ASSERT_TRUE(
      mouse_.ClickAt(window_, {1, 1}, ButtonCode::kPrimary, false, false, pacing::kGameButton));
  ASSERT_TRUE(
      mouse_.DragTo(window_, {1, 1}, {9, 9}, ButtonCode::kPrimary, false, pacing::kCardMove));
  ASSERT_TRUE(
      mouse_.ClickAt(window_, {1, 1}, ButtonCode::kMiddle, false, false, pacing::kGameButton));
  std::vector<MouseButton> buttons;
  for (const sim::InputRecord& r : desk_.TakeRecordedInput())
    if (r.kind == Kind::kButtonDown) buttons.push_back(r.button);
  EXPECT_EQ(buttons, (std::vector<MouseButton>{MouseButton::kRight, MouseButton::kRight,
                                               MouseButton::kMiddle}));
  // The user's primary button is then the physical right one.
  desk_.UserPressButton(MouseButton::kRight);
  EXPECT_TRUE(mouse_.IsMouseButtonDown());
  EXPECT_FALSE(mouse_.IsMouseButtonDown(true));
  desk_.UserReleaseButton(MouseButton::kRight);
  desk_.UserPressButton(MouseButton::kLeft);
  EXPECT_FALSE(mouse_.IsMouseButtonDown());
  EXPECT_TRUE(mouse_.IsMouseButtonDown(true));
}

TEST_F(MouseInputTest, StaleWindowSendsNothingAndLeavesTheCursor) {
  ASSERT_TRUE(desk_.DestroyWindow(window_));
  EXPECT_FALSE(
      mouse_.ClickAt(window_, {5, 5}, ButtonCode::kPrimary, true, false, pacing::kGameButton));
  EXPECT_FALSE(mouse_.ClickInRect(window_, Rect{0, 0, 10, 10}, ButtonCode::kPrimary, true,
                                  pacing::kImageButton));
  EXPECT_FALSE(
      mouse_.DragTo(window_, {5, 5}, {50, 50}, ButtonCode::kPrimary, true, pacing::kCardMove));
  EXPECT_TRUE(desk_.TakeRecordedInput().empty());
  EXPECT_EQ(desk_.GetPlatform().input.CursorPosition(), kUserCursor);
  EXPECT_EQ(desk_.Now(), start_);
}

TEST_F(MouseInputTest, ClickInRectStaysInsideAndAOnePixelWideRectUsesItsLeftColumn) {
  for (int k = 0; k < 50; ++k) {
    ASSERT_TRUE(mouse_.ClickInRect(window_, Rect{10, 20, 11, 60}, ButtonCode::kPrimary, false,
                                   pacing::kImageButton));
    ASSERT_TRUE(mouse_.ClickInRect(window_, Rect{100, 200, 140, 210}, ButtonCode::kPrimary, false,
                                   pacing::kImageButton));
  }
  int k = 0;
  for (const Event& ev : Events()) {
    if (ev.kind != Kind::kMove) continue;
    const Point p{ev.at.x - kWindowAt.x, ev.at.y - kWindowAt.y};
    if (k++ % 2 == 0) {
      EXPECT_EQ(p.x, 10);
      EXPECT_TRUE(p.y >= 20 && p.y < 60) << p.y;
    } else {
      EXPECT_TRUE(p.x >= 100 && p.x < 140 && p.y >= 200 && p.y < 210) << p.x << "," << p.y;
    }
  }
}

TEST_F(MouseInputTest, AbsoluteMovesLandOnEveryPixelAsked) {
  for (const Point p :
       {Point{0, 0}, Point{960, 540}, Point{1919, 1079}, Point{1, 1078}, Point{1234, 567}}) {
    mouse_.MoveMouseTo(p.x, p.y);
    EXPECT_EQ(desk_.GetPlatform().input.CursorPosition(), p);
  }
}

TEST_F(MouseInputTest, SameSeedSameJitterOtherSeedOtherJitter) {
  auto holds = [](std::uint64_t seed) {
    sim::SimOptions options;
    options.seed = seed;
    sim::SimDesktop desk(options);
    StopRequest stop;
    MouseInput mouse(desk.GetPlatform(), stop);
    std::vector<Tick> out;
    for (int k = 0; k < 40; ++k) out.push_back(mouse.NextJitter());
    return out;
  };
  const std::vector<Tick> a = holds(5);
  EXPECT_EQ(a, holds(5));
  EXPECT_NE(a, holds(6));
  for (const Tick t : a) EXPECT_TRUE(t >= 0 && t <= 7) << t;
}

TEST_F(MouseInputTest, WaitPumpingRunsThePumpEveryMillisecondAndNothingForZero) {
  int pumped = 0;
  mouse_.SetMessagePump([&] { ++pumped; });
  EXPECT_TRUE(mouse_.WaitPumping(0));
  EXPECT_EQ(pumped, 0);
  EXPECT_EQ(desk_.Now(), start_);
  EXPECT_TRUE(mouse_.WaitPumping(25));
  EXPECT_EQ(pumped, 25);
  EXPECT_EQ(desk_.Now(), start_ + 25);
}

// Another window over the point (raised after the game was read) gets no press: neither a
// click nor the start of a drag. Where the game is uncovered, input goes on as before.
TEST_F(MouseInputTest, NoPressWhereAnotherWindowCoversTheGame) {
  sim::WindowSpec spec;
  spec.className = "Notes";
  spec.rect = Rect{kWindowAt.x + 50, kWindowAt.y + 50, kWindowAt.x + 250, kWindowAt.y + 250};
  const WindowId notes = desk_.CreateWindow(spec);
  ASSERT_TRUE(desk_.RaiseWindow(notes));
  const auto presses = [&] {
    int n = 0;
    for (const Event& e : Events()) n += e.kind == Kind::kMove ? 0 : 1;
    return n;
  };
  EXPECT_FALSE(
      mouse_.ClickAt(window_, {100, 100}, ButtonCode::kPrimary, true, false, pacing::kGameButton));
  EXPECT_FALSE(mouse_.DragTo(window_, {100, 100}, {400, 400}, ButtonCode::kPrimary, true,
                             pacing::kCardMove));
  EXPECT_EQ(presses(), 0);
  EXPECT_TRUE(mouse_.ClickAt(window_, {400, 400}, ButtonCode::kPrimary, true, true,
                             pacing::kStockSlotPress));
  EXPECT_EQ(presses(), 4);  // a double click
}

TEST_F(MouseInputTest, StopDuringADragReleasesTheButtonAndRestoresTheCursor) {
  // A timer makes the stop request 250 ms into the drag, while the button is held.
  desk_.SetTimer(window_, 250, [this] { stop_.Request(); });
  EXPECT_FALSE(mouse_.DragTo(window_, {100, 100}, {400, 300}, ButtonCode::kPrimary, true,
                             pacing::kCardMove));
  const std::vector<Event> e = Events();
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(e[e.size() - 2].kind, Kind::kButtonUp);
  EXPECT_EQ(e[e.size() - 2].ms, 250);
  EXPECT_EQ(e.back().at, kUserCursor);
  EXPECT_FALSE(desk_.GetPlatform().input.IsButtonDown(MouseButton::kLeft));
  // Every later operation sends nothing, and a wait ends at once.
  EXPECT_FALSE(
      mouse_.ClickAt(window_, {5, 5}, ButtonCode::kPrimary, true, false, pacing::kGameButton));
  EXPECT_FALSE(mouse_.WaitPumping(750));
  EXPECT_EQ(desk_.Now(), start_ + 250);
}

// The game's window closed while a drag holds the button: the window no longer holds the
// pointer, so any further move would drag over whatever lies beneath. The drag ends at once,
// released where the cursor is, whichever stage the close comes in (the pause after the press,
// on the way, beside the target, the hold on the target).
TEST_F(MouseInputTest, AWindowClosedUnderADragEndsItWithoutDraggingOverAnotherWindow) {
  struct Stage {
    const char* name;
    Tick closeAfterMs;  // from the first move of the drag
  };
  for (const Stage stage : {Stage{"after the press", 150}, Stage{"on the way", 230},
                            Stage{"beside the target", 280}, Stage{"on the target", 400}}) {
    SCOPED_TRACE(stage.name);
    sim::SimDesktop desk;
    StopRequest stop;
    stop.SetWakeEvent(desk.GetPlatform().clock.CreateEvent());
    MouseInput mouse(desk.GetPlatform(), stop);
    sim::WindowSpec below;
    below.className = "Desk";
    below.rect = Rect{0, 0, 1920, 1080};
    const WindowId beneath = desk.CreateWindow(below);
    sim::WindowSpec game;
    game.className = "Target";
    game.rect = Rect{kWindowAt.x, kWindowAt.y, kWindowAt.x + 800, kWindowAt.y + 600};
    const WindowId window = desk.CreateWindow(game);
    std::vector<sim::Delivery> elsewhere;
    desk.WatchDeliveries([&](const sim::Delivery& d) {
      if (d.synthesised && d.window != window) elsewhere.push_back(d);
    });
    desk.SetDesktopTimer(stage.closeAfterMs, [&desk, window] { desk.DestroyWindow(window); });

    EXPECT_FALSE(mouse.DragTo(window, {100, 100}, {400, 300}, ButtonCode::kPrimary, true,
                              pacing::kCardMove));
    EXPECT_FALSE(desk.GetPlatform().input.IsButtonDown(MouseButton::kLeft));
    // Beneath the closed window: the release, then the cursor put back with no button held.
    ASSERT_FALSE(elsewhere.empty());
    EXPECT_EQ(elsewhere.front().kind, WindowEvent::Kind::kButtonUp);
    EXPECT_EQ(elsewhere.front().window, beneath);
    for (const sim::Delivery& d : elsewhere) {
      EXPECT_FALSE(d.kind == WindowEvent::Kind::kMouseMove && d.buttonHeld);
      EXPECT_NE(d.kind, WindowEvent::Kind::kButtonDown);
    }
    desk.WatchDeliveries(nullptr);
  }
}

}  // namespace
}  // namespace brovik

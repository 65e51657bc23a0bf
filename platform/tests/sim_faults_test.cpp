// The simulated desktop's fault hooks (the input queue and its faults, failed captures, a
// lagging repaint, desktop timers, the delivery watch) and the fault injector built on them.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/sim/fault_injector.h"
#include "platform/sim/sim_desktop.h"

namespace brovik::sim {
namespace {

constexpr Rect kGameRect{100, 100, 500, 400};

// A window that logs the events it receives and paints a colour it is told.
class LoggingClient : public WindowClient {
 public:
  void Paint(Image& canvas) override {
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) canvas.Set(x, y, colour);
  }
  void OnInput(const WindowEvent& e) override { events.push_back(e.kind); }
  Rgb colour{10, 20, 30};
  std::vector<WindowEvent::Kind> events;
};

struct Desk {
  SimDesktop desk;
  std::shared_ptr<LoggingClient> client = std::make_shared<LoggingClient>();
  WindowId game;
  Desk() {
    WindowSpec spec;
    spec.className = "Game";
    spec.rect = kGameRect;
    game = desk.CreateWindow(spec, client);
    desk.SetForegroundWindow(game);
  }
  Input& In() { return desk.GetPlatform().input; }
  // Moves the pointer to a screen pixel of a 1920 x 1080 desktop.
  void MoveTo(Point p) {
    In().MoveMouseAbsolute(AbsoluteFromPixel(p.x, 1920), AbsoluteFromPixel(p.y, 1080));
  }
};

using Kind = WindowEvent::Kind;

TEST(SimInputFaults, DroppedDuplicatedAndDelayedCallsKeepTheirOrder) {
  Desk d;
  std::vector<InputFault> fates = {
      {InputFault::Kind::kNone, 0},       // move onto the game
      {InputFault::Kind::kDuplicate, 0},  // press twice
      {InputFault::Kind::kDrop, 0},       // release lost
      {InputFault::Kind::kNone, 0},       // released again
      {InputFault::Kind::kDelay, 50},     // press late ...
      {InputFault::Kind::kNone, 0},       // ... and the release behind it
  };
  std::size_t next = 0;
  d.desk.SetInputFaults([&](const InputRecord&) { return fates[next++]; });
  d.MoveTo({200, 200});
  d.In().MouseButtonDown(MouseButton::kLeft);
  d.In().MouseButtonUp(MouseButton::kLeft);
  EXPECT_EQ(d.client->events,
            (std::vector<Kind>{Kind::kMouseMove, Kind::kButtonDown, Kind::kDoubleClick}));
  // The lost release leaves the button down.
  EXPECT_TRUE(d.In().IsButtonDown(MouseButton::kLeft));
  d.In().MouseButtonUp(MouseButton::kLeft);
  d.client->events.clear();

  d.In().MouseButtonDown(MouseButton::kLeft);
  d.In().MouseButtonUp(MouseButton::kLeft);
  EXPECT_TRUE(d.client->events.empty());
  EXPECT_TRUE(d.desk.InputQueued());
  // Queries answer as if the queue were applied.
  EXPECT_FALSE(d.In().IsButtonDown(MouseButton::kLeft));
  d.desk.AdvanceTime(49);
  EXPECT_TRUE(d.client->events.empty());
  d.desk.AdvanceTime(1);
  EXPECT_EQ(d.client->events, (std::vector<Kind>{Kind::kButtonDown, Kind::kButtonUp}));
  EXPECT_FALSE(d.desk.InputQueued());
}

TEST(SimInputFaults, QueuedMovesAnswerTheCursorTheyWillMakeItsPosition) {
  Desk d;
  d.desk.SetInputFaults([](const InputRecord&) {
    return InputFault{InputFault::Kind::kDelay, 20};
  });
  d.MoveTo({300, 250});
  EXPECT_EQ(d.In().CursorPosition(), (Point{300, 250}));
  EXPECT_TRUE(d.client->events.empty());
  d.desk.AdvanceTime(20);
  EXPECT_EQ(d.client->events, (std::vector<Kind>{Kind::kMouseMove}));
}

TEST(SimFaults, CapturesFailOnRequestAndARepaintCanLag) {
  Desk d;
  const Screen& screen = d.desk.GetPlatform().screen;
  const Rect pixel{200, 200, 201, 201};
  bool fail = true;
  d.desk.SetCaptureFaults([&] { return fail; });
  EXPECT_FALSE(screen.Capture(pixel).has_value());
  fail = false;
  EXPECT_EQ(screen.Capture(pixel)->At(0, 0), (Rgb{10, 20, 30}));

  d.client->colour = Rgb{200, 0, 0};
  ASSERT_TRUE(d.desk.HoldWindowPaint(d.game, d.desk.Now() + 100));
  EXPECT_EQ(screen.Capture(pixel)->At(0, 0), (Rgb{10, 20, 30}));  // the last frame
  d.desk.AdvanceTime(100);
  EXPECT_EQ(screen.Capture(pixel)->At(0, 0), (Rgb{200, 0, 0}));
}

TEST(SimFaults, TheWatchSeesWhereEveryEventGoesAndDesktopTimersNeedNoWindow) {
  Desk d;
  std::vector<Delivery> seen;
  d.desk.WatchDeliveries([&](const Delivery& e) { seen.push_back(e); });
  d.desk.SetDesktopTimer(10, [&] { d.desk.UserPressButton(MouseButton::kRight); });
  d.MoveTo({50, 50});  // the bare desktop
  d.In().MouseButtonDown(MouseButton::kLeft);
  d.In().MouseButtonUp(MouseButton::kLeft);
  d.MoveTo({200, 200});
  d.desk.AdvanceTime(10);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].kind, Kind::kButtonDown);
  EXPECT_EQ(seen[1].window, kNoWindow);
  EXPECT_TRUE(seen[1].synthesised);
  EXPECT_EQ(seen[3].window, d.game);
  EXPECT_FALSE(seen[3].buttonHeld);
  EXPECT_EQ(seen[4].window, d.game);  // the user's press, from the timer
  EXPECT_FALSE(seen[4].synthesised);
}

// The game's side of the injector: counts what it is asked for.
class CountingTarget : public FaultTarget {
 public:
  explicit CountingTarget(SimDesktop& d) : desk_(d) {}
  WindowId ReopenGame(const Rect& rect) override {
    WindowSpec spec;
    spec.className = "Game";
    spec.rect = rect;
    ++reopened;
    return desk_.CreateWindow(spec);
  }
  bool ShowPopup(std::uint64_t) override { return ++popups > 0; }
  bool ShowPage(std::uint64_t) override { return ++pages > 0; }
  int reopened = 0, popups = 0, pages = 0;

 private:
  SimDesktop& desk_;
};

// An hour of a busy user on the game: a look and a click every half second, at the game's
// centre.
std::vector<FaultRecord> FaultsOfAnHour(std::uint64_t seed) {
  Desk d;
  CountingTarget target(d.desk);
  FaultInjector injector(d.desk, target, d.game, 0.05, seed);
  constexpr int kClicks = 7200;
  for (int k = 0; k < kClicks; ++k) {
    d.desk.AdvanceTime(500);
    const WindowId game = injector.GameWindow();
    const auto rect = d.desk.GetPlatform().windows.WindowRect(game);
    if (!rect || d.desk.GetPlatform().windows.IsMinimized(game)) continue;
    d.MoveTo({(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2});
    d.In().MouseButtonDown(MouseButton::kLeft);
    d.In().MouseButtonUp(MouseButton::kLeft);
    (void)d.desk.GetPlatform().screen.Capture(
        Rect{rect->left, rect->top, rect->left + 1, rect->top + 1});
  }
  injector.Quiet();
  d.desk.AdvanceTime(120'000);  // transient faults undone
  return injector.Faults();
}

TEST(FaultInjector, OneSeedReplaysItsFaultsAndEveryKindComes) {
  const std::vector<FaultRecord> a = FaultsOfAnHour(7);
  const std::vector<FaultRecord> b = FaultsOfAnHour(7);
  const std::vector<FaultRecord> c = FaultsOfAnHour(8);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].kind, b[k].kind);
    EXPECT_EQ(a[k].start, b[k].start);
    EXPECT_EQ(a[k].end, b[k].end);
  }
  const bool sameAsOtherSeed =
      a.size() == c.size() && std::equal(a.begin(), a.end(), c.begin(), [](auto& x, auto& y) {
        return x.kind == y.kind && x.start == y.start;
      });
  EXPECT_FALSE(sameAsOtherSeed);
  // Every kind comes in a few such hours (one may end early, with the game closed for good).
  std::vector<int> met(kFaultKinds, 0);
  std::vector<FaultRecord> all = a;
  for (std::uint64_t seed = 20; seed < 26; ++seed) {
    const std::vector<FaultRecord> more = FaultsOfAnHour(seed);
    all.insert(all.end(), more.begin(), more.end());
  }
  for (const FaultRecord& f : all) {
    ++met[static_cast<std::size_t>(f.kind)];
    if (!f.Lasting()) {
      EXPECT_GE(f.end, f.start) << FaultKindName(f.kind);
    }
  }
  for (int k = 0; k < kFaultKinds; ++k)
    EXPECT_GT(met[static_cast<std::size_t>(k)], 0) << FaultKindName(static_cast<FaultKind>(k));
}

}  // namespace
}  // namespace brovik::sim

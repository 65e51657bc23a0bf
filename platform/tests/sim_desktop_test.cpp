// What only the simulated desktop has: virtual time with timers, hosted window content, and
// the knobs a test turns. Behaviour shared with the real desktop is in conformance_test.cpp.

#include "platform/sim/sim_desktop.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brovik::sim {
namespace {

constexpr Rgb kRed{200, 30, 30};
constexpr Rgb kGreen{30, 200, 30};
constexpr Rgb kWhite{255, 255, 255};

// Builds a top-level red window spec unless told otherwise; class and title are fixed.
WindowSpec Spec(Rect rect, Rgb colour = kRed, WindowId parent = kNoWindow) {
  WindowSpec s;
  s.className = "SimTest";
  s.title = "sim test";
  s.rect = rect;
  s.parent = parent;
  s.colour = colour;
  return s;
}

// Reads one screen pixel as a 1 x 1 capture through the platform's screen.
Rgb PixelAt(SimDesktop& d, Point p) {
  return d.GetPlatform().screen.Capture(Rect{p.x, p.y, p.x + 1, p.y + 1})->At(0, 0);
}

TEST(SimTime, TimersRunInOrderEachAtItsDueTime) {
  SimDesktop d;
  const WindowId w = d.CreateWindow(Spec({0, 0, 10, 10}));
  const Tick start = d.Now();
  std::vector<std::pair<std::string, Tick>> log;
  // Each callback copies its name but refers to log and d, which outlive every timer here.
  auto note = [&](std::string name) {
    return [&log, &d, name] { log.emplace_back(name, d.Now()); };
  };
  // Timers run in due order and, at a tie, in the order set. The periodic one fires at 25 and then
  // every 25 ms, so within 60 ms it runs at 25 and 50 only.
  d.SetTimer(w, 30, note("a"));
  d.SetTimer(w, 10, note("b"));
  d.SetTimer(w, 30, note("c"));  // same tick as "a", set later
  const TimerId periodic = d.SetTimer(w, 25, note("p"), 25);

  // Sleeping on the simulated clock advances virtual time and runs each timer whose tick is
  // passed, ending exactly at start + 60.
  d.GetPlatform().clock.Sleep(60);
  EXPECT_EQ(log, (std::vector<std::pair<std::string, Tick>>{{"b", start + 10},
                                                            {"p", start + 25},
                                                            {"a", start + 30},
                                                            {"c", start + 30},
                                                            {"p", start + 50}}));
  EXPECT_EQ(d.GetPlatform().clock.TickCount(), start + 60);

  // Killing succeeds only once. The one-shot timers have already run, so 1000 more ms pass with no
  // callback.
  EXPECT_TRUE(d.KillTimer(periodic));
  EXPECT_FALSE(d.KillTimer(periodic));
  log.clear();
  d.AdvanceTime(1000);
  EXPECT_TRUE(log.empty());
}

TEST(SimTime, TimersDieWithTheirWindowAndNeedOne) {
  SimDesktop d;
  const WindowId parent = d.CreateWindow(Spec({0, 0, 10, 10}));
  const WindowId child = d.CreateWindow(Spec({0, 0, 5, 5}, kRed, parent));
  int runs = 0;
  d.SetTimer(child, 5, [&] { ++runs; });
  // A timer needs an existing window, so an unknown id gives a result that tests false.
  EXPECT_FALSE(d.SetTimer(WindowId{999}, 5, [&] { ++runs; }));
  // Destroying the parent destroys the child, and the child's timer goes with it.
  d.DestroyWindow(parent);
  d.AdvanceTime(100);
  EXPECT_EQ(runs, 0);
}

TEST(SimTime, ATimerCanEndAWaitEarly) {
  SimDesktop d;
  const WindowId w = d.CreateWindow(Spec({0, 0, 10, 10}));
  Clock& clock = d.GetPlatform().clock;
  std::unique_ptr<Event> done = clock.CreateEvent();
  const Tick start = clock.TickCount();
  d.SetTimer(w, 40, [&] { done->Set(); });
  // The wait advances virtual time only to the timer's tick, 40 ms. The next wait has nothing to
  // end it and takes the full 100 ms, to 140.
  EXPECT_EQ(done->Wait(100), WaitResult::kSignalled);
  EXPECT_EQ(clock.TickCount(), start + 40);
  EXPECT_EQ(done->Wait(100), WaitResult::kTimedOut);
  EXPECT_EQ(clock.TickCount(), start + 140);

  // An endless wait ends at the timer, not at the end of time.
  constexpr Tick kForever = std::numeric_limits<Tick>::max();
  // Due at 140 + 1000 = 1140.
  d.SetTimer(w, 1000, [&] { done->Set(); });
  EXPECT_EQ(done->Wait(kForever), WaitResult::kSignalled);
  EXPECT_EQ(clock.TickCount(), start + 1140);
  // With nothing to end it, it runs to the end of time, and the clock stays there.
  d.SetTimer(
      w, kForever, [&] {}, kForever);
  EXPECT_EQ(done->Wait(kForever), WaitResult::kTimedOut);
  // A further maximal sleep leaves the clock at the maximum tick rather than wrapping.
  clock.Sleep(kForever);
  EXPECT_EQ(clock.TickCount(), kForever);
}

TEST(SimTime, WaitPumpingPumpsOncePerMillisecond) {
  SimDesktop d;
  Clock& clock = d.GetPlatform().clock;
  int pumps = 0;
  const MessagePump pump = [&] { ++pumps; };
  const Tick start = clock.TickCount();
  // The pump runs once per virtual millisecond: 750 ms give 750 calls and a zero wait none. A null
  // pump still lets 5 ms pass.
  clock.WaitPumping(750, pump);
  EXPECT_EQ(pumps, 750);
  EXPECT_EQ(clock.TickCount(), start + 750);
  clock.WaitPumping(0, pump);
  EXPECT_EQ(pumps, 750);
  clock.WaitPumping(5, nullptr);
  EXPECT_EQ(clock.TickCount(), start + 755);
}

TEST(SimTime, SubSeedsFollowFromTheOneSeed) {
  SimOptions one;
  one.seed = 42;
  SimOptions other = one;
  other.seed = 43;
  SimDesktop a(one), b(one), c(other);
  // The same seed and name give equal sub-seeds on separate desktops; changing the name or the
  // seed changes the result.
  EXPECT_EQ(a.SubSeed("table deals"), b.SubSeed("table deals"));
  EXPECT_NE(a.SubSeed("table deals"), a.SubSeed("input jitter"));
  EXPECT_NE(a.SubSeed("table deals"), c.SubSeed("table deals"));
  EXPECT_EQ(c.Seed(), 43u);
  // The engine's random source is the same derivation.
  EXPECT_EQ(a.GetPlatform().random.Seed("input jitter"), b.SubSeed("input jitter"));
}

TEST(SimInput, SynthesisedInputIsRecordedWithItsVirtualTime) {
  SimDesktop d;
  Platform& p = d.GetPlatform();
  // This move is not recorded, yet it places the cursor at {960, 0}, the position the first record
  // carries.
  p.input.MoveMouseAbsolute(AbsoluteFromPixel(960, 1920), 0);  // not recorded yet
  d.RecordInput(true);
  const Tick start = p.clock.TickCount();
  p.input.MouseButtonDown(MouseButton::kRight);
  p.clock.Sleep(10);
  // The hand's move leaves no record, but later records carry its position {5, 5}.
  d.UserMoveCursor({5, 5});  // the user's hand is not recorded
  p.input.MouseButtonUp(MouseButton::kRight);
  p.input.KeyDown(kKeyControl);
  using K = InputRecord::Kind;
  // Records come oldest first with their virtual time; the release and the key press both fall at
  // start + 10, after the sleep.
  EXPECT_EQ(d.TakeRecordedInput(),
            (std::vector<InputRecord>{
                {K::kButtonDown, start, {960, 0}, MouseButton::kRight, 0},
                {K::kButtonUp, start + 10, {5, 5}, MouseButton::kRight, 0},
                {K::kKeyDown, start + 10, {5, 5}, MouseButton::kLeft, kKeyControl}}));
  // Taking empties the record, and once recording is off, synthesised input adds nothing.
  EXPECT_TRUE(d.TakeRecordedInput().empty());
  d.RecordInput(false);
  p.input.MoveMouseAbsolute(0, 0);
  EXPECT_TRUE(d.TakeRecordedInput().empty());
}

// Paints a pattern that follows `frame` over every pixel, and counts its paints. With
// `versioned` it gives `frame` as its frame version; without, it is painted at every capture.
class PatternClient final : public WindowClient {
 public:
  explicit PatternClient(bool versioned) : versioned_(versioned) {}
  void Paint(Image& canvas) override {
    ++paints;
    // The shade wraps as a byte: frame 2 gives 80, and frame 7 gives 280 - 256 = 24.
    const auto shade = static_cast<std::uint8_t>(frame * 40);
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height(), Rgb{10, shade, 90});
    // A 3-pixel-wide white bar over rows 1 to 3 moves right with the frame, so a new frame changes
    // layout as well as colour.
    canvas.FillRect(frame, 1, frame + 3, 4, kWhite);
  }
  // The version is the frame itself, so an unchanged frame reports the same version.
  std::optional<std::uint64_t> FrameVersion() override {
    if (!versioned_) return std::nullopt;
    return static_cast<std::uint64_t>(frame);
  }
  int frame = 0;
  int paints = 0;

 private:
  bool versioned_;
};

// A desktop whose one pattern window gives frame versions shows, capture for capture, what a
// desktop shows whose pattern window is painted every time, through changes of the frame, of
// the windows over and under it, of its size and place, of the depth, and a held repaint; and
// the versioned window is painted only when its frame changed.
TEST(SimHosting, FrameVersionsSparePaintsAndChangeNoCapture) {
  struct Scene {
    SimDesktop desk;
    std::shared_ptr<PatternClient> pattern;
    WindowId window;
    WindowId cover;
  };
  const auto makeScene = [](bool versioned) {
    auto scene = std::make_unique<Scene>();
    scene->desk.CreateWindow(Spec({0, 0, 300, 200}, kGreen));  // under the pattern
    scene->pattern = std::make_shared<PatternClient>(versioned);
    scene->window = scene->desk.CreateWindow(Spec({20, 10, 120, 90}), scene->pattern);
    return scene;
  };
  // Index 0 is the versioned scene; index 1 is painted at every capture and is the reference each
  // capture is compared with.
  std::array<std::unique_ptr<Scene>, 2> scenes = {makeScene(true), makeScene(false)};
  Scene& versioned = *scenes[0];
  const std::vector<Rect> rects = {
      {20, 10, 120, 90},  // the pattern window exactly
      {30, 20, 60, 50},   // inside it
      {10, 5, 130, 95},   // around it
      {-4, -2, 40, 30},   // off the screen's edge
  };
  // Captures are what cause painting, so paint counts depend on when this runs.
  const auto expectSameCaptures = [&](const std::string& step) {
    SCOPED_TRACE(step);
    for (const Rect& r : rects)
      EXPECT_EQ(versioned.desk.GetPlatform().screen.Capture(r),
                scenes[1]->desk.GetPlatform().screen.Capture(r))
          << r.left << "," << r.top << " " << r.right << "," << r.bottom;
  };
  const auto forBoth = [&](const auto& change) {
    for (auto& scene : scenes) change(*scene);
  };

  expectSameCaptures("first look");
  const int firstPaints = versioned.pattern->paints;
  expectSameCaptures("nothing changed");
  EXPECT_EQ(versioned.pattern->paints, firstPaints) << "an unchanged frame is not painted again";

  forBoth([](Scene& s) { s.pattern->frame = 2; });
  expectSameCaptures("a new frame");
  // Four captures after one frame change cost exactly one paint.
  EXPECT_EQ(versioned.pattern->paints, firstPaints + 1);

  forBoth([](Scene& s) { s.desk.MoveWindow(s.window, {25, 12, 125, 92}); });
  expectSameCaptures("moved");
  forBoth([](Scene& s) { s.cover = s.desk.CreateWindow(Spec({40, 30, 70, 60}, kWhite)); });
  expectSameCaptures("a window over part of it");
  forBoth([](Scene& s) { s.desk.CreateWindow(Spec({5, 5, 15, 15}, kRed, s.window)); });
  expectSameCaptures("a child of it");
  // The cover is removed and the window resized to 130 x 90 before the next comparison.
  forBoth([](Scene& s) { s.desk.DestroyWindow(s.cover); });
  forBoth([](Scene& s) { s.desk.MoveWindow(s.window, {20, 10, 150, 100}); });
  expectSameCaptures("resized");
  forBoth([](Scene& s) {
    // Repaint is held for 10 ms while the frame changes. Both desktops must show the same held
    // picture until advancing 10 ms releases it.
    s.desk.HoldWindowPaint(s.window, s.desk.Now() + 10);
    s.pattern->frame = 3;
  });
  expectSameCaptures("held");
  forBoth([](Scene& s) { s.desk.AdvanceTime(10); });
  expectSameCaptures("released");
  // The depth change alters captured colours, and both desktops must apply it alike.
  forBoth([](Scene& s) { s.desk.SetBitsPerPixel(16); });
  expectSameCaptures("16 bits");
  forBoth([](Scene& s) { s.desk.LowerWindow(s.window); });
  expectSameCaptures("lowered under the green window");
}

// A client that draws a white square, blinks it off with a timer and remembers its input.
class BlinkingClient final : public WindowClient {
 public:
  void Paint(Image& canvas) override {
    // Keeps the canvas size of the latest paint, telling which size the window was painted at.
    painted = {canvas.Width(), canvas.Height()};
    if (lit) canvas.FillRect(2, 2, 6, 6, kWhite);
  }
  void OnInput(const WindowEvent& e) override { events.push_back(e); }
  void OnResize(int width, int height) override { resized.push_back({width, height}); }

  bool lit = true;
  Point painted;
  std::vector<Point> resized;
  std::vector<WindowEvent> events;
};

TEST(SimHosting, ClientsPaintReceiveInputAndAnimateWithTimers) {
  SimDesktop d;
  auto client = std::make_shared<BlinkingClient>();
  // The 40 x 30 window starts at (100, 50). Screen (103, 53) is local (3, 3), inside the white
  // square; (101, 51) is outside it and shows the window's red.
  const WindowId w = d.CreateWindow(Spec({100, 50, 140, 80}), client);
  d.SetTimer(w, 300, [&] { client->lit = false; });

  EXPECT_EQ(PixelAt(d, {103, 53}), kWhite);
  EXPECT_EQ(PixelAt(d, {101, 51}), kRed);
  EXPECT_EQ(client->painted, (Point{40, 30}));
  // At 299 ms the timer is not yet due. One more millisecond runs it, and the next capture
  // repaints without the square.
  d.GetPlatform().clock.Sleep(299);
  EXPECT_EQ(PixelAt(d, {103, 53}), kWhite);
  d.GetPlatform().clock.Sleep(1);
  EXPECT_EQ(PixelAt(d, {103, 53}), kRed);

  // Resizing through the platform calls OnResize once; the new 60 x 20 size is painted at the next
  // capture.
  ASSERT_TRUE(d.GetPlatform().windows.ResizeWindow(w, 60, 20));
  EXPECT_EQ(client->resized, (std::vector{Point{60, 20}}));
  PixelAt(d, {100, 50});
  EXPECT_EQ(client->painted, (Point{60, 20}));
  // Moving to a rectangle of the same 60 x 20 size does not call OnResize.
  EXPECT_TRUE(d.MoveWindow(w, {0, 0, 60, 20}));
  EXPECT_EQ(client->resized.size(), 1u) << "a pure move is not a resize";

  // The window now starts at (0, 0), so the move's position {10, 12} reads the same in screen and
  // window coordinates.
  d.UserMoveCursor({10, 12});
  ASSERT_EQ(client->events.size(), 1u);
  EXPECT_EQ(client->events[0].kind, WindowEvent::Kind::kMouseMove);
  EXPECT_EQ(client->events[0].position, (Point{10, 12}));
}

// Destroys its own window when pressed, as a dialog closing on a click does.
class SelfClosingClient final : public WindowClient {
 public:
  explicit SelfClosingClient(SimDesktop& d) : desktop(d) {}
  void Paint(Image&) override {}
  void OnInput(const WindowEvent& e) override {
    // Destroys its own window inside the input callback, while the desktop is still delivering the
    // press.
    if (e.kind == WindowEvent::Kind::kButtonDown) desktop.DestroyWindow(self);
  }
  SimDesktop& desktop;
  WindowId self;
};

TEST(SimHosting, AWindowMayCloseItselfWhileHoldingTheGrab) {
  SimDesktop d;
  const WindowId below = d.CreateWindow(Spec({0, 0, 200, 200}, kGreen));
  auto client = std::make_shared<SelfClosingClient>(d);
  const WindowId closing = d.CreateWindow(Spec({50, 50, 100, 100}), client);
  client->self = closing;
  client.reset();  // the desktop holds the only reference now

  d.UserMoveCursor({60, 60});
  // The press destroys the window under it. The release must cope with the grabbing window being
  // gone, after which the point shows the green window below.
  d.UserPressButton(MouseButton::kLeft);
  EXPECT_FALSE(d.GetPlatform().windows.IsWindow(closing));
  d.UserReleaseButton(MouseButton::kLeft);
  EXPECT_EQ(d.GetPlatform().windows.WindowAt({60, 60}), below);
  EXPECT_EQ(PixelAt(d, {60, 60}), kGreen);
}

TEST(SimDesktopWindows, AClickActivatesAndRaisesItsTopLevelWindow) {
  for (bool activates : {true, false}) {
    SCOPED_TRACE(activates);
    SimOptions o;
    o.clickActivates = activates;
    SimDesktop d(o);
    const WindowId lower = d.CreateWindow(Spec({0, 0, 100, 100}, kRed));
    const WindowId child = d.CreateWindow(Spec({0, 0, 20, 20}, kRed, lower));
    const WindowId upper = d.CreateWindow(Spec({50, 50, 150, 150}, kGreen));
    d.UserMoveCursor({10, 10});  // over the child of the lower window
    // New windows open topmost, so the top-first order starts as upper, lower. A click on lower's
    // child raises and activates lower only with the option on; creating windows alone sets no
    // foreground window.
    d.UserPressButton(MouseButton::kLeft);
    d.UserReleaseButton(MouseButton::kLeft);
    const std::vector<WindowId> order = d.GetPlatform().windows.TopLevelWindows();
    if (activates) {
      EXPECT_EQ(d.GetPlatform().windows.ForegroundWindow(), lower);
      EXPECT_EQ(order, (std::vector{lower, upper}));
    } else {
      EXPECT_EQ(d.GetPlatform().windows.ForegroundWindow(), kNoWindow);
      EXPECT_EQ(order, (std::vector{upper, lower}));
    }
    // The child is the window at (10, 10) either way, since upper starts at (50, 50).
    EXPECT_EQ(d.GetPlatform().windows.WindowAt({10, 10}), child);
  }
}

TEST(SimDesktopWindows, HiddenParentsHideAndMovingCarriesChildren) {
  SimDesktop d;
  const WindowId parent = d.CreateWindow(Spec({10, 10, 110, 110}, kRed));
  const WindowId child = d.CreateWindow(Spec({20, 20, 40, 40}, kGreen, parent));
  Windows& win = d.GetPlatform().windows;

  // Hiding the parent hides the child, so the point falls through to the desktop window and its
  // colour.
  d.ShowWindow(parent, false);
  EXPECT_FALSE(win.IsVisible(child));
  EXPECT_EQ(win.WindowAt({25, 25}), win.DesktopWindow());
  EXPECT_EQ(PixelAt(d, {25, 25}), kDesktopColour);
  d.ShowWindow(parent, true);
  EXPECT_TRUE(win.IsVisible(child));

  // The move shifts the parent by (100, 200), and the child keeps its offset: (20, 20) becomes
  // (120, 220).
  ASSERT_TRUE(d.MoveWindow(parent, {110, 210, 210, 310}));
  EXPECT_EQ(win.WindowRect(child), (Rect{120, 220, 140, 240}));
  EXPECT_EQ(PixelAt(d, {125, 225}), kGreen);
  // Inverted rectangles, sides over kMaxWindowSide and unknown parents are refused without
  // changing anything.
  EXPECT_FALSE(d.MoveWindow(parent, {10, 10, 0, 20})) << "inverted rectangle";
  EXPECT_FALSE(d.GetPlatform().windows.ResizeWindow(parent, kMaxWindowSide + 1, 10));
  EXPECT_EQ(d.CreateWindow(Spec({0, 0, 10, kMaxWindowSide + 1})), kNoWindow);
  EXPECT_EQ(win.WindowRect(parent), (Rect{110, 210, 210, 310})) << "refusals change nothing";
  EXPECT_FALSE(d.MinimizeWindow(child, true)) << "only top-level windows minimise";
  EXPECT_EQ(d.CreateWindow(Spec({0, 0, 5, 5}, kRed, WindowId{12345})), kNoWindow);
}

TEST(SimDisplay, DepthAndDpiAreSettable) {
  SimDesktop d;
  d.CreateWindow(Spec({0, 0, 10, 10}, Rgb{0xFF, 0x80, 0x40}));
  // At 8 bits, channels keep 3, 3 and 2 bits and are widened back: blue 0x40 becomes level 1 of
  // 0..3, shown as 255 / 3 = 85, 0x55.
  d.SetBitsPerPixel(8);
  EXPECT_EQ(d.GetPlatform().screen.BitsPerPixel(), 8);
  EXPECT_EQ(PixelAt(d, {1, 1}), (Rgb{0xFF, 0x92, 0x55})) << "3-3-2";
  d.SetBitsPerPixel(12);
  EXPECT_EQ(d.GetPlatform().screen.BitsPerPixel(), 8) << "unsupported depths are ignored";
  d.SetLogicalDpi(144);
  EXPECT_EQ(d.GetPlatform().screen.LogicalDpi(), 144);
}

// Captures of one rectangle, turn after turn as the assistant makes them, each show the
// windows as they are at that moment.
TEST(SimDisplay, RepeatedCapturesOfOneRectangleFollowTheWindows) {
  SimDesktop d;
  // A 45 x 30 area starting at screen x = -5.
  const Rect area{-5, 0, 40, 30};  // five columns off the screen's left edge
  // The capture of `area` with a red window at each of `windows` (screen coordinates).
  const auto expected = [&area](std::vector<Rect> windows) {
    // Off-screen columns capture black; the desktop colour starts at image column 5, which is
    // screen x = 0.
    Image image(area.Width(), area.Height(), Rgb{0, 0, 0});
    image.FillRect(-area.left, 0, area.Width(), area.Height(), kDesktopColour);
    for (const Rect& r : windows)
      image.FillRect(r.left - area.left, r.top - area.top, r.right - area.left, r.bottom - area.top,
                     kRed);
    return image;
  };
  const Screen& screen = d.GetPlatform().screen;
  EXPECT_EQ(screen.Capture(area), expected({}));
  // A 45 x 30 rectangle at the screen's origin has no off-screen columns, so it is all desktop
  // colour.
  EXPECT_EQ(screen.Capture(Rect{0, 0, 45, 30}), Image(45, 30, kDesktopColour)) << "same size";
  const WindowId w = d.CreateWindow(Spec({0, 0, 10, 10}));
  EXPECT_EQ(screen.Capture(area), expected({{0, 0, 10, 10}}));
  EXPECT_EQ(screen.Capture(Rect{0, 0, 5, 5}), Image(5, 5, kRed)) << "another rectangle between";
  ASSERT_TRUE(d.MoveWindow(w, {20, 10, 30, 25}));
  EXPECT_EQ(screen.Capture(area), expected({{20, 10, 30, 25}}));
  // This window spans x -3 to 4, but only its on-screen part, x 0 to 4, shows; the off-screen
  // columns stay black.
  const WindowId second = d.CreateWindow(Spec({-3, 2, 4, 6}));
  EXPECT_EQ(screen.Capture(area), expected({{20, 10, 30, 25}, {0, 2, 4, 6}}));
  ASSERT_TRUE(d.DestroyWindow(w));
  ASSERT_TRUE(d.DestroyWindow(second));
  EXPECT_EQ(screen.Capture(area), expected({}));
}

}  // namespace
}  // namespace brovik::sim

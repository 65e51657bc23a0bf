// Behaviour every desktop backend must share, written against the `Platform` interface and a
// small harness (desktop_harness.h). A backend joins by adding its factory to the
// instantiation at the end of this file.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/tests/desktop_harness.h"

namespace brovik::testing {
namespace {

using Kind = WindowEvent::Kind;

// Five distinct colours let a capture tell which window drew a pixel; kBlack is what a capture
// reads wherever its rectangle falls outside the screen.
constexpr Rgb kRed{200, 30, 30};
constexpr Rgb kGreen{30, 200, 30};
constexpr Rgb kBlue{30, 30, 200};
constexpr Rgb kYellow{220, 220, 40};
constexpr Rgb kBlack{0, 0, 0};

// Each test runs once per backend factory and gets a fresh desktop. `ours_` records every window
// the test made, so orders and listings can be filtered to them on a desktop that also has other
// windows.
class Conformance : public ::testing::TestWithParam<HarnessFactory> {
 protected:
  void SetUp() override {
    // make() may return null when a backend cannot start; the ASSERT then ends the test before any
    // helper dereferences the harness.
    harness_ = GetParam().make();
    ASSERT_NE(harness_, nullptr) << "the desktop did not start";
  }

  Platform& P() { return harness_->GetPlatform(); }
  Windows& Win() { return P().windows; }

  // Goes through the harness so the window gets a solid colour for captures, and records it in
  // `ours_`. A window made by calling CreateTestWindow directly has to be added to `ours_` by
  // hand.
  WindowId Make(Rect rect, Rgb colour, WindowId parent = kNoWindow,
                std::string className = "BrovikTest", std::string title = "test window") {
    const WindowId w =
        harness_->CreateTestWindow(TestWindowSpec{className, title, rect, parent, colour});
    ours_.push_back(w);
    return w;
  }

  // The top-level order restricted to the windows this test made (a real desktop has others).
  std::vector<WindowId> OurTopLevelOrder() {
    // Keeps the order TopLevelWindows reports, topmost first, and only drops foreign windows, so
    // two windows of ours keep their relative order.
    std::vector<WindowId> out;
    for (WindowId w : Win().TopLevelWindows())
      if (std::find(ours_.begin(), ours_.end(), w) != ours_.end()) out.push_back(w);
    return out;
  }

  // Synthesised absolute move to a screen pixel.
  void MoveTo(Point p) {
    // Each axis is converted against its own screen extent; AbsoluteMovesLandOnTheRequestedPixel
    // checks that the cursor lands exactly on `p`.
    P().input.MoveMouseAbsolute(AbsoluteFromPixel(p.x, P().screen.Width()),
                                AbsoluteFromPixel(p.y, P().screen.Height()));
  }
  // Press and release with no move and no sleep between them, so repeated Clicks count as quick
  // presses at one place.
  void Click(MouseButton b) {
    P().input.MouseButtonDown(b);
    P().input.MouseButtonUp(b);
  }

  // A 1x1 capture at `p`. EXPECT rather than ASSERT lets the test go on, and a failed capture
  // yields a default Rgb, which the caller's own check then reports.
  Rgb PixelAt(Point p) {
    std::optional<Image> img = P().screen.Capture(Rect{p.x, p.y, p.x + 1, p.y + 1});
    EXPECT_TRUE(img.has_value());
    return img ? img->At(0, 0) : Rgb{};
  }

  std::unique_ptr<DesktopHarness> harness_;
  std::vector<WindowId> ours_;
};

// Builds an expected event from a kind, a window-relative position and a logical button; every
// other field keeps its default.
WindowEvent MouseEvent(Kind kind, Point at, LogicalButton button = LogicalButton::kPrimary) {
  WindowEvent e;
  e.kind = kind;
  e.position = at;
  e.button = button;
  return e;
}

// Reduces events to their kinds for tests that check only order, not positions.
std::vector<Kind> Kinds(const std::vector<WindowEvent>& events) {
  std::vector<Kind> out;
  for (const WindowEvent& e : events) out.push_back(e.kind);
  return out;
}

// ----- windows -----

TEST_P(Conformance, EnumerationFollowsRaiseLowerAndMinimise) {
  // Made in the order a, b, c, each new window on top, so the topmost-first order is c, b, a.
  // Raising a gives a, c, b; lowering c gives a, b, c.
  const WindowId a = Make({10, 10, 200, 200}, kRed);
  const WindowId b = Make({20, 20, 210, 210}, kGreen);
  const WindowId c = Make({30, 30, 220, 220}, kBlue);
  EXPECT_EQ(OurTopLevelOrder(), (std::vector{c, b, a}));

  harness_->Raise(a);
  EXPECT_EQ(OurTopLevelOrder(), (std::vector{a, c, b}));
  harness_->Lower(c);
  EXPECT_EQ(OurTopLevelOrder(), (std::vector{a, b, c}));

  harness_->Minimize(a);
  const std::vector<WindowId> order = OurTopLevelOrder();
  EXPECT_EQ(order.size(), 3u) << "a minimised window stays listed";
  EXPECT_LT(std::find(order.begin(), order.end(), b), std::find(order.begin(), order.end(), c))
      << "minimising does not reorder the other windows";
  EXPECT_TRUE(Win().IsMinimized(a));
  EXPECT_TRUE(Win().IsVisible(a)) << "a minimised window keeps its shown state";
  EXPECT_FALSE(Win().IsMinimized(b));
  // The minimised window no longer covers the others.
  EXPECT_EQ(Win().WindowAt({15, 15}), Win().DesktopWindow());
  EXPECT_EQ(Win().WindowAt({25, 25}), b);
}

// Rectangles are left, top, right, bottom, with right and bottom exclusive. The children of `page`
// are clipped by it, and a later sibling lies above an earlier one.
TEST_P(Conformance, WindowAtFindsTheDeepestVisibleWindow) {
  const WindowId page = Make({100, 100, 600, 500}, kRed, kNoWindow, "Browser", "Game");
  const WindowId left = Make({150, 150, 350, 350}, kGreen, page, "Pane");
  const WindowId inner = Make({160, 160, 200, 200}, kBlue, left, "Plugin");
  const WindowId right = Make({300, 300, 450, 450}, kYellow, page, "Pane");  // over `left`
  const WindowId cover = Make({500, 400, 700, 600}, kBlue, kNoWindow, "Other", "Other");

  struct Case {
    Point at;
    WindowId expected;
  };
  // (320, 320) lies in both panes, and the later `right` wins. (599, 399) is page's last column,
  // one row above where `cover` starts. (-1, 5) and (Width, 5) are one pixel off the screen on
  // each side.
  const Case cases[] = {
      {{170, 170}, inner},
      {{250, 250}, left},
      {{320, 320}, right},
      {{120, 120}, page},
      {{550, 450}, cover},
      {{599, 399}, page},
      {{50, 50}, Win().DesktopWindow()},
      {{-1, 5}, kNoWindow},
      {{P().screen.Width(), 5}, kNoWindow},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Win().WindowAt(c.at), c.expected) << "at " << c.at.x << "," << c.at.y;

  // A child reaching outside its parent is clipped by it.
  const WindowId overhang = Make({550, 120, 650, 160}, kGreen, page, "Pane");
  // (620, 130) lies inside `overhang` but beyond page's right edge at 600, so nothing but the
  // desktop shows there.
  EXPECT_EQ(Win().WindowAt({560, 130}), overhang);
  EXPECT_EQ(Win().WindowAt({620, 130}), Win().DesktopWindow());

  EXPECT_EQ(Win().Parent(inner), left);
  EXPECT_EQ(Win().Parent(left), page);
  EXPECT_EQ(Win().Parent(page), kNoWindow);
  // Siblings are listed newest first, and each window is followed by its own children: inner comes
  // after left.
  EXPECT_EQ(Win().Descendants(page), (std::vector{overhang, right, left, inner}));
  EXPECT_TRUE(Win().Descendants(inner).empty());
  EXPECT_EQ(Win().ClassName(inner), "Plugin");
  EXPECT_EQ(Win().Title(page), "Game");
}

// Made through the harness directly because the spec sets an instance name and a type. A spec that
// sets no type reads back as kNormal.
TEST_P(Conformance, ClassPartsAndTypeAsTheProgramSetThem) {
  TestWindowSpec browser{"Chromium", "Game - Chromium", {100, 100, 700, 600}, kNoWindow, kRed};
  browser.instanceName = "chromium";
  TestWindowSpec panel{"Panel", "panel", {0, 0, 800, 30}, kNoWindow, kBlue};
  panel.type = WindowType::kDock;
  const WindowId b = harness_->CreateTestWindow(browser);
  const WindowId d = harness_->CreateTestWindow(panel);
  ours_.insert(ours_.end(), {b, d});
  EXPECT_EQ(Win().ClassName(b), "Chromium");
  EXPECT_EQ(Win().InstanceName(b), "chromium");
  EXPECT_EQ(Win().Type(b), WindowType::kNormal);
  EXPECT_EQ(Win().Type(d), WindowType::kDock);
}

TEST_P(Conformance, ResizeKeepsPositionAndStacking) {
  const WindowId a = Make({40, 50, 240, 250}, kRed);
  const WindowId b = Make({60, 70, 260, 270}, kGreen);
  // Resizing keeps the top-left corner: {40, 50} with 300 by 120 gives {40, 50, 340, 170}. b stays
  // above a.
  ASSERT_TRUE(Win().ResizeWindow(a, 300, 120));
  EXPECT_EQ(Win().WindowRect(a), (Rect{40, 50, 340, 170}));
  EXPECT_EQ(OurTopLevelOrder(), (std::vector{b, a}));
  // A negative width is refused, and the rectangle stays as it was.
  EXPECT_FALSE(Win().ResizeWindow(a, -1, 10));
  EXPECT_EQ(Win().WindowRect(a), (Rect{40, 50, 340, 170}));
}

TEST_P(Conformance, MoveKeepsSizeAndStacking) {
  const WindowId a = Make({40, 50, 240, 250}, kRed);
  const WindowId b = Make({60, 70, 260, 270}, kGreen);
  const WindowId child = Make({50, 60, 90, 100}, kBlue, a);
  // a keeps its 200 by 200 size: {300, 20, 500, 220}. The child keeps its offset of 10, 10 from a
  // and its 40 by 40 size.
  ASSERT_TRUE(Win().MoveWindow(a, {300, 20}));
  EXPECT_EQ(Win().WindowRect(a), (Rect{300, 20, 500, 220}));
  EXPECT_EQ(Win().WindowRect(child), (Rect{310, 30, 350, 70})) << "children move along";
  EXPECT_EQ(OurTopLevelOrder(), (std::vector{b, a}));
  // (305, 25) lies in a but not in its child. (45, 55) is where a used to be, and b only starts at
  // (60, 70), so the desktop shows through.
  EXPECT_EQ(PixelAt({305, 25}), kRed);
  EXPECT_EQ(PixelAt({315, 35}), kBlue);
  EXPECT_EQ(PixelAt({45, 55}), harness_->DesktopColour());

  // The point given for a child is in screen coordinates: it lands at {400, 100} and keeps its
  // parent.
  ASSERT_TRUE(Win().MoveWindow(child, {400, 100}));
  EXPECT_EQ(Win().WindowRect(child), (Rect{400, 100, 440, 140}));
  EXPECT_EQ(Win().Parent(child), a);
  EXPECT_FALSE(Win().MoveWindow(Win().DesktopWindow(), {10, 10}));
}

TEST_P(Conformance, UnknownHandlesGetDefinedAnswers) {
  const WindowId gone = Make({0, 0, 100, 100}, kRed);
  harness_->DestroyTestWindow(gone);
  const WindowId fresh = Make({0, 0, 100, 100}, kGreen);
  EXPECT_NE(fresh, gone) << "handles are not reused";

  // Three handles with no live window behind them: none, a destroyed one and a made-up value. Each
  // query must give the empty answer, and each change must fail.
  for (WindowId w : {kNoWindow, gone, WindowId{0xDEADBEEF12345ull}}) {
    SCOPED_TRACE(w.value);
    EXPECT_FALSE(Win().IsWindow(w));
    EXPECT_FALSE(Win().IsVisible(w));
    EXPECT_FALSE(Win().IsMinimized(w));
    EXPECT_EQ(Win().ClassName(w), "");
    EXPECT_EQ(Win().InstanceName(w), "");
    EXPECT_EQ(Win().Title(w), "");
    EXPECT_EQ(Win().Type(w), WindowType::kNormal);
    EXPECT_EQ(Win().WindowRect(w), std::nullopt);
    EXPECT_EQ(Win().Parent(w), kNoWindow);
    EXPECT_TRUE(Win().Descendants(w).empty());
    EXPECT_FALSE(Win().ResizeWindow(w, 10, 10));
    EXPECT_FALSE(Win().MoveWindow(w, {10, 10}));
  }
  const WindowId desktop = Win().DesktopWindow();
  EXPECT_TRUE(Win().IsWindow(desktop));
  // The desktop window is a real window that spans the whole screen, and it cannot be resized.
  EXPECT_EQ(Win().WindowRect(desktop), (Rect{0, 0, P().screen.Width(), P().screen.Height()}));
  EXPECT_FALSE(Win().ResizeWindow(desktop, 10, 10));
  const std::vector<WindowId> top = Win().TopLevelWindows();
  EXPECT_EQ(std::count(top.begin(), top.end(), gone), 0);
}

// ----- screen -----

TEST_P(Conformance, CaptureComposesWindowsBottomToTopAndClips) {
  const int w = P().screen.Width();
  Make({-50, -50, 100, 100}, kRed);  // partly off-screen
  const WindowId top = Make({50, 50, 200, 200}, kGreen);
  Make({150, 150, 260, 260}, kBlue, top);  // child, clipped at 200
  const WindowId hidden = Make({300, 10, 400, 110}, kYellow);
  harness_->Minimize(hidden);
  Make({w - 20, 10, w + 80, 110}, kYellow);  // hangs off the right edge

  // A rectangle that starts off-screen: the off-screen part is black.
  std::optional<Image> img = P().screen.Capture(Rect{-10, -10, 290, 290});
  ASSERT_TRUE(img.has_value());
  ASSERT_EQ(img->Width(), 300);
  ASSERT_EQ(img->Height(), 300);
  // The capture starts at (-10, -10), so pixel (x + 10, y + 10) of the image is screen pixel (x,
  // y).
  auto at = [&](int x, int y) { return img->At(x + 10, y + 10); };  // screen coordinates
  EXPECT_EQ(at(-5, 40), kBlack);
  EXPECT_EQ(at(5, 5), kRed);
  EXPECT_EQ(at(60, 60), kGreen) << "the upper window wins";
  // (99, 40) is red's last column, above green, which starts at y 50. (120, 30) lies right of red
  // and above green.
  EXPECT_EQ(at(99, 40), kRed);
  EXPECT_EQ(at(170, 170), kBlue) << "children draw over their parent";
  EXPECT_EQ(at(210, 210), harness_->DesktopColour()) << "children are clipped to the parent";
  EXPECT_EQ(at(120, 30), harness_->DesktopColour());

  EXPECT_EQ(PixelAt({350, 50}), harness_->DesktopColour()) << "minimised windows are not drawn";

  // The capture covers screen columns w-30 to w+9. Image index 10 is column w-20, where the yellow
  // window starts, index 29 is the last screen column, and index 30 is the first off-screen one.
  std::optional<Image> edge = P().screen.Capture(Rect{w - 30, 20, w + 10, 21});
  ASSERT_TRUE(edge.has_value());
  ASSERT_EQ(edge->Width(), 40);
  EXPECT_EQ(edge->At(0, 0), harness_->DesktopColour());
  EXPECT_EQ(edge->At(10, 0), kYellow);
  EXPECT_EQ(edge->At(29, 0), kYellow);
  EXPECT_EQ(edge->At(30, 0), kBlack);
  EXPECT_EQ(edge->At(39, 0), kBlack);

  // A capture entirely off the screen still succeeds and is all black.
  std::optional<Image> nowhere = P().screen.Capture(Rect{-100, -100, -90, -90});
  ASSERT_TRUE(nowhere.has_value());
  EXPECT_EQ(*nowhere, Image(10, 10, kBlack));
}

TEST_P(Conformance, BadCaptureRectanglesAreRefused) {
  const int big = Screen::kMaxCaptureSide + 1;
  // Zero width, zero height, an inverted rectangle, an empty one, and a side one past
  // kMaxCaptureSide in each direction.
  for (Rect r : {Rect{10, 10, 10, 20}, Rect{10, 10, 20, 10}, Rect{30, 30, 20, 40}, Rect{0, 0, 0, 0},
                 Rect{0, 0, big, 1}, Rect{0, 0, 1, big}}) {
    EXPECT_EQ(P().screen.Capture(r), std::nullopt)
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST_P(Conformance, CaptureQuantisesToTheDisplayDepth) {
  const Rgb colour{0x12, 0x34, 0x56};
  Make({0, 0, 50, 50}, colour);
  struct Case {
    int bitsPerPixel;
    Rgb expected;
  };
  // 16 bits: 5-6-5, each channel widened back by repeating its high bits.
  const Case cases[] = {{32, colour}, {24, colour}, {16, Rgb{0x10, 0x34, 0x52}}, {32, colour}};
  // A desktop may lack a depth (X servers of depth 24 keep pixels in 32 bits, so none has 24
  // bits per pixel): the other depths are still checked.
  std::vector<int> unavailable;
  for (const Case& c : cases) {
    if (!harness_->SetBitsPerPixel(c.bitsPerPixel)) {
      unavailable.push_back(c.bitsPerPixel);
      continue;
    }
    EXPECT_EQ(P().screen.BitsPerPixel(), c.bitsPerPixel);
    EXPECT_EQ(PixelAt({10, 10}), c.expected) << c.bitsPerPixel << " bits";
  }
  if (!unavailable.empty()) {
    ::testing::Message bits;
    for (int b : unavailable) bits << b << " ";
    // The skip comes after the loop, so the depths that could be set have been checked and
    // reported first.
    GTEST_SKIP() << "this desktop cannot switch to " << bits
                 << "bits; the other depths were checked";
  }
}

// ----- input -----

TEST(AbsoluteCoordinates, EveryPixelRoundTrips) {
  EXPECT_EQ(AbsoluteFromPixel(960, 1920), 32784);
  EXPECT_EQ(PixelFromAbsolute(32784, 1920), 960);
  // Every pixel of each extent must survive the round trip, from the smallest extent of 2 up to
  // 32768.
  for (int extent : {2, 3, 640, 1080, 1366, 1920, 2560, 4321, 7680, 32768}) {
    EXPECT_EQ(AbsoluteFromPixel(0, extent), 0);
    EXPECT_EQ(PixelFromAbsolute(kAbsoluteMax, extent), extent - 1);
    for (int p = 0; p < extent; ++p)
      ASSERT_EQ(PixelFromAbsolute(AbsoluteFromPixel(p, extent), extent), p)
          << "pixel " << p << " of " << extent;
  }
  // Absolute values outside the range clamp to the first and last pixel.
  EXPECT_EQ(PixelFromAbsolute(-5, 1920), 0);
  EXPECT_EQ(PixelFromAbsolute(70000, 1920), 1919);
}

TEST_P(Conformance, AbsoluteMovesLandOnTheRequestedPixel) {
  const int w = P().screen.Width();
  const int h = P().screen.Height();
  // Corners, centre and an arbitrary point, each read back through CursorPosition.
  for (Point p : {Point{0, 0}, Point{w / 2, h / 2}, Point{w - 1, h - 1}, Point{123, 457}}) {
    MoveTo(p);
    EXPECT_EQ(P().input.CursorPosition(), p);
  }
}

TEST_P(Conformance, PressGrabsThePointerUntilRelease) {
  const WindowId a = Make({100, 100, 300, 300}, kRed);
  const WindowId b = Make({300, 100, 500, 300}, kGreen);
  MoveTo({150, 160});
  // Drains the move event that entering a produced, so only the grabbed sequence is compared.
  harness_->TakeEvents(a);

  P().input.MouseButtonDown(MouseButton::kLeft);
  MoveTo({400, 200});  // over b, but a holds the pointer
  P().input.MouseButtonUp(MouseButton::kLeft);
  // Positions are relative to a's top-left (100, 100): (150, 160) becomes (50, 60), and (400, 200)
  // becomes (300, 100), outside a but still sent to it.
  EXPECT_EQ(harness_->TakeEvents(a), (std::vector{MouseEvent(Kind::kButtonDown, {50, 60}),
                                                  MouseEvent(Kind::kMouseMove, {300, 100}),
                                                  MouseEvent(Kind::kButtonUp, {300, 100})}));
  EXPECT_TRUE(harness_->TakeEvents(b).empty());

  // Released: the pointer goes back to the window under it.
  MoveTo({410, 200});
  Click(MouseButton::kRight);
  // Relative to b's top-left (300, 100), the point (410, 200) becomes (110, 100). The right button
  // arrives as kSecondary because the buttons are not swapped.
  EXPECT_EQ(harness_->TakeEvents(b),
            (std::vector{MouseEvent(Kind::kMouseMove, {110, 100}),
                         MouseEvent(Kind::kButtonDown, {110, 100}, LogicalButton::kSecondary),
                         MouseEvent(Kind::kButtonUp, {110, 100}, LogicalButton::kSecondary)}));
  EXPECT_TRUE(harness_->TakeEvents(a).empty());

  // A second button pressed during a grab goes to the grabbing window too; the grab ends only
  // when the last button is up.
  MoveTo({200, 200});
  P().input.MouseButtonDown(MouseButton::kLeft);
  MoveTo({450, 200});
  P().input.MouseButtonDown(MouseButton::kMiddle);
  P().input.MouseButtonUp(MouseButton::kLeft);
  MoveTo({460, 200});
  P().input.MouseButtonUp(MouseButton::kMiddle);
  // The moves and presses over b, the middle press included, all reach a: seven events in order.
  EXPECT_EQ(Kinds(harness_->TakeEvents(a)),
            (std::vector{Kind::kMouseMove, Kind::kButtonDown, Kind::kMouseMove, Kind::kButtonDown,
                         Kind::kButtonUp, Kind::kMouseMove, Kind::kButtonUp}));
  EXPECT_TRUE(harness_->TakeEvents(b).empty());
}

TEST_P(Conformance, PhysicalButtonsMapToLogicalOnes) {
  const WindowId a = Make({100, 100, 300, 300}, kRed);
  MoveTo({120, 120});
  struct Case {
    bool swapped;
    MouseButton physical;
    LogicalButton logical;
  };
  const Case cases[] = {
      {false, MouseButton::kLeft, LogicalButton::kPrimary},
      {false, MouseButton::kRight, LogicalButton::kSecondary},
      {false, MouseButton::kMiddle, LogicalButton::kMiddle},
      {true, MouseButton::kLeft, LogicalButton::kSecondary},
      {true, MouseButton::kRight, LogicalButton::kPrimary},
      {true, MouseButton::kMiddle, LogicalButton::kMiddle},
  };
  // The cursor stays still, so each case yields exactly a press and a release; the events drained
  // first belong to the earlier case.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "swapped " << c.swapped << " physical " << static_cast<int>(c.physical));
    harness_->SetButtonsSwapped(c.swapped);
    EXPECT_EQ(P().input.ButtonsSwapped(), c.swapped);
    harness_->TakeEvents(a);
    P().input.MouseButtonDown(c.physical);
    EXPECT_TRUE(P().input.IsButtonDown(c.physical)) << "the physical button is reported";
    P().input.MouseButtonUp(c.physical);
    EXPECT_FALSE(P().input.IsButtonDown(c.physical));
    const std::vector<WindowEvent> events = harness_->TakeEvents(a);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].button, c.logical);
    EXPECT_EQ(events[1].button, c.logical);
    P().clock.Sleep(harness_->DoubleClickTimeMs() + 100);  // no double clicks between cases
  }
}

// Input made by the user through the harness, not synthesised by the program, must show in
// CursorPosition and IsButtonDown just the same.
TEST_P(Conformance, TheUsersHeldButtonIsReported) {
  Make({100, 100, 300, 300}, kRed);
  harness_->UserMoveCursor({140, 150});
  EXPECT_EQ(P().input.CursorPosition(), (Point{140, 150}));
  EXPECT_FALSE(P().input.IsButtonDown(MouseButton::kLeft));
  harness_->UserPress(MouseButton::kLeft);
  EXPECT_TRUE(P().input.IsButtonDown(MouseButton::kLeft));
  EXPECT_FALSE(P().input.IsButtonDown(MouseButton::kRight));
  harness_->UserRelease(MouseButton::kLeft);
  EXPECT_FALSE(P().input.IsButtonDown(MouseButton::kLeft));
}

TEST_P(Conformance, DoubleClickNeedsTimeDistanceButtonAndWindow) {
  const Tick t = harness_->DoubleClickTimeMs();
  // Half the distance is the farthest offset that must still count as a double click; one pixel
  // more must not.
  const int reach = harness_->DoubleClickDistance() / 2;
  struct Case {
    const char* name;
    Tick gap;
    int dx;
    MouseButton second;
    Kind expected;
  };
  const Case cases[] = {
      {"quick, same place", t / 2, 0, MouseButton::kLeft, Kind::kDoubleClick},
      {"quick, at the edge of the distance", t / 2, reach, MouseButton::kLeft, Kind::kDoubleClick},
      {"quick, beyond the distance", t / 2, reach + 1, MouseButton::kLeft, Kind::kButtonDown},
      {"too slow", 2 * t, 0, MouseButton::kLeft, Kind::kButtonDown},
      {"other button", t / 2, 0, MouseButton::kRight, Kind::kButtonDown},
      // The first press lands on the last pixel of the left window.
      {"other window", t / 2, 1, MouseButton::kLeft, Kind::kButtonDown},
  };
  const WindowId left = Make({100, 100, 300, 300}, kRed);
  const WindowId right = Make({300, 100, 500, 300}, kGreen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 299 is the last column of `left`, whose right edge at 300 is exclusive, so a step of dx 1
    // lands in `right`.
    const Point first = std::string(c.name) == "other window" ? Point{299, 200} : Point{200, 200};
    MoveTo(first);
    Click(MouseButton::kLeft);
    P().clock.Sleep(c.gap);
    MoveTo({first.x + c.dx, first.y});
    P().input.MouseButtonDown(c.second);
    P().input.MouseButtonUp(c.second);
    // Both windows are drained, so a second press landing in `right` is still seen. Moves and
    // releases are filtered out.
    std::vector<WindowEvent> events = harness_->TakeEvents(left);
    for (const WindowEvent& e : harness_->TakeEvents(right)) events.push_back(e);
    std::vector<Kind> presses;
    for (const WindowEvent& e : events)
      if (e.kind == Kind::kButtonDown || e.kind == Kind::kDoubleClick) presses.push_back(e.kind);
    EXPECT_EQ(presses, (std::vector{Kind::kButtonDown, c.expected}));
    // Waits twice the double-click time so the next case's first press starts a new click.
    P().clock.Sleep(2 * t);
  }

  // A third quick press starts a new click.
  MoveTo({200, 200});
  // The third press follows a completed double click, so it must count as a plain press, not a
  // second double click.
  for (int i = 0; i < 3; ++i) Click(MouseButton::kLeft);
  std::vector<Kind> presses;
  for (const WindowEvent& e : harness_->TakeEvents(left))
    if (e.kind != Kind::kMouseMove && e.kind != Kind::kButtonUp) presses.push_back(e.kind);
  EXPECT_EQ(presses, (std::vector{Kind::kButtonDown, Kind::kDoubleClick, Kind::kButtonDown}));
}

TEST_P(Conformance, KeysGoToTheForegroundWindow) {
  const WindowId a = Make({100, 100, 300, 300}, kRed);
  const WindowId b = Make({300, 100, 500, 300}, kGreen);
  harness_->Activate(a);
  EXPECT_EQ(Win().ForegroundWindow(), a);
  // The cursor rests over b, yet keyboard input follows the foreground window a.
  MoveTo({400, 200});  // the pointer over b does not matter
  // Drains the activation and move events so only key events remain.
  harness_->TakeEvents(a);
  harness_->TakeEvents(b);
  P().input.KeyDown(kKeyControl);
  P().input.KeyDown(kKeyZero);
  P().input.KeyUp(kKeyZero);
  P().input.KeyUp(kKeyControl);
  std::vector<std::pair<Kind, VirtualKey>> keys;
  for (const WindowEvent& e : harness_->TakeEvents(a)) keys.emplace_back(e.kind, e.key);
  EXPECT_EQ(keys, (std::vector<std::pair<Kind, VirtualKey>>{{Kind::kKeyDown, kKeyControl},
                                                            {Kind::kKeyDown, kKeyZero},
                                                            {Kind::kKeyUp, kKeyZero},
                                                            {Kind::kKeyUp, kKeyControl}}));
  EXPECT_TRUE(harness_->TakeEvents(b).empty());
}

// ----- time -----

TEST_P(Conformance, EventWaitsTimeOutAndResetThemselves) {
  Clock& clock = P().clock;
  std::unique_ptr<Event> event = clock.CreateEvent();

  Tick start = clock.TickCount();
  // A zero timeout on an unset event returns at once. The 120 ms wait must pass at least that much
  // clock time, and GE allows a real clock's overshoot.
  EXPECT_EQ(event->Wait(0), WaitResult::kTimedOut);
  EXPECT_EQ(event->Wait(120), WaitResult::kTimedOut);
  EXPECT_GE(clock.TickCount() - start, 120);

  event->Set();
  start = clock.TickCount();
  EXPECT_EQ(event->Wait(60'000), WaitResult::kSignalled);
  EXPECT_LT(clock.TickCount() - start, 60'000) << "a signalled wait returns at once";
  // The signalled wait consumed the signal, so the event is unset again without a Reset.
  EXPECT_EQ(event->Wait(0), WaitResult::kTimedOut) << "the wait reset the event";

  event->Set();
  // Reset clears a signal that no wait has taken yet.
  event->Reset();
  EXPECT_EQ(event->Wait(10), WaitResult::kTimedOut);

  start = clock.TickCount();
  clock.Sleep(75);
  EXPECT_GE(clock.TickCount() - start, 75);
}

// Each test runs on the simulated desktop and on both X11 setups, named after each factory's
// `name`.
INSTANTIATE_TEST_SUITE_P(Backends, Conformance,
                         ::testing::Values(SimHarnessFactory(), X11OpenboxHarnessFactory(),
                                           X11BareHarnessFactory()),
                         [](const ::testing::TestParamInfo<HarnessFactory>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace brovik::testing

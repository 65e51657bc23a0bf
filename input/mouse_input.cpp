#include "input/mouse_input.h"

#include <algorithm>
#include <cstdlib>

namespace brovik {

namespace {

// The pause between the two clicks of a double click.
constexpr Tick kDoubleClickGapMs = 10;
// A drag's pause at each waypoint, at the point beside the target, and on the target.
constexpr Tick kWaypointPauseMs = 50;
constexpr Tick kBesideTargetPauseMs = 50;
constexpr Tick kOnTargetPauseMs = 100;
// The hold on the target before the release, besides the jitter and the hold extra.
constexpr Tick kTargetHoldMs = 8;
// A release that did not arrive (the button still reads as down) is sent again, at most this
// many times more.
constexpr int kReleaseRetries = 3;

// One step of a drag toward the target on one axis: up when the target lies strictly beyond,
// otherwise down (a step of 0 when the two are equal).
int Toward(int from, int to, int step, int times) {
  return to > from ? from + step * times : from - step * times;
}

}  // namespace

std::uint64_t JitterSource::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

MouseInput::MouseInput(Platform& platform, StopRequest& stop)
    : platform_(platform), stop_(stop), jitter_(platform.random.Seed(kJitterSeedPurpose)) {}

void MouseInput::MoveMouseTo(int x, int y) {
  const int w = platform_.screen.Width();
  const int h = platform_.screen.Height();
  platform_.input.MoveMouseAbsolute(AbsoluteFromPixel(x, w), AbsoluteFromPixel(y, h));
}

std::optional<Point> MouseInput::WindowToScreen(WindowId window, Point p) const {
  const std::optional<Rect> outer = platform_.windows.WindowRect(window);
  if (!outer) return std::nullopt;
  return Point{p.x + outer->left, p.y + outer->top};
}

bool MouseInput::IsMouseButtonDown(bool secondary) const {
  const bool right = secondary != platform_.input.ButtonsSwapped();
  return platform_.input.IsButtonDown(right ? MouseButton::kRight : MouseButton::kLeft);
}

MouseButton MouseInput::PhysicalForClick(ButtonCode button) const {
  if (button == ButtonCode::kMiddle) return MouseButton::kMiddle;
  if (platform_.input.ButtonsSwapped())
    button = button == ButtonCode::kPrimary ? ButtonCode::kSecondary : ButtonCode::kPrimary;
  return button == ButtonCode::kPrimary ? MouseButton::kLeft : MouseButton::kRight;
}

MouseButton MouseInput::PhysicalForDrag(ButtonCode button) const {
  const bool primary = button == ButtonCode::kPrimary;
  // Swapping exchanges the two buttons; the middle button drags as the secondary one.
  const bool left = primary != platform_.input.ButtonsSwapped();
  return left ? MouseButton::kLeft : MouseButton::kRight;
}

bool MouseInput::AnyButtonDown() const {
  const Input& input = platform_.input;
  return input.IsButtonDown(MouseButton::kLeft) || input.IsButtonDown(MouseButton::kRight) ||
         input.IsButtonDown(MouseButton::kMiddle);
}

bool MouseInput::ReadyToPress(WindowId window, Point screen) const {
  if (platform_.input.CursorPosition() != screen) return false;
  const Windows& windows = platform_.windows;
  WindowId hit = windows.WindowAt(screen);
  while (hit && hit != window) hit = windows.Parent(hit);
  return hit == window;
}

void MouseInput::Release(MouseButton button) {
  platform_.input.MouseButtonUp(button);
  for (int k = 0; k < kReleaseRetries && platform_.input.IsButtonDown(button); ++k)
    platform_.input.MouseButtonUp(button);
}

void MouseInput::ReleaseStalePress() {
  if (lastPressed_ && lastPlaced_ && platform_.input.IsButtonDown(*lastPressed_) &&
      platform_.input.CursorPosition() == *lastPlaced_)
    Release(*lastPressed_);
}

bool MouseInput::Press(MouseButton button, Point at, Tick holdExtra) {
  lastPressed_ = button;
  platform_.input.MouseButtonDown(button);
  const bool held = Pause(NextJitter() + holdExtra);
  ReleaseAt(button, at);
  return held;
}

void MouseInput::ReleaseAt(MouseButton button, Point at) {
  // A hand that moved the cursor meanwhile does not decide where the release goes.
  if (platform_.input.CursorPosition() != at) MoveTo(at);
  Release(button);
}

bool MouseInput::ClickAt(WindowId window, Point p, ButtonCode button, bool restore,
                         bool doubleClick, const ClickTiming& timing) {
  const MouseButton physical = PhysicalForClick(button);
  if (!platform_.windows.IsWindow(window) || AnyButtonDown()) return false;
  const Point saved = restore ? platform_.input.CursorPosition() : Point{};
  const std::optional<Point> target = WindowToScreen(window, p);
  if (!target) return false;
  MoveTo(*target);
  // Each press only where it reaches the window, and only while nobody else holds a button.
  auto pressHere = [&] {
    return !AnyButtonDown() && ReadyToPress(window, *target) &&
           Press(physical, *target, timing.holdExtra);
  };
  bool done = Pause(timing.pressDelay) && pressHere();
  if (done && doubleClick) done = Pause(kDoubleClickGapMs) && pressHere();
  if (done) done = Pause(timing.restoreDelay);
  Restore(restore, saved);
  return done;
}

bool MouseInput::ClickInRect(WindowId window, const Rect& rect, ButtonCode button, bool restore,
                             const ClickTiming& timing) {
  const int x = rect.left + jitter_.Below(std::max(1, rect.Width()));
  const int y = rect.top + jitter_.Below(std::max(1, rect.Height()));
  return ClickAt(window, {x, y}, button, restore, false, timing);
}

bool MouseInput::DragTo(WindowId window, Point from, Point to, ButtonCode button, bool restore,
                        const DragTiming& timing) {
  const MouseButton physical = PhysicalForDrag(button);
  if (!platform_.windows.IsWindow(window) || AnyButtonDown()) return false;
  const Point saved = restore ? platform_.input.CursorPosition() : Point{};
  const std::optional<Point> a = WindowToScreen(window, from);
  const std::optional<Point> b = WindowToScreen(window, to);
  if (!a || !b) return false;

  MoveTo(*a);
  if (!Pause(timing.pressDelay) || AnyButtonDown() || !ReadyToPress(window, *a)) {
    Restore(restore, saved);
    return false;
  }
  lastPressed_ = physical;
  platform_.input.MouseButtonDown(physical);
  const int parts = timing.secondWaypoint ? 3 : 2;
  const int sx = std::abs(b->x - a->x) / parts;
  const int sy = std::abs(b->y - a->y) / parts;
  auto waypoint = [&](int k) {
    return Point{Toward(a->x, b->x, sx, k), Toward(a->y, b->y, sy, k)};
  };
  // Each stage moves, then pauses; a stop in any pause releases the button at once. A window
  // closed under the drag no longer holds the pointer: every further move, the button down,
  // would drag over whatever lies beneath, so the drag ends where the cursor is.
  bool held = Pause(timing.afterPressDelay);
  bool windowGone = false;
  auto stillThere = [&] {
    windowGone = windowGone || !platform_.windows.IsWindow(window);
    return !windowGone;
  };
  for (int k = 1; held && k < parts && stillThere(); ++k) {
    MoveTo(waypoint(k));
    held = Pause(kWaypointPauseMs);
  }
  if (held && stillThere()) {
    MoveTo({b->x + 1, b->y - 1});
    held = Pause(kBesideTargetPauseMs);
  }
  if (held && stillThere()) {
    MoveTo(*b);
    held = Pause(kOnTargetPauseMs) && Pause(kTargetHoldMs + NextJitter() + timing.holdExtra);
  }
  if (!stillThere()) {
    Release(physical);
    Restore(restore, saved);
    return false;
  }
  // A drag cut short puts the cards back where they came from.
  ReleaseAt(physical, held ? *b : *a);
  if (held) held = Pause(timing.restoreDelay);
  Restore(restore, saved);
  return held;
}

bool MouseInput::WaitPumping(Tick ms) {
  if (ms <= 0) return !StopRequested();
  // Without a pump there is nothing to do between the sleeps: one wait of the whole time.
  if (!pump_) return Pause(ms);
  Clock& clock = platform_.clock;
  const Tick start = clock.TickCount();
  while (clock.TickCount() - start < ms) {
    pump_();
    if (!Pause(1)) return false;
  }
  return true;
}

}  // namespace brovik

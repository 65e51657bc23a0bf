#pragma once
// A simulated desktop in memory, with a virtual clock: the ground of every test that needs a
// screen, windows, a mouse or time.
//
// What it simulates
// - A display of any size, 8, 16, 24 or 32 bits per pixel, with a settable logical DPI. A
//   capture composes the visible, non-minimised windows from the bottom of the z-order to the
//   top, each clipped to its parent; pixels outside every window are kDesktopColour. On a
//   16-bit display captured colours are quantised to 5-6-5, on an 8-bit one to 3-3-2 (each
//   channel widened back to 8 bits by repeating its high bits).
// - Windows with a class name, title, outer rectangle, visibility, minimised state, parent and
//   children, a z-order among siblings, and one foreground top-level window.
// - Input as a window system delivers it. The pointer moves; presses and releases go to the
//   deepest window under the pointer, except that the first press grabs the pointer for its
//   window until the last button is released (moves and releases then go to that window,
//   even outside it). A second press of the same logical button on the same window within
//   the double-click time and distance of the first arrives as WindowEvent::kDoubleClick (a
//   third press starts over). Physical buttons are mapped to logical ones (swapped buttons
//   exchange left and right; middle stays). A press activates and raises the top-level window
//   it lands in (click to focus) unless SimOptions::clickActivates is off. Keys go to the
//   foreground window. Synthesised input (the `Input` of GetPlatform()) and the user's hand
//   (User... below) go through the same path and share one state per button.
// - Virtual time. The clock starts at SimOptions::startTick and moves only when some thread
//   sleeps or waits (or a test calls AdvanceTime): it jumps ahead at once, running the timers
//   that fall due on the way in order of their due time (ties in the order they were set),
//   each at its own due time. An event wait returns kSignalled as soon as the event is set
//   (also by a timer during the wait), else times out after advancing the whole timeout.
//   Nothing depends on real time, so a run is a function of its seed and its inputs.
//
// Hosting a window's content (the practice table, a coloured test window)
//   Give CreateWindow a WindowClient. The desktop calls it, always with its lock held and on
//   the thread that causes the call:
//   - Paint(canvas) at every capture whose rectangle meets the window: `canvas` is
//     window-sized (its outer rectangle), filled with WindowSpec::colour; draw the window's
//     whole look into it from the client's state.
//   - OnInput(event) for every mouse event routed to the window and every key event while
//     it is the foreground window; positions are window coordinates (from the outer
//     rectangle's top-left corner).
//   - OnResize(width, height) after the window's size changed.
//   A client may call back into the desktop from these (the lock is recursive), for example
//   to set a timer: SetTimer(window, delay, callback) runs `callback` once `delay` virtual
//   milliseconds later (periodically when a period is given), until KillTimer or until the
//   window is destroyed. A client must not block on another thread that uses the desktop.
//
//     class TableWindow : public sim::WindowClient { ... Paint, OnInput ... };
//     auto table = std::make_shared<TableWindow>();
//     sim::WindowSpec spec{.className = "BrovikTable", .title = "Practice table",
//                          .rect = {100, 80, 948, 680}};
//     const WindowId id = desktop.CreateWindow(spec, table);
//     desktop.SetTimer(id, 40, [table] { table->Animate(); }, 40);  // every 40 ms
//
// Thread safety: every member may be called from any thread; one lock serialises them.
// Virtual time is shared: a sleep on one thread advances the clock that all threads see. A
// wait never blocks in real time: an event that only another thread would set times out at
// once (in virtual time). Events made by GetPlatform().clock must not outlive the desktop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window_event.h"
#include "platform/windows.h"

namespace brovik::sim {

// Pixels outside every window (a plain desktop background).
inline constexpr Rgb kDesktopColour{58, 110, 165};

// The largest width or height of a window. Every capture paints the whole window, so the
// limit keeps a runaway size from asking for gigabytes.
inline constexpr int kMaxWindowSide = 8192;

struct SimOptions {
  int width = 1920;
  int height = 1080;
  int bitsPerPixel = 32;
  int logicalDpi = 96;
  // The one seed every random choice of a run derives from (see SimDesktop::SubSeed).
  std::uint64_t seed = 1;
  // The tick count when the desktop is made; far from 0 so that code treating a tick of 0 as
  // "never" is caught.
  Tick startTick = 1'000'000;
  // The longest time between the presses of a double click, and the double-click distance:
  // the second press lies at most doubleClickDistance / 2 pixels from the first on each axis.
  Tick doubleClickTimeMs = 500;
  int doubleClickDistance = 4;
  bool clickActivates = true;
};

// The content of a window; see "Hosting a window's content" above.
class WindowClient {
 public:
  virtual ~WindowClient() = default;
  virtual void Paint(Image& canvas) = 0;
  virtual void OnInput(const WindowEvent& /*event*/) {}
  virtual void OnResize(int /*width*/, int /*height*/) {}
};

struct WindowSpec {
  std::string className = {};
  std::string title = {};
  std::string instanceName = {};
  WindowType type = WindowType::kNormal;
  Rect rect = {};               // outer rectangle in screen pixels
  WindowId parent = kNoWindow;  // kNoWindow for a top-level window
  Rgb colour{192, 192, 192};    // the canvas colour before the client paints
  bool visible = true;
  bool minimized = false;
};

struct TimerId {
  std::uint64_t value = 0;
  constexpr explicit operator bool() const { return value != 0; }
  friend constexpr bool operator==(TimerId, TimerId) = default;
};

// One call of the platform's `Input` as the desktop received it, for tests of the code that
// synthesises input (the user's hand is not recorded).
struct InputRecord {
  enum class Kind : std::uint8_t { kMove, kButtonDown, kButtonUp, kKeyDown, kKeyUp };

  Kind kind = Kind::kMove;
  Tick time = 0;                            // virtual tick of the call
  Point position = {};                      // the pointer after the call, screen pixels
  MouseButton button = MouseButton::kLeft;  // button calls only
  VirtualKey key = 0;                       // key calls only

  friend bool operator==(const InputRecord&, const InputRecord&) = default;
};

class SimDesktop {
 public:
  explicit SimDesktop(const SimOptions& options = {});
  ~SimDesktop();
  SimDesktop(const SimDesktop&) = delete;
  SimDesktop& operator=(const SimDesktop&) = delete;

  // The platform the engine is given; it lives as long as the desktop.
  Platform& GetPlatform();

  // --- Windows (each answers false / kNoWindow for unknown handles) ---

  // A new window, topmost among its siblings, or kNoWindow when the parent is unknown, the
  // rectangle inverted or a side longer than kMaxWindowSide. `client` may be null: the window
  // then shows only its colour.
  WindowId CreateWindow(const WindowSpec& spec, std::shared_ptr<WindowClient> client = nullptr);
  // Destroys the window, its descendants and their timers; a grab or foreground it held ends.
  bool DestroyWindow(WindowId w);
  // Moves and sizes the outer rectangle (the same limits as CreateWindow; ResizeWindow of the
  // platform keeps them too); descendants move with it.
  bool MoveWindow(WindowId w, const Rect& rect);
  bool SetTitle(WindowId w, std::string_view title);
  bool ShowWindow(WindowId w, bool visible);
  // Minimising keeps the window's place in the z-order and its rectangle; a minimised window
  // is neither drawn nor hit by the pointer, and loses the foreground.
  bool MinimizeWindow(WindowId w, bool minimized);
  // Topmost / bottommost among its siblings.
  bool RaiseWindow(WindowId w);
  bool LowerWindow(WindowId w);
  // Makes the top-level window the foreground window and raises it. kNoWindow clears it.
  bool SetForegroundWindow(WindowId w);

  // --- Virtual time ---

  Tick Now() const;
  // Advances the clock by `ms`, running due timers, as a sleep does.
  void AdvanceTime(Tick ms);
  // A timer of `owner` that runs `callback` `delayMs` from now, then every `periodMs` when
  // that is positive. A negative delay counts as 0: the timer runs at the next advance.
  TimerId SetTimer(WindowId owner, Tick delayMs, std::function<void()> callback, Tick periodMs = 0);
  bool KillTimer(TimerId timer);

  // --- The display ---

  void SetBitsPerPixel(int bitsPerPixel);  // 8, 16, 24 or 32; other values are ignored
  void SetLogicalDpi(int dpi);

  // --- The user's hand ---

  void SetButtonsSwapped(bool swapped);
  void UserMoveCursor(Point screen);
  void UserPressButton(MouseButton physical);
  void UserReleaseButton(MouseButton physical);

  // --- Watching synthesised input ---

  // Starts or stops recording the calls of GetPlatform().input (off at first).
  void RecordInput(bool on);
  // The calls recorded since the last take, oldest first.
  std::vector<InputRecord> TakeRecordedInput();

  // --- Determinism ---

  std::uint64_t Seed() const;
  // A seed for one purpose ("table deals", "input jitter"), derived from the run's seed, so
  // every random stream of a run follows from the one seed.
  std::uint64_t SubSeed(std::string_view purpose) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace brovik::sim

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
// - Virtual time, below. Only the moment a RunBlocking call comes back and the deadlock
//   watchdog see real time, so a run is a function of its seed and its inputs.
//
// Virtual time
//   The clock starts at SimOptions::startTick and moves only while every thread that uses it
//   waits; then it jumps straight to the next moment when one of them has something to do.
//   - Clock threads. A thread uses the clock while it is registered (Clock::RegisterThread,
//     or started by Clock::StartThread), and an unregistered thread for the length of each
//     wait it makes. Waits are Sleep, an event wait, WaitPumping's sleeps, AdvanceTime,
//     StartedThread::Join and RunBlocking.
//   - The turn. One clock thread runs at a time: a registered thread runs only while it has
//     the turn, and keeps it from the end of one wait to the start of the next. So everything
//     clock threads do between their waits happens in one order, fixed by the rules below,
//     whatever the real scheduler does; a run whose threads are all registered replays
//     exactly. (An unregistered thread runs freely outside its waits, racing the others.)
//   - Who runs next. When the turn is handed on, ready threads take it one by one, in the
//     order they became ready: released by a Set (at the tick of the Set), back from
//     RunBlocking, released by the end of the thread they join, or newly registered or
//     started. When none is ready, the clock jumps to the earliest tick at which a waiting
//     thread has something to do (the end of its sleep, its wait's timeout, a timer of its
//     own) and the threads due then become ready in the order their waits began. Window
//     timers due on the way run each at its own tick, before the threads due at that tick,
//     on the thread that makes the jump; one that releases a wait (by a Set) stops the jump
//     there. A wait of 0 or less, or on an event already set, returns at once and keeps the
//     turn.
//   - Timers. A window timer (SetTimer) belongs to a window and runs on whichever thread moves
//     the clock past it, with the desktop locked, as the practice table's animation needs. A
//     thread timer (SetThreadTimer) belongs to the thread that set it and runs only on that
//     thread, in its waits (Sleep, an event wait, WaitPumping, AdvanceTime): each timer that
//     falls due by the end of the wait runs at its tick, and one that fell due earlier runs at
//     the start of the wait. It never runs while its thread runs, joins or is in RunBlocking;
//     as with a window system's timers, a periodic one that missed ticks meanwhile fires late,
//     once, and next a period after its last regular tick, or a period after it ran when that
//     is past. It runs without the desktop locked, so its callback may do anything its thread
//     may, waits included, and it does not run again inside its own callback. A thread's
//     timers end with its registration.
//   - Deadlock. When every clock thread is blocked (in RunBlocking, or joining one of them)
//     time stands still until a blocked call returns in real time; when none returns, or a
//     thread keeps the turn without waiting while others wait, for SimOptions::
//     deadlockPatience of real time, the desktop prints what each clock thread is doing and
//     aborts. The same abort names the fault when a window's code waits on the clock, when a
//     call inside RunBlocking does, or when the desktop dies while a thread still uses it.
//
//   A test's own thread registers first, then starts the threads it needs:
//
//     sim::SimDesktop desktop;
//     Clock& clock = desktop.GetPlatform().clock;
//     const ClockThread self = clock.RegisterThread();
//     StartedThread worker = clock.StartThread([&] { /* sleeps, waits, captures ... */ });
//     desktop.SetThreadTimer(200, [&] { /* a dialog's timer, on this thread */ }, 200);
//     clock.Sleep(5000);  // the worker and the timer run meanwhile, in virtual-time order
//     stop->Set();
//     worker.Join();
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
//   - FrameVersion() at every capture whose rectangle meets the window: a number that
//     changes whenever Paint would draw something else. A client that gives one promises that
//     Paint only draws (no calls back, no other effect) and paints every pixel: the desktop
//     then paints it only when the number changed (its canvas holds its last frame, or the
//     window's colour when the window is new or resized), and may leave it unpainted while
//     another window hides it. The default, nullopt, has the window painted at every capture.
//   A client may call back into the desktop from these (the lock is recursive), for example
//   to set a timer: SetTimer(window, delay, callback) runs `callback` once `delay` virtual
//   milliseconds later (periodically when a period is given), until KillTimer or until the
//   window is destroyed. A client must not block on another thread that uses the desktop,
//   nor wait on the clock.
//
//     class TableWindow : public sim::WindowClient { ... Paint, OnInput ... };
//     auto table = std::make_shared<TableWindow>();
//     sim::WindowSpec spec{.className = "BrovikTable", .title = "Practice table",
//                          .rect = {100, 80, 948, 680}};
//     const WindowId id = desktop.CreateWindow(spec, table);
//     desktop.SetTimer(id, 40, [table] { table->Animate(); }, 40);  // every 40 ms
//
// Thread safety: every member may be called from any thread; one lock serialises them.
// Threads, registrations and events made by GetPlatform().clock must not outlive the desktop.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/sim/virtual_time.h"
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
  // How long, in real time, every clock thread may stay blocked (or one keep the turn while
  // others wait) before the desktop reports a deadlock and aborts.
  std::chrono::milliseconds deadlockPatience{30'000};
};

// The content of a window; see "Hosting a window's content" above.
class WindowClient {
 public:
  virtual ~WindowClient() = default;
  virtual void Paint(Image& canvas) = 0;
  virtual void OnInput(const WindowEvent& /*event*/) {}
  virtual void OnResize(int /*width*/, int /*height*/) {}
  virtual std::optional<std::uint64_t> FrameVersion() { return std::nullopt; }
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

// What becomes of one call of the platform's `Input` (see SimDesktop::SetInputFaults).
struct InputFault {
  enum class Kind : std::uint8_t {
    kNone,       // applied at once, as always
    kDrop,       // lost: never applied
    kDuplicate,  // applied twice in a row
    kDelay,      // applied `delayMs` later
  };
  Kind kind = Kind::kNone;
  Tick delayMs = 0;
};

// One event as the window system routed it (see SimDesktop::WatchDeliveries).
struct Delivery {
  Tick time = 0;
  WindowEvent::Kind kind = WindowEvent::Kind::kMouseMove;
  // The window that received it; kNoWindow when it fell on the bare desktop (or, for a key,
  // when no window had the foreground).
  WindowId window;
  bool synthesised = false;  // sent through GetPlatform().input, not by the user's hand
  bool buttonHeld = false;   // a button was down when it was routed (a drag's move)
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

  // --- Virtual time (see "Virtual time" above) ---

  Tick Now() const;
  // A sleep of `ms` of the calling thread (0 or less returns at once).
  void AdvanceTime(Tick ms);
  // A timer of the window `owner` that runs `callback` `delayMs` from now, then every
  // `periodMs` when that is positive, until killed or until the window is destroyed. A
  // negative delay counts as 0: the timer runs when the clock next moves. Null for an
  // unknown window or an empty callback.
  TimerId SetTimer(WindowId owner, Tick delayMs, std::function<void()> callback, Tick periodMs = 0);
  // A timer of the calling thread, with the same timing, that runs only on this thread while
  // it waits on the clock (a dialog's timers in a test: the test's thread is then the
  // interface thread). Null for an empty callback.
  TimerId SetThreadTimer(Tick delayMs, std::function<void()> callback, Tick periodMs = 0);
  // Kills a window or thread timer; false when it no longer runs.
  bool KillTimer(TimerId timer);
  // A timer of the desktop itself (the same timing as SetTimer): it outlives every window and
  // runs, like a window timer, on whichever thread moves the clock past it, with the desktop
  // locked. Null for an empty callback.
  TimerId SetDesktopTimer(Tick delayMs, std::function<void()> callback, Tick periodMs = 0);

  // --- The display ---

  void SetBitsPerPixel(int bitsPerPixel);  // 8, 16, 24 or 32; other values are ignored
  void SetLogicalDpi(int dpi);
  // Decides, for every capture, whether it fails (the capture then gives nullopt, as a
  // capture refused by the window system does). Called with the desktop locked; null (the
  // default) lets every capture succeed.
  void SetCaptureFaults(std::function<bool()> fails);
  // Until virtual tick `until`, captures show the window as it was last painted instead of
  // asking its client again: a window whose repaint lags behind what its content did. (A window
  // not painted before is painted as usual.)
  bool HoldWindowPaint(WindowId w, Tick until);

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
  // Decides the fate of every call of GetPlatform().input (the user's hand is never touched),
  // in the order the calls are made, with the desktop locked. Delayed calls queue: every call
  // made while one waits queues behind it, so input keeps its order, as in a window system's
  // input queue. The input's queries (cursor position, buttons) answer as if the queued calls
  // were applied, as a window system answers a client's query after its earlier requests.
  // Null (the default) applies every call at once.
  void SetInputFaults(std::function<InputFault(const InputRecord&)> decide);
  // True while delayed input waits to be applied.
  bool InputQueued() const;
  // Calls `watch` for every mouse and key event as it is routed, synthesised or from the
  // user's hand, with the desktop locked (it must not call back into the desktop). Null stops
  // watching.
  void WatchDeliveries(std::function<void(const Delivery&)> watch);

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

#pragma once
// Synthesised mouse input on the game: an absolute cursor move, clicks (single or double) at a
// point of a window, a click at a random point of a rectangle, a drag from one point of a
// window to another, the test whether a button is held, and a wait that keeps the calling
// thread's messages flowing.
//
// Positions handed in are window points: pixels from the top-left corner of the window's
// outer rectangle. Every operation checks that the window still exists before it sends
// anything and presses a button only where that window is the one under the pointer, can put the
// cursor back where it was, and paces its events with fixed delays plus a jitter of 0 to 7 ms on
// the time a button is held. The jitter (and the point chosen inside a rectangle) comes from a
// generator owned by this object and seeded from the platform, so a run on the simulated desktop
// replays exactly.
//
// Every delay is a pause that ends early when the board's stop request is made; the operation
// then stops sending, releases a button it pressed (a drag back at its start, so nothing is
// dropped elsewhere), puts the cursor back when asked to, and returns false.
//
// Input reaches only the window it is meant for: an operation sends nothing while any button
// is held (by the user, or by a press whose release was lost), and presses only when the
// cursor is still where the operation put it and the window under it is the target; a release
// that does not arrive is sent again. Otherwise it returns false having pressed nothing.

#include <cstdint>
#include <optional>

#include "model/stop_request.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace brovik {

// The button a caller means: kPrimary reaches the button the user treats as primary, whatever
// the physical buttons are.
enum class ButtonCode : std::uint8_t { kPrimary, kSecondary, kMiddle };

// Delays of a click, in milliseconds.
struct ClickTiming {
  Tick pressDelay = 0;    // from the move to the point to the press
  Tick holdExtra = 0;     // added to the jitter while the button is down
  Tick restoreDelay = 0;  // from the release to the cursor's return
};

// Delays of a drag, in milliseconds, and its path.
struct DragTiming {
  Tick pressDelay = 0;          // from the move to the start to the press
  Tick afterPressDelay = 0;     // from the press to the first waypoint
  Tick holdExtra = 0;           // added to the final hold on the target
  Tick restoreDelay = 0;        // from the release to the cursor's return
  bool secondWaypoint = false;  // waypoints at a third and two thirds instead of half-way
};

// The parameter sets the system uses, all with the primary button and the cursor restored.
namespace pacing {
// A card move: the button stays down 408 to 415 ms.
inline constexpr DragTiming kCardMove{.pressDelay = 100,
                                      .afterPressDelay = 100,
                                      .holdExtra = 100,
                                      .restoreDelay = 100,
                                      .secondWaypoint = false};
inline constexpr ClickTiming kFirstAfterMoveClick{
    .pressDelay = 75, .holdExtra = 8, .restoreDelay = 75};
inline constexpr ClickTiming kSecondAfterMoveClick{
    .pressDelay = 50, .holdExtra = 8, .restoreDelay = 50};
// A double click.
inline constexpr ClickTiming kStockSlotPress{.pressDelay = 20, .holdExtra = 8, .restoreDelay = 50};
// New game, undo and the screen buttons at fixed points.
inline constexpr ClickTiming kGameButton{.pressDelay = 20, .holdExtra = 8, .restoreDelay = 20};
// Buttons located by an image search, clicked at a random point of their region.
inline constexpr ClickTiming kImageButton{.pressDelay = 0, .holdExtra = 8, .restoreDelay = 20};
}  // namespace pacing

// A small seeded generator (SplitMix64): the same numbers on every machine.
class JitterSource {
 public:
  explicit JitterSource(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // A number from 0 to n - 1 (n at least 1).
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

class MouseInput {
 public:
  // The purpose under which the jitter's seed is asked of the platform.
  static constexpr const char* kJitterSeedPurpose = "mouse jitter";

  MouseInput(Platform& platform, StopRequest& stop);

  // Moves the cursor to a screen point, normalised against the display's size at every call.
  void MoveMouseTo(int x, int y);
  // The screen point of a window point; nullopt for a window that does not exist.
  std::optional<Point> WindowToScreen(WindowId window, Point p) const;
  // True while the button the user treats as primary (or, asked for, the secondary one) is
  // held, by the user or by synthesised input.
  bool IsMouseButtonDown(bool secondary = false) const;

  // Single or double click at a window point. False when the window does not exist (nothing
  // is sent) or a stop was requested.
  bool ClickAt(WindowId window, Point p, ButtonCode button, bool restore, bool doubleClick,
               const ClickTiming& timing);
  // A single click at a random point of `rect` (window coordinates, right and bottom
  // exclusive): x from left to right - 1, y from top to bottom - 1, drawn before the window
  // is checked. A rectangle less than a pixel wide or high clicks its left or top edge.
  bool ClickInRect(WindowId window, const Rect& rect, ButtonCode button, bool restore,
                   const ClickTiming& timing);
  // Presses at `from`, travels through one waypoint half-way (or two at thirds), one pixel
  // right of and above `to`, then `to`, and releases. Knows two buttons: kPrimary and any
  // other (the secondary). False when the window does not exist or a stop was requested. A
  // window closed during the drag ends it at once: released where the cursor is, no further
  // move made with the button down.
  bool DragTo(WindowId window, Point from, Point to, ButtonCode button, bool restore,
              const DragTiming& timing);

  // Waits `ms` milliseconds, running the message pump (when one is set) at least every
  // millisecond. False when a stop ended it.
  bool WaitPumping(Tick ms);
  // Releases the button this object pressed last when it still reads as down while the cursor
  // is where this object put it last: a release the system lost or took before its press (a
  // user who holds a button has moved the cursor to press it).
  void ReleaseStalePress();

  // The pump of the thread that runs turns; none on a worker thread, which has no messages.
  void SetMessagePump(MessagePump pump) { pump_ = std::move(pump); }

  // A pause of the thread that runs turns: false when a stop ended it (see StopRequest).
  bool Pause(Tick ms) { return stop_.Pause(platform_.clock, ms); }
  bool StopRequested() const { return stop_.Requested(); }

  // The jitter of one press, 0 to 7 ms.
  Tick NextJitter() { return jitter_.Below(kJitterSpan); }

 private:
  static constexpr int kJitterSpan = 8;

  MouseButton PhysicalForClick(ButtonCode button) const;
  MouseButton PhysicalForDrag(ButtonCode button) const;
  // One press and release where the cursor is; false (the button released) on a stop.
  bool Press(MouseButton button, Point at, Tick holdExtra);
  // Releases the button at the screen point `at`, moving the cursor back there first when
  // something moved it away.
  void ReleaseAt(MouseButton button, Point at);
  // Releases the button, again while it still reads as down (a release the system lost).
  void Release(MouseButton button);
  // Any button down, held by the user or still by synthesised input.
  bool AnyButtonDown() const;
  // The cursor is at `screen` and a press there reaches `window` (or a window inside it):
  // nothing covers it and nobody moved the cursor since it was put there. A press is made only
  // then: another window raised over the game between the reading and the press (or the window
  // moved away) gets no click.
  bool ReadyToPress(WindowId window, Point screen) const;
  void MoveTo(Point screen) {
    lastPlaced_ = screen;
    MoveMouseTo(screen.x, screen.y);
  }
  // The end of an operation: the cursor back where the user had it when asked to, unless
  // somebody holds a button now (the move would drag whatever they hold).
  void Restore(bool restore, Point saved) {
    if (restore && !AnyButtonDown()) MoveTo(saved);
  }

  Platform& platform_;
  StopRequest& stop_;
  JitterSource jitter_;
  MessagePump pump_;
  std::optional<Point> lastPlaced_;         // where this object put the cursor last
  std::optional<MouseButton> lastPressed_;  // the button this object pressed last
};

}  // namespace brovik

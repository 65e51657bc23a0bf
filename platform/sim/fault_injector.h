#pragma once
// A seeded fault injector for the simulated desktop: the hostile desktop a game-playing
// assistant meets, made repeatable. One seed and one rate replay one run exactly: every
// decision is drawn from one generator, and every draw happens in a callback that the desktop
// makes in virtual-time order (a desktop timer, an input call, a capture, a routed event).
//
// What it does, each with probability `rate` at each opportunity:
// - every call of the platform's input: dropped, duplicated or delayed (10 to 300 ms, the input
//   queue keeping its order);
// - every capture: fails;
// - every release of the primary button on the game window (a card dropped): the window's
//   repaint lags 100 to 2000 ms behind;
// - every press on the game window (a drag or click begins): within the next 400 ms one of
//   the game's pop-ups appears, the user moves the mouse, clicks, or holds a button down for a
//   few seconds, or the game window moves;
// - every second of virtual time: the game window is moved, resized (and sized back),
//   minimised (and restored), covered by another window (uncovered later), or closed (opened
//   again later by the user, or for good); the game shows a pop-up or one of its pages; the
//   display's depth changes (back later, or for good); a second window of the game's class
//   appears (and goes later); a capture fails.
//
// Faults that change which window lies under a point (the window faults and the user's hand)
// wait while synthesised input is queued, so that a press the assistant aimed at the game
// lands where it was aimed: what a window receives from the input queue is then the
// assistant's doing alone.
//
// The injector also watches where synthesised input goes: a press or key event routed to any
// window but the game's (or to the bare desktop), or a move routed elsewhere while a button is
// held, is stray input. (Releases are counted apart; see InputWatch.)

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sim/sim_desktop.h"

namespace brovik::sim {

enum class FaultKind : std::uint8_t {
  kInputDropped,
  kInputDuplicated,
  kInputDelayed,
  kCaptureFailed,
  kRepaintLag,
  kWindowMoved,
  kWindowResized,
  kWindowMinimised,
  kWindowCovered,
  kWindowClosed,         // opened again later
  kWindowClosedForGood,  // not opened again
  kGamePopup,
  kGamePage,
  kPopupMidDrag,
  kWindowMovedMidDrag,
  kUserMove,
  kUserClick,
  kUserHold,
  kDepthChanged,         // back later
  kDepthChangedForGood,  // to 8 bits per pixel, for good
  kSecondWindow,
};
inline constexpr int kFaultKinds = static_cast<int>(FaultKind::kSecondWindow) + 1;
// A short lower-case name ("input-dropped", "window-covered", ...).
const char* FaultKindName(FaultKind kind);

// One fault met.
struct FaultRecord {
  FaultKind kind = FaultKind::kInputDropped;
  Tick start = 0;
  // When the desktop was itself again (the window restored, the cover gone, ...): `start` for a
  // fault that is over when it happens, kNever for one that lasts.
  Tick end = 0;
  static constexpr Tick kNever = -1;
  bool Lasting() const { return end == kNever; }
};

// The game that the injector disturbs, as its host knows it. Called with the desktop locked.
class FaultTarget {
 public:
  virtual ~FaultTarget() = default;
  // The user opens the game again: a new window with this outer rectangle, in the foreground,
  // showing the game as it was. Its handle (kNoWindow when it could not be made).
  virtual WindowId ReopenGame(const Rect& rect) = 0;
  // The game brings up one of its pop-ups, or one of its pages (help, pause), now; `pick`
  // chooses which. False when the game cannot show one now (not on its card table).
  virtual bool ShowPopup(std::uint64_t pick) = 0;
  virtual bool ShowPage(std::uint64_t pick) = 0;
};

// What the injector saw synthesised input do.
struct InputWatch {
  int strayEvents = 0;    // presses, keys and drags routed away from the game
  int pointerPasses = 0;  // moves without a button routed over other windows (harmless)
  // Releases routed elsewhere: a press that began on the game ends where the pointer is when
  // the game's window closed under it. A release without its press clicks nothing, and every
  // press must be released, so these are counted apart.
  int releasesElsewhere = 0;
  Tick firstStray = -1;  // the tick of the first stray event, -1 when none
};

class FaultInjector {
 public:
  // How often the desktop faults get their chance.
  static constexpr Tick kFaultTickMs = 1000;

  // Disturbs `game` (a top-level window of `desktop`) with probability `rate` (0 to 1) at each
  // opportunity, from `seed`. Starts at once; `desktop` and `target` outlive the injector.
  FaultInjector(SimDesktop& desktop, FaultTarget& target, WindowId game, double rate,
                std::uint64_t seed);
  // Takes the injector's hooks off the desktop. Faults in course stay as they are.
  ~FaultInjector();
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  // No new faults from now on; the transient faults in course are undone at their time.
  void Quiet();

  // The window that shows the game now (it changes when the game is opened again), kNoWindow
  // while it is closed.
  WindowId GameWindow() const;
  std::vector<FaultRecord> Faults() const;
  InputWatch Watch() const;
  // True while the injector's user holds the button down.
  bool UserHolds(MouseButton button) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace brovik::sim

#pragma once
// Time as the engine sees it: a millisecond tick count, sleeps and waits, and an auto-reset
// event. The real desktop uses real time (real_clock.h); the simulated desktop a virtual
// clock that jumps ahead at every sleep or wait.

#include <cstdint>
#include <functional>
#include <memory>

namespace brovik {

// Milliseconds since an arbitrary moment fixed when the clock was made. Differences of two
// ticks are durations; a tick is never negative and never goes backwards.
using Tick = std::int64_t;

enum class WaitResult : std::uint8_t { kSignalled, kTimedOut };

// An automatically resetting event: `Set` signals it; a wait that sees it signalled returns
// kSignalled and resets it, so one `Set` releases one wait. Safe to use from several threads.
class Event {
 public:
  virtual ~Event() = default;

  virtual void Set() = 0;
  virtual void Reset() = 0;

  // Waits until the event is signalled or `timeoutMs` have passed (0 or less: tests it
  // without waiting). Any timeout is accepted; the largest waits as long as the clock can
  // count.
  virtual WaitResult Wait(Tick timeoutMs) = 0;
};

// Called again and again while a thread waits in `Clock::WaitPumping`, so that a user
// interface thread keeps handling its own messages (painting, timers) during the wait.
using MessagePump = std::function<void()>;

class Clock {
 public:
  virtual ~Clock() = default;

  virtual Tick TickCount() const = 0;

  // Blocks the calling thread for `ms` milliseconds (0 or less: returns at once).
  virtual void Sleep(Tick ms) = 0;

  // A new event, not signalled.
  virtual std::unique_ptr<Event> CreateEvent() = 0;

  // Waits `ms` milliseconds while keeping messages flowing: as long as fewer than `ms` have
  // passed since the call, runs `pump` (when set) and sleeps 1 ms. A wait of 0 or less
  // returns at once without running `pump`.
  void WaitPumping(Tick ms, const MessagePump& pump) {
    const Tick start = TickCount();
    while (TickCount() - start < ms) {
      if (pump) pump();
      Sleep(1);
    }
  }
};

}  // namespace brovik

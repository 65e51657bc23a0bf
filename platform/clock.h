#pragma once
// Time as the engine sees it: a millisecond tick count, sleeps and waits, and an auto-reset
// event. The real desktop uses real time (real_clock.h); the simulated desktop a virtual
// clock that jumps ahead at every sleep or wait.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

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

// Marks the thread that made it as a user of a clock until it is destroyed (see
// Clock::RegisterThread). Move-only; an empty one marks nothing.
class ClockThread {
 public:
  ClockThread() = default;
  explicit ClockThread(std::function<void()> release) : release_(std::move(release)) {}
  ClockThread(ClockThread&& other) noexcept : release_(std::exchange(other.release_, {})) {}
  ClockThread& operator=(ClockThread&& other) noexcept {
    if (this != &other) {
      Release();
      release_ = std::exchange(other.release_, {});
    }
    return *this;
  }
  ClockThread(const ClockThread&) = delete;
  ClockThread& operator=(const ClockThread&) = delete;
  ~ClockThread() { Release(); }

 private:
  void Release() {
    if (release_) std::exchange(release_, {})();
  }
  std::function<void()> release_;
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

  // Registers the calling thread as a user of this clock for the life of the returned object.
  // On a virtual clock time moves only while every registered thread waits (in Sleep, in an
  // event wait, or in RunBlocking); a thread that is not registered counts as registered for
  // the length of each Sleep or wait it makes. The real clock needs no registration.
  [[nodiscard]] virtual ClockThread RegisterThread() { return {}; }

  // Runs `blocking`, a call that waits for another thread by other means than this clock (a
  // join, a lock that a clock user holds), with the calling thread counted as waiting for the
  // whole call, so that a virtual clock can move on meanwhile.
  virtual void RunBlocking(const std::function<void()>& blocking) { blocking(); }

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

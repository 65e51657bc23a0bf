#pragma once
// Time as the engine sees it: a millisecond tick count, sleeps and waits, an auto-reset event,
// and the threads that use them. The real desktop uses real time (real_clock.h); the
// simulated desktop a virtual clock that moves only while every thread that uses it waits,
// and then jumps straight to the next moment when one of them has something to do
// (platform/sim/sim_desktop.h has its exact rules).
//
// Threads on a clock, as the engine uses them (the same code runs in real and virtual time):
//
//   StartedThread worker = clock.StartThread([&] { WorkerLoop(); });  // registered from here on
//   ...
//   stop->Set();
//   worker.Join();  // counted as waiting on the clock while the worker finishes
//
// A thread the engine did not start (a test's own thread, the user interface thread) makes
// itself a user of the clock with `const ClockThread registration = clock.RegisterThread();`
// before it starts any other. Every wait for another clock thread goes through the clock:
// StartedThread::Join for a thread the clock started, RunBlocking for any other blocking call.

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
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
// Clock::RegisterThread). Move-only; an empty one marks nothing. Destroy it on the thread
// that made it, and before the clock.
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

class Clock;

// A thread that Clock::StartThread started. Join() waits for it with the calling thread counted
// as waiting on the clock; destroying a joinable one joins it. Move-only; a default one holds
// no thread. Join it before its clock is destroyed.
class StartedThread {
 public:
  StartedThread() = default;
  StartedThread(StartedThread&& other) noexcept
      : clock_(std::exchange(other.clock_, nullptr)),
        thread_(std::move(other.thread_)),
        key_(std::exchange(other.key_, 0)) {}
  StartedThread& operator=(StartedThread&& other) noexcept {
    if (this != &other) {
      if (Joinable()) Join();
      clock_ = std::exchange(other.clock_, nullptr);
      thread_ = std::move(other.thread_);
      key_ = std::exchange(other.key_, 0);
    }
    return *this;
  }
  StartedThread(const StartedThread&) = delete;
  StartedThread& operator=(const StartedThread&) = delete;
  ~StartedThread() {
    if (Joinable()) Join();
  }

  bool Joinable() const { return thread_.joinable(); }
  // Waits until the thread has ended; it must be joinable. See Clock::StartThread.
  inline void Join();

 private:
  friend class Clock;
  StartedThread(Clock& clock, std::thread thread, std::uint64_t key)
      : clock_(&clock), thread_(std::move(thread)), key_(key) {}

  Clock* clock_ = nullptr;
  std::thread thread_;
  std::uint64_t key_ = 0;  // what the clock knows the thread by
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

  // Registers the calling thread as a user of this clock for the life of the returned object,
  // which the thread ends before it ends. On a virtual clock a registered thread runs only
  // while it has the clock's turn: it gets the turn when it registers (once the thread that has
  // it waits) and hands it on whenever it waits (Sleep, an event wait, WaitPumping's sleeps,
  // StartedThread::Join, RunBlocking); time moves only while every registered thread waits. A
  // thread that is not registered counts as registered for the length of each wait it makes. The
  // real clock needs no registration.
  [[nodiscard]] virtual ClockThread RegisterThread() { return {}; }

  // Starts `body` on a new thread registered with this clock from this call until `body`
  // returns. The registration is made here, on the calling thread, so a virtual clock knows
  // the new thread before the caller next waits and gives it its first turn at the same
  // moment in every run (a thread that registers itself can only be as punctual as the real
  // scheduler). Joining it (StartedThread::Join) counts the caller as waiting; a virtual clock
  // then gives the caller its turn back at the very tick at which `body` returned, before any
  // other thread runs.
  virtual StartedThread StartThread(std::function<void()> body) {
    return Adopt(std::thread([this, body = std::move(body)] {
                   const ClockThread registration = RegisterThread();
                   body();
                 }),
                 0);
  }

  // Runs `blocking`, a call that waits for another thread by other means than this clock (a
  // lock that a clock user holds across a wait, a join of a thread that StartThread did not
  // start), with the calling thread counted as waiting for the whole call, so that a virtual
  // clock can move on meanwhile. `blocking` must not wait on this clock itself. A virtual
  // clock learns only in real time that the call returned: the caller goes on at the first
  // turn after that, which is the same moment in every run only when no other thread could
  // take a turn in between (for example when the thread that releases the call then ends or
  // waits for the caller). StartedThread::Join has no such limit.
  virtual void RunBlocking(const std::function<void()>& blocking) { blocking(); }

  // Waits `ms` milliseconds while keeping messages flowing: as long as fewer than `ms` have
  // passed since the call, runs `pump` (when set) and sleeps 1 ms. A wait of 0 or less
  // returns at once without running `pump`. (On the simulated desktop the calling thread's
  // own timers also run in these sleeps, as they do in every wait of that thread.)
  void WaitPumping(Tick ms, const MessagePump& pump) {
    const Tick start = TickCount();
    while (TickCount() - start < ms) {
      if (pump) pump();
      Sleep(1);
    }
  }

 protected:
  friend class StartedThread;

  // A StartedThread for `thread`, which this clock knows by `key`.
  StartedThread Adopt(std::thread thread, std::uint64_t key) {
    return StartedThread(*this, std::move(thread), key);
  }

  // Joins `thread`, made by this clock's StartThread and known by `key`.
  virtual void JoinStarted(std::thread& thread, std::uint64_t /*key*/) {
    RunBlocking([&thread] { thread.join(); });
  }
};

void StartedThread::Join() {
  clock_->JoinStarted(thread_, key_);
}

}  // namespace brovik

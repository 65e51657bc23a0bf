#pragma once
// The clock of the simulated desktop: virtual time shared by any number of threads, the turn
// that orders them, and the timers of windows and of threads. sim_desktop.h states the rules
// a test relies on; this class is the desktop's part that keeps them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "platform/windows.h"

namespace brovik::sim {

struct TimerId {
  std::uint64_t value = 0;
  constexpr explicit operator bool() const { return value != 0; }
  friend constexpr bool operator==(TimerId, TimerId) = default;
};

class VirtualTime {
 public:
  // `mutex` is the desktop's lock: it guards this clock as well, and window timers run with
  // it held, as every other call into a window's code does. A deadlock (every clock thread
  // blocked, or one keeping the turn while others wait) that lasts `deadlockPatience` of
  // real time is reported on standard error and aborts the program.
  VirtualTime(std::recursive_mutex& mutex, Tick startTick,
              std::chrono::milliseconds deadlockPatience);
  // Aborts with a message when a thread still uses the clock.
  ~VirtualTime();
  VirtualTime(const VirtualTime&) = delete;
  VirtualTime& operator=(const VirtualTime&) = delete;

  Clock& GetClock();

  Tick Now() const;
  // Sleep of the calling thread.
  void Advance(Tick ms);

  TimerId SetWindowTimer(WindowId owner, Tick delayMs, std::function<void()> callback,
                         Tick periodMs);
  TimerId SetThreadTimer(Tick delayMs, std::function<void()> callback, Tick periodMs);
  bool KillTimer(TimerId timer);
  void KillWindowTimers(WindowId owner);

  // Brackets a call into a window's code (a client callback), with the desktop's lock held:
  // such code must not wait on the clock, and a wait inside it aborts with a message instead
  // of hanging the desktop.
  void EnterWindowCode();
  void LeaveWindowCode();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brovik::sim

#pragma once
// A request to stop the thread that runs turns. Nothing ends that thread by force: it asks
// `Requested` between search nodes, between mouse steps and in every wait, and leaves what it
// is doing in a safe state (a pressed button released, no lock held).

#include <atomic>
#include <memory>

#include "platform/clock.h"

namespace brovik {

class StopRequest {
 public:
  StopRequest() = default;
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;

  // Cheap enough to ask between two search nodes.
  bool Requested() const noexcept { return requested_.load(std::memory_order_relaxed); }

  // Asks the thread to stop and ends its current `Pause` at once. Any thread.
  void Request();
  // Withdraws the request, before a new worker starts.
  void Clear();

  // The event that `Request` sets so that a pause ends early (made by the clock the pauses
  // run on). Without one, pauses are plain sleeps that still end early when they start
  // after the request.
  void SetWakeEvent(std::unique_ptr<Event> event);

  // Waits `ms` milliseconds on `clock` unless a stop is requested before or during the wait.
  // True when the whole wait passed, false when it ended (or never began) for a stop.
  bool Pause(Clock& clock, Tick ms);

 private:
  std::atomic<bool> requested_{false};
  std::unique_ptr<Event> wake_;
};

}  // namespace brovik

/*
 * Keeps a stop flag and an optional wake event: a request sets both, so a running Pause ends
 * early, and Pause checks the flag before and after waiting.
 */
#include "model/stop_request.h"

namespace brovik {

void StopRequest::Request() {
  requested_.store(true, std::memory_order_release);
  if (wake_) wake_->Set();
}

void StopRequest::Clear() {
  requested_.store(false, std::memory_order_release);
  if (wake_) wake_->Reset();
}

void StopRequest::SetWakeEvent(std::unique_ptr<Event> event) {
  wake_ = std::move(event);
}

bool StopRequest::Pause(Clock& clock, Tick ms) {
  if (Requested()) return false;
  // A zero or negative wait counts as complete without sleeping.
  if (ms <= 0) return true;
  if (wake_) {
    if (wake_->Wait(ms) == WaitResult::kSignalled) return false;
  } else {
    clock.Sleep(ms);
  }
  return !Requested();
}

}  // namespace brovik

#pragma once
// Real time for the real desktop: the monotonic clock of the system, real sleeps, and an
// auto-reset event built on a condition variable.

#include <memory>

#include "platform/clock.h"

namespace brovik {

class RealClock final : public Clock {
 public:
  // Milliseconds of the system's monotonic clock (time since boot on Linux).
  Tick TickCount() const override;
  void Sleep(Tick ms) override;
  std::unique_ptr<Event> CreateEvent() override;
};

}  // namespace brovik

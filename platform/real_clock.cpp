#include "platform/real_clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace brovik {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Longer sleeps and waits are cut to this, which keeps deadlines far from overflowing.
constexpr Tick kLongestWaitMs = Tick{1000} * 60 * 60 * 24 * 365 * 100;  // 100 years

milliseconds WaitDuration(Tick ms) {
  return milliseconds(std::clamp<Tick>(ms, 0, kLongestWaitMs));
}

class RealEvent final : public Event {
 public:
  void Set() override {
    {
      std::lock_guard lock(mutex_);
      signalled_ = true;
    }
    changed_.notify_one();
  }

  void Reset() override {
    std::lock_guard lock(mutex_);
    signalled_ = false;
  }

  WaitResult Wait(Tick timeoutMs) override {
    std::unique_lock lock(mutex_);
    const auto deadline = steady_clock::now() + WaitDuration(timeoutMs);
    if (!changed_.wait_until(lock, deadline, [this] { return signalled_; }))
      return WaitResult::kTimedOut;
    signalled_ = false;
    return WaitResult::kSignalled;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};

}  // namespace

Tick RealClock::TickCount() const {
  return std::chrono::duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::Sleep(Tick ms) {
  if (ms > 0) std::this_thread::sleep_for(WaitDuration(ms));
}

std::unique_ptr<Event> RealClock::CreateEvent() {
  return std::make_unique<RealEvent>();
}

}  // namespace brovik

#pragma once
// How many messages a page may send: a burst of `burst` messages at once, refilled at
// `perSecond` messages a second (a token bucket). Time comes from the caller, in milliseconds of
// a steady clock, so the budget is a pure value that tests can drive exactly.

#include <algorithm>
#include <cstdint>
#include <optional>

namespace brovik::table::web {

class MessageBudget {
 public:
  MessageBudget(int burst, int perSecond)
      : capacity_(std::int64_t{burst} * kShare), perSecond_(perSecond), available_(capacity_) {}

  // Takes one message's share at `nowMs`; false when the budget is spent (nothing is taken).
  bool Take(std::int64_t nowMs) {
    if (lastMs_) {
      const std::int64_t elapsed = std::max<std::int64_t>(0, nowMs - *lastMs_);
      // One share per message; `perSecond` shares come back each millisecond.
      available_ = std::min(capacity_, available_ + elapsed * perSecond_);
    }
    lastMs_ = nowMs;
    if (available_ < kShare) return false;
    available_ -= kShare;
    return true;
  }

 private:
  static constexpr std::int64_t kShare = 1000;  // one message, in thousandths
  std::int64_t capacity_;
  std::int64_t perSecond_;
  std::int64_t available_;
  std::optional<std::int64_t> lastMs_;
};

}  // namespace brovik::table::web

#pragma once
// The main dialog's timers in virtual time: thread timers of the simulated desktop, so they run
// on the test's thread (the dialog's thread) while it waits on the desktop's clock, in the same
// virtual-time order as the play worker and the practice table. The wall clock follows virtual
// time from a chosen moment and can be moved on at once or made unreadable.

#include <array>
#include <cstddef>

#include "platform/sim/sim_desktop.h"
#include "ui/dialog_clock.h"

namespace brovik::ui::testing {

class SimDialogClock final : public DialogClock {
 public:
  static constexpr Tick kMsPerSecond = 1000;

  SimDialogClock(sim::SimDesktop& desk, WallSeconds wallNow)
      : desk_(desk), wallBase_(wallNow), tickBase_(desk.Now()) {}
  ~SimDialogClock() override {
    for (const DialogTimer timer : kDialogTimers) Kill(timer);
  }

  void Start(DialogTimer timer, int periodMs) override {
    Kill(timer);
    timers_[IndexOf(timer)] = desk_.SetThreadTimer(
        periodMs, [this, timer] { Deliver(timer); }, periodMs);
  }
  void Kill(DialogTimer timer) override {
    sim::TimerId& id = timers_[IndexOf(timer)];
    if (id) desk_.KillTimer(id);
    id = {};
  }
  bool IsRunning(DialogTimer timer) const override {
    return static_cast<bool>(timers_[IndexOf(timer)]);
  }
  std::optional<WallSeconds> Now() const override {
    if (!readable_) return std::nullopt;
    return wallBase_ + jump_ + (desk_.Now() - tickBase_) / kMsPerSecond;
  }

  // The wall clock jumps forward (as after a long run) without virtual time passing.
  void JumpWall(WallSeconds seconds) { jump_ += seconds; }
  void SetReadable(bool readable) { readable_ = readable; }

 private:
  static std::size_t IndexOf(DialogTimer timer) {
    for (std::size_t i = 0; i < kDialogTimers.size(); ++i) {
      if (kDialogTimers[i] == timer) return i;
    }
    return 0;
  }

  sim::SimDesktop& desk_;
  WallSeconds wallBase_;
  Tick tickBase_;
  WallSeconds jump_ = 0;
  bool readable_ = true;
  std::array<sim::TimerId, kDialogTimers.size()> timers_{};
};

}  // namespace brovik::ui::testing

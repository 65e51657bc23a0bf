#pragma once
// The main dialog's timers and its wall clock, behind one small interface, so that the same
// dialog runs on Qt's timers in the program and on a controllable clock in tests (virtual time
// on the simulated desktop, beside the play worker; see ui/tests/sim_dialog_clock.h).
//
// Every timer is periodic, as a window timer is: it ticks every period until it is killed. A
// one-shot timer is one whose handler kills it at its first tick. Starting a running timer
// starts it over with the new period. Ticks arrive on the thread that owns the dialog, one at a
// time; a tick that falls due while a handler runs (a turn that keeps messages flowing) may
// arrive inside that handler, which is why turns on the interface thread are guarded (see
// MainDialog).

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace brovik::ui {

// The dialog's timers, under the numbers they have always had.
enum class DialogTimer : int {
  kProgress = 1000,  // progress check of automatic play, every 200 ms
  kClock = 2000,     // elapsed time and play-time limit, every second
  kSettle = 3000,    // settle after Play Hint, one shot, retried
  kHintEnd = 4001,   // end of a hint display, one shot
  kIdle = 4002,      // idle monitor, every 1.5 s for the dialog's life
};
inline constexpr std::array kDialogTimers{DialogTimer::kProgress, DialogTimer::kClock,
                                          DialogTimer::kSettle, DialogTimer::kHintEnd,
                                          DialogTimer::kIdle};

// Seconds of the wall clock since the Unix epoch.
using WallSeconds = std::int64_t;

class DialogClock {
 public:
  using TickHandler = std::function<void(DialogTimer)>;

  virtual ~DialogClock() = default;

  // Where ticks go. The dialog sets it once, before it starts a timer, and clears it (an empty
  // handler) before it goes away.
  void SetTickHandler(TickHandler handler) { handler_ = std::move(handler); }

  // Starts the timer to tick every `periodMs` from now, starting it over when it runs.
  virtual void Start(DialogTimer timer, int periodMs) = 0;
  // Stops the timer; nothing happens when it does not run.
  virtual void Kill(DialogTimer timer) = 0;
  virtual bool IsRunning(DialogTimer timer) const = 0;

  // The wall clock now, in whole seconds; nullopt when it cannot be read.
  virtual std::optional<WallSeconds> Now() const = 0;

 protected:
  // Delivers one tick to the handler.
  void Deliver(DialogTimer timer) {
    if (handler_) handler_(timer);
  }

 private:
  TickHandler handler_;
};

// The program's clock: one QTimer per dialog timer, and the system's wall clock.
class QtDialogClock final : public DialogClock {
 public:
  QtDialogClock();
  ~QtDialogClock() override;

  void Start(DialogTimer timer, int periodMs) override;
  void Kill(DialogTimer timer) override;
  bool IsRunning(DialogTimer timer) const override;
  std::optional<WallSeconds> Now() const override;

 private:
  QTimer& TimerOf(DialogTimer timer) const;

  QObject owner_;  // parent of the timers
  std::array<QTimer*, kDialogTimers.size()> timers_{};
};

}  // namespace brovik::ui

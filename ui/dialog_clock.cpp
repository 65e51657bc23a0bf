/*
 * Backs each DialogTimer with its own QTimer, created once and parented to owner_, whose timeout
 * delivers that timer's id to the tick handler. Start, Kill and IsRunning find the QTimer by the
 * timer's position in kDialogTimers. The wall clock is read in UTC.
 */
#include "ui/dialog_clock.h"

#include <QDateTime>
#include <QTimer>
#include <cstddef>

namespace brovik::ui {
namespace {

std::size_t IndexOf(DialogTimer timer) {
  for (std::size_t i = 0; i < kDialogTimers.size(); ++i) {
    if (kDialogTimers[i] == timer) return i;
  }
  return 0;  // every DialogTimer is listed
}

}  // namespace

QtDialogClock::QtDialogClock() {
  for (std::size_t i = 0; i < kDialogTimers.size(); ++i) {
    auto* timer = new QTimer(&owner_);
    // The dialog's periods are short and its handlers count on them: no coalescing.
    timer->setTimerType(Qt::PreciseTimer);
    const DialogTimer id = kDialogTimers[i];
    // owner_ is the connection's context, so the lambda's captured this is no longer called once
    // owner_ is destroyed.
    QObject::connect(timer, &QTimer::timeout, &owner_, [this, id] { Deliver(id); });
    timers_[i] = timer;
  }
}

QtDialogClock::~QtDialogClock() {
  // The body runs before the member owner_ deletes the timers, so they are all stopped first.
  for (QTimer* timer : timers_) timer->stop();
}

QTimer& QtDialogClock::TimerOf(DialogTimer timer) const {
  return *timers_[IndexOf(timer)];
}

void QtDialogClock::Start(DialogTimer timer, int periodMs) {
  // QTimer::start on an active timer restarts it with the new period.
  TimerOf(timer).start(periodMs);
}

void QtDialogClock::Kill(DialogTimer timer) {
  TimerOf(timer).stop();
}

bool QtDialogClock::IsRunning(DialogTimer timer) const {
  return TimerOf(timer).isActive();
}

std::optional<WallSeconds> QtDialogClock::Now() const {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  if (!now.isValid()) return std::nullopt;
  // Whole seconds since the epoch, from the UTC time.
  return now.toSecsSinceEpoch();
}

}  // namespace brovik::ui

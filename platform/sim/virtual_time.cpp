#include "platform/sim/virtual_time.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace brovik::sim {
namespace {

using Lock = std::unique_lock<std::recursive_mutex>;

// `now` plus a duration, negative durations counting as 0; saturates instead of overflowing,
// so an "endless" wait or timer lands at the end of time rather than in undefined behaviour.
constexpr Tick Later(Tick now, Tick duration) {
  if (duration <= 0) return now;
  return duration > std::numeric_limits<Tick>::max() - now ? std::numeric_limits<Tick>::max()
                                                           : now + duration;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "brovik simulated desktop: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

// What a clock thread is doing. A thread that is not registered has a record only for the
// length of each wait it makes.
enum class UserState : std::uint8_t {
  kReady,     // may run; queued for the turn
  kRunning,   // has the turn (or, unregistered, is about to give its record up)
  kWaiting,   // in a sleep or an event wait: wakes at `deadline`, at a Set, or for its timers
  kJoining,   // joining a started thread: wakes when that thread's body has returned
  kBlocking,  // in RunBlocking: comes back when the blocking call returns, in real time
};

struct ClockUser {
  std::uint64_t number = 0;  // 1, 2, ... in the order the records were made; names it
  std::thread::id thread;    // none while a started thread has not begun
  int registrations = 0;     // live ClockThread objects (a started thread holds one)
  int waitDepth = 0;         // nested waits: a timer's callback may wait in turn
  bool startedByClock = false;
  UserState state = UserState::kRunning;
  Tick deadline = 0;                 // kWaiting
  const void* event = nullptr;       // kWaiting on an event
  bool signalled = false;            // a Set handed this wait the event's signal
  std::uint64_t joining = 0;         // kJoining: the number of the thread it joins
  std::uint64_t waitOrder = 0;       // when the current wait began; orders ties
  Tick since = 0;                    // tick at which the current wait began
  std::condition_variable_any turn;  // notified when the thread is given the turn
};

struct WindowTimer {
  WindowId owner;
  Tick due = 0;
  std::uint64_t order = 0;  // breaks ties between timers due at the same tick
  Tick period = 0;
  std::shared_ptr<std::function<void()>> callback;
};

struct ThreadTimer {
  std::thread::id owner;
  Tick due = 0;
  std::uint64_t order = 0;
  Tick period = 0;
  std::shared_ptr<std::function<void()>> callback;
  bool running = false;  // its callback runs now; it does not run again inside itself
};

// The next tick of a periodic timer that ran late (at `now`, due at `due`): its regular tick,
// or a period from now when that is already past. Nullopt ends it (not periodic, or the end
// of time is reached).
std::optional<Tick> NextPeriodicDue(Tick due, Tick period, Tick now) {
  if (period <= 0) return std::nullopt;
  Tick next = Later(due, period);
  if (next <= now) next = Later(now, period);
  if (next <= now) return std::nullopt;
  return next;
}

void RunCallback(const std::function<void()>& callback) noexcept {
  callback();
}

}  // namespace

struct VirtualTime::Impl {
  Impl(std::recursive_mutex& m, Tick startTick, std::chrono::milliseconds patience)
      : mutex(m), deadlockPatience(patience), now(std::max<Tick>(startTick, 0)) {}

  class SimClock;
  struct SimEvent;

  // ----- the clock threads (all with `mutex` held) -----

  ClockUser* FindUser(std::thread::id id) {
    for (const auto& u : users)
      if (u->thread == id) return u.get();
    return nullptr;
  }

  ClockUser* FindUserNumbered(std::uint64_t number) {
    for (const auto& u : users)
      if (u->number == number) return u.get();
    return nullptr;
  }

  ClockUser& NewUser(std::thread::id thread) {
    users.push_back(std::make_unique<ClockUser>());
    ClockUser& u = *users.back();
    u.number = nextUserNumber++;
    u.thread = thread;
    ++progress;
    return u;
  }

  void MakeReady(ClockUser& u) {
    u.state = UserState::kReady;
    ready.push_back(&u);
    ++progress;
  }

  void GiveUpTurn(ClockUser& u) {
    u.waitOrder = nextWaitOrder++;
    u.since = now;
    ++progress;
    if (turn == &u) turn = nullptr;
    Schedule();
  }

  void AwaitTurn(ClockUser& u, Lock& lock) {
    while (turn != &u) u.turn.wait(lock);
    u.state = UserState::kRunning;
  }

  // The earliest tick at which a waiting thread has something to do: the end of its wait or
  // a timer of its own.
  std::optional<Tick> EarliestDeadline() const {
    std::optional<Tick> best;
    for (const auto& u : users) {
      if (u->state != UserState::kWaiting) continue;
      Tick d = u->deadline;
      for (const auto& [id, t] : threadTimers)
        if (t.owner == u->thread && !t.running) d = std::min(d, t.due);
      if (!best || d < *best) best = d;
    }
    return best;
  }

  // Queues the waiting threads that have something to do now, in the order their waits began.
  void CollectDue() {
    std::vector<ClockUser*> due;
    for (const auto& u : users) {
      if (u->state != UserState::kWaiting) continue;
      bool isDue = u->deadline <= now;
      for (const auto& [id, t] : threadTimers)
        isDue = isDue || (t.owner == u->thread && !t.running && t.due <= now);
      if (isDue) due.push_back(u.get());
    }
    std::sort(due.begin(), due.end(),
              [](const ClockUser* a, const ClockUser* b) { return a->waitOrder < b->waitOrder; });
    for (ClockUser* u : due) MakeReady(*u);
  }

  // Runs the window timer due first by `limit`, at its tick; false when none is due.
  bool RunWindowTimerDueBy(Tick limit) {
    auto best = windowTimers.end();
    for (auto it = windowTimers.begin(); it != windowTimers.end(); ++it) {
      const WindowTimer& t = it->second;
      if (t.due > limit) continue;
      if (best == windowTimers.end() || t.due < best->second.due ||
          (t.due == best->second.due && t.order < best->second.order))
        best = it;
    }
    if (best == windowTimers.end()) return false;
    WindowTimer& t = best->second;
    now = std::max(now, t.due);
    ++progress;
    std::shared_ptr<std::function<void()>> callback = t.callback;
    const Tick next = Later(t.due, t.period);
    if (next > t.due) {  // periodic, and the end of time is not reached
      t.due = next;
      t.order = nextTimerOrder++;
    } else {
      windowTimers.erase(best);
    }
    ++windowCodeDepth;
    RunCallback(*callback);
    --windowCodeDepth;
    return true;
  }

  // Hands the free turn on: to the first ready thread, else moves time to the next moment
  // when a waiting thread has something to do, running the window timers due on the way.
  // Returns with the turn given, or free when every clock thread is blocked (or there is
  // none). Safe to re-enter from a window timer (a Set inside one may give the turn away).
  void Schedule() {
    for (;;) {
      if (turn) return;
      if (!ready.empty()) {
        turn = ready.front();
        ready.pop_front();
        ++progress;
        turn->turn.notify_one();
        return;
      }
      const std::optional<Tick> next = EarliestDeadline();
      if (!next) return;
      const Tick horizon = std::max(now, *next);
      if (RunWindowTimerDueBy(horizon)) continue;
      now = horizon;
      ++progress;
      CollectDue();
    }
  }

  // The calling thread's record for a wait or a block (made for it when it is not
  // registered), after checking that it may wait here.
  ClockUser& EnterWait() {
    if (windowCodeDepth > 0)
      Fail(
          "a window's code (a client callback or a window timer) waited on the clock; it runs "
          "with the desktop locked and must not wait");
    ClockUser* u = FindUser(std::this_thread::get_id());
    if (!u) {
      u = &NewUser(std::this_thread::get_id());
    } else if (u->state == UserState::kBlocking) {
      Fail("clock thread " + std::to_string(u->number) +
           " waited on the clock inside RunBlocking, whose call must wait by other means only");
    } else if (turn != u) {
      Fail("clock thread " + std::to_string(u->number) + " used the clock without its turn");
    }
    ++u->waitDepth;
    return *u;
  }

  void LeaveWait(ClockUser& u) {
    --u.waitDepth;
    if (u.registrations == 0 && u.waitDepth == 0) Remove(u);
  }

  // Forgets a thread's record; a started thread that ended releases the threads joining it.
  void Remove(ClockUser& u) {
    if (u.startedByClock) {
      std::vector<ClockUser*> joiners;
      for (const auto& v : users)
        if (v->state == UserState::kJoining && v->joining == u.number) joiners.push_back(v.get());
      std::sort(joiners.begin(), joiners.end(),
                [](const ClockUser* a, const ClockUser* b) { return a->waitOrder < b->waitOrder; });
      for (ClockUser* j : joiners) MakeReady(*j);
      if (joiners.empty()) endedThreads.push_back(u.number);
    }
    std::erase(ready, &u);
    if (turn == &u) turn = nullptr;
    std::erase_if(users, [&u](const auto& p) { return p.get() == &u; });
    ++progress;
    Schedule();
  }

  void EndRegistration(std::uint64_t number) {
    Lock lock(mutex);
    ClockUser* u = FindUserNumbered(number);
    if (!u) Fail("a clock thread registration ended twice");
    if (--u->registrations > 0) return;
    const std::thread::id owner = u->thread;
    std::erase_if(threadTimers, [owner](const auto& t) { return t.second.owner == owner; });
    if (u->waitDepth == 0) Remove(*u);
  }

  // Runs the calling thread's timer that is due first, if one is due by now and by `limit`
  // (the end of the wait that runs it), with the lock released; the thread has the turn.
  bool RunOwnTimer(ClockUser& u, Tick limit, Lock& lock) {
    auto best = threadTimers.end();
    for (auto it = threadTimers.begin(); it != threadTimers.end(); ++it) {
      const ThreadTimer& t = it->second;
      if (t.owner != u.thread || t.running || t.due > std::min(now, limit)) continue;
      if (best == threadTimers.end() || t.due < best->second.due ||
          (t.due == best->second.due && t.order < best->second.order))
        best = it;
    }
    if (best == threadTimers.end()) return false;
    const std::uint64_t id = best->first;
    ThreadTimer& t = best->second;
    std::shared_ptr<std::function<void()>> callback = t.callback;
    const std::optional<Tick> next = NextPeriodicDue(t.due, t.period, now);
    if (next) {
      t.due = *next;
      t.order = nextTimerOrder++;
      t.running = true;
    } else {
      threadTimers.erase(best);
    }
    ++progress;
    lock.unlock();
    RunCallback(*callback);
    lock.lock();
    if (auto it = threadTimers.find(id); it != threadTimers.end()) it->second.running = false;
    return true;
  }

  // A sleep or an event wait of the calling thread until `deadline` (later than now); true
  // when `event` released it.
  bool WaitUntil(Tick deadline, SimEvent* event, Lock& lock);

  void EnsureWatchdog() {
    if (!watchdog.joinable()) watchdog = std::thread([this] { Watch(); });
  }

  // A deadlock shows as no progress while every clock thread is blocked, or while one keeps
  // the turn from the others.
  bool Stalled() const { return turn ? users.size() > 1 : !users.empty(); }

  void Watch() {
    Lock lock(mutex);
    std::uint64_t seen = progress;
    while (!watchdogStop) {
      const auto until = std::chrono::steady_clock::now() + deadlockPatience;
      watchdogWake.wait_until(lock, until, [this] { return watchdogStop; });
      if (watchdogStop) break;
      if (progress == seen && Stalled()) Fail(DescribeDeadlock());
      seen = progress;
    }
  }

  std::string DescribeDeadlock() const {
    std::string text = "deadlock in virtual time at tick " + std::to_string(now) + ": ";
    text += turn ? "clock thread " + std::to_string(turn->number) +
                       " has kept the turn without waiting on the clock while others wait (does "
                       "it join or lock outside StartedThread::Join and RunBlocking?)"
                 : std::string("every clock thread is blocked and none came back");
    text += ", for " + std::to_string(deadlockPatience.count()) + " ms of real time.";
    for (const auto& u : users) {
      text += "\n  clock thread " + std::to_string(u->number) + ": ";
      switch (u->state) {
        case UserState::kReady:
          text += "ready";
          break;
        case UserState::kRunning:
          text += "running";
          break;
        case UserState::kWaiting:
          text += "waiting until tick " + std::to_string(u->deadline);
          break;
        case UserState::kJoining:
          text += "joining clock thread " + std::to_string(u->joining);
          break;
        case UserState::kBlocking:
          text += "in RunBlocking";
          break;
      }
      if (u->state != UserState::kRunning && u->state != UserState::kReady)
        text += " since tick " + std::to_string(u->since);
    }
    return text;
  }

  std::recursive_mutex& mutex;
  const std::chrono::milliseconds deadlockPatience;
  Tick now = 0;
  std::map<std::uint64_t, WindowTimer> windowTimers;  // by timer id
  std::map<std::uint64_t, ThreadTimer> threadTimers;  // by timer id
  std::uint64_t nextTimerId = 1;
  std::uint64_t nextTimerOrder = 0;

  std::vector<std::unique_ptr<ClockUser>> users;  // in the order they were made
  ClockUser* turn = nullptr;                      // the thread that may run, if any
  std::deque<ClockUser*> ready;                   // threads queued for the turn
  std::uint64_t nextUserNumber = 1;
  std::uint64_t nextWaitOrder = 0;
  // Numbers of the threads made by StartThread whose body returned while nobody was joining
  // them, until they are joined.
  std::vector<std::uint64_t> endedThreads;
  int windowCodeDepth = 0;  // calls into a window's code on the thread that has the lock

  std::uint64_t progress = 0;  // counts every change of who runs or when; see Watch
  std::thread watchdog;
  bool watchdogStop = false;
  std::condition_variable_any watchdogWake;

  std::unique_ptr<SimClock> clock;  // the platform's view of all this
};

// An auto-reset event of the virtual clock. A Set hands its signal straight to the thread
// that has waited on the event longest, which becomes ready at the current tick.
struct VirtualTime::Impl::SimEvent final : public Event {
  explicit SimEvent(Impl& t) : time(t) {}

  void Set() override {
    Lock lock(time.mutex);
    ClockUser* first = nullptr;
    for (const auto& u : time.users)
      if (u->state == UserState::kWaiting && u->event == this &&
          (!first || u->waitOrder < first->waitOrder))
        first = u.get();
    if (!first) {
      signalled = true;
      return;
    }
    first->event = nullptr;
    first->signalled = true;
    time.MakeReady(*first);
    time.Schedule();
  }

  void Reset() override {
    Lock lock(time.mutex);
    signalled = false;
  }

  WaitResult Wait(Tick timeoutMs) override {
    Lock lock(time.mutex);
    if (std::exchange(signalled, false)) return WaitResult::kSignalled;
    if (timeoutMs <= 0) return WaitResult::kTimedOut;
    return time.WaitUntil(Later(time.now, timeoutMs), this, lock) ? WaitResult::kSignalled
                                                                  : WaitResult::kTimedOut;
  }

  Impl& time;
  bool signalled = false;  // guarded by time.mutex
};

bool VirtualTime::Impl::WaitUntil(Tick deadline, SimEvent* event, Lock& lock) {
  ClockUser& u = EnterWait();
  bool released = false;
  for (;;) {
    if (event && std::exchange(event->signalled, false)) {
      released = true;
      break;
    }
    if (std::exchange(u.signalled, false)) {
      released = true;
      break;
    }
    // Timers that fall due by the end of the wait run in it; later ones wait for the next.
    if (turn == &u && RunOwnTimer(u, deadline, lock)) continue;
    if (now >= deadline) break;
    u.state = UserState::kWaiting;
    u.deadline = deadline;
    u.event = event;
    GiveUpTurn(u);
    AwaitTurn(u, lock);
    u.event = nullptr;
  }
  LeaveWait(u);
  return released;
}

class VirtualTime::Impl::SimClock final : public Clock {
 public:
  explicit SimClock(Impl& t) : t_(t) {}

  Tick TickCount() const override {
    Lock lock(t_.mutex);
    return t_.now;
  }

  void Sleep(Tick ms) override {
    if (ms <= 0) return;
    Lock lock(t_.mutex);
    t_.WaitUntil(Later(t_.now, ms), nullptr, lock);
  }

  std::unique_ptr<Event> CreateEvent() override { return std::make_unique<SimEvent>(t_); }

  ClockThread RegisterThread() override {
    Lock lock(t_.mutex);
    ClockUser* u = t_.FindUser(std::this_thread::get_id());
    if (u) {
      ++u->registrations;
    } else {
      u = &t_.NewUser(std::this_thread::get_id());
      u->registrations = 1;
      t_.EnsureWatchdog();
      t_.MakeReady(*u);
      t_.Schedule();
      t_.AwaitTurn(*u, lock);
    }
    return ClockThread([&t = t_, number = u->number] { t.EndRegistration(number); });
  }

  StartedThread StartThread(std::function<void()> body) override {
    Lock lock(t_.mutex);
    ClockUser& u = t_.NewUser(std::thread::id());
    u.registrations = 1;
    u.startedByClock = true;
    const std::uint64_t number = u.number;
    t_.EnsureWatchdog();
    t_.MakeReady(u);
    t_.Schedule();
    lock.unlock();
    std::thread thread;
    try {
      thread = std::thread([&t = t_, &u, body = std::move(body)] {
        {
          Lock begin(t.mutex);
          u.thread = std::this_thread::get_id();
          t.AwaitTurn(u, begin);
        }
        body();
        t.EndRegistration(u.number);
      });
    } catch (...) {
      t_.EndRegistration(number);
      throw;
    }
    return Adopt(std::move(thread), number);
  }

  void RunBlocking(const std::function<void()>& blocking) override {
    Lock lock(t_.mutex);
    ClockUser& u = t_.EnterWait();
    u.state = UserState::kBlocking;
    t_.GiveUpTurn(u);
    lock.unlock();
    try {
      blocking();
    } catch (...) {
      lock.lock();
      ComeBack(u, lock);
      throw;
    }
    lock.lock();
    ComeBack(u, lock);
  }

 protected:
  void JoinStarted(std::thread& thread, std::uint64_t key) override {
    Lock lock(t_.mutex);
    ClockUser* target = t_.FindUserNumbered(key);
    if (!target || !target->startedByClock) {
      // Its body has returned already: only the thread's exit is left, which the caller
      // waits for keeping its turn, so nothing else runs meanwhile.
      if (std::erase(t_.endedThreads, key) == 0)
        Fail("a thread was joined on a clock that did not start it");
      lock.unlock();
      thread.join();
      return;
    }
    ClockUser& u = t_.EnterWait();
    u.state = UserState::kJoining;
    u.joining = key;
    t_.GiveUpTurn(u);
    t_.AwaitTurn(u, lock);  // given back at the tick the body returned
    lock.unlock();
    thread.join();
    lock.lock();
    t_.LeaveWait(u);
  }

 private:
  void ComeBack(ClockUser& u, Lock& lock) {
    t_.MakeReady(u);
    t_.Schedule();
    t_.AwaitTurn(u, lock);
    t_.LeaveWait(u);
  }

  Impl& t_;
};

VirtualTime::VirtualTime(std::recursive_mutex& mutex, Tick startTick,
                         std::chrono::milliseconds deadlockPatience)
    : impl_(std::make_unique<Impl>(mutex, startTick, deadlockPatience)) {
  impl_->clock = std::make_unique<Impl::SimClock>(*impl_);
}

VirtualTime::~VirtualTime() {
  {
    Lock lock(impl_->mutex);
    if (!impl_->users.empty())
      Fail("the desktop was destroyed while " + std::to_string(impl_->users.size()) +
           " thread(s) still used its clock");
    if (!impl_->endedThreads.empty())
      Fail("the desktop was destroyed before a thread its clock started was joined");
    impl_->watchdogStop = true;
  }
  impl_->watchdogWake.notify_all();
  if (impl_->watchdog.joinable()) impl_->watchdog.join();
}

Clock& VirtualTime::GetClock() {
  return *impl_->clock;
}

Tick VirtualTime::Now() const {
  Lock lock(impl_->mutex);
  return impl_->now;
}

void VirtualTime::Advance(Tick ms) {
  impl_->clock->Sleep(ms);
}

TimerId VirtualTime::SetWindowTimer(WindowId owner, Tick delayMs, std::function<void()> callback,
                                    Tick periodMs) {
  Lock lock(impl_->mutex);
  Impl& t = *impl_;
  const TimerId id{t.nextTimerId++};
  t.windowTimers.emplace(
      id.value,
      WindowTimer{owner, Later(t.now, delayMs), t.nextTimerOrder++, std::max<Tick>(periodMs, 0),
                  std::make_shared<std::function<void()>>(std::move(callback))});
  ++t.progress;
  return id;
}

TimerId VirtualTime::SetThreadTimer(Tick delayMs, std::function<void()> callback, Tick periodMs) {
  if (!callback) return TimerId{};
  Lock lock(impl_->mutex);
  Impl& t = *impl_;
  const TimerId id{t.nextTimerId++};
  t.threadTimers.emplace(
      id.value, ThreadTimer{std::this_thread::get_id(), Later(t.now, delayMs), t.nextTimerOrder++,
                            std::max<Tick>(periodMs, 0),
                            std::make_shared<std::function<void()>>(std::move(callback))});
  ++t.progress;
  return id;
}

bool VirtualTime::KillTimer(TimerId timer) {
  Lock lock(impl_->mutex);
  return impl_->windowTimers.erase(timer.value) + impl_->threadTimers.erase(timer.value) > 0;
}

void VirtualTime::KillWindowTimers(WindowId owner) {
  Lock lock(impl_->mutex);
  std::erase_if(impl_->windowTimers, [owner](const auto& t) { return t.second.owner == owner; });
}

void VirtualTime::EnterWindowCode() {
  ++impl_->windowCodeDepth;
}

void VirtualTime::LeaveWindowCode() {
  --impl_->windowCodeDepth;
}

}  // namespace brovik::sim

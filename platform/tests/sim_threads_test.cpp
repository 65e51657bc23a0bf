// Virtual time with more than one thread: the turn, waits released by other threads, joins,
// timers that belong to threads, determinism whatever the real scheduler does, and deadlocks
// reported instead of hung.
//
// The logs below are touched by clock threads only while they have the turn, which the
// desktop's lock hands over; that is what the thread sanitizer build checks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sim/sim_desktop.h"

namespace brovik::sim {
namespace {

using std::chrono_literals::operator""ms;

// Real-time noise: now and then a yield or a pause of some microseconds, so that the real
// scheduler interleaves the threads differently in every run. Seeded from the system on
// purpose: virtual time must not care.
void Jitter() {
  thread_local std::minstd_rand noise{std::random_device{}()};
  constexpr unsigned kLongestPauseUs = 40;
  switch (noise() % 4) {
    case 0:
      std::this_thread::yield();
      break;
    case 1:
      std::this_thread::sleep_for(std::chrono::microseconds(noise() % kLongestPauseUs));
      break;
    default:
      break;
  }
}

struct Stamp {
  std::string who;
  Tick at = 0;  // ticks since the start of the test
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

void PrintTo(const Stamp& s, std::ostream* out) {
  *out << s.who << "@" << s.at;
}

class SimThreads : public ::testing::Test {
 protected:
  Clock& TheClock() { return desktop.GetPlatform().clock; }
  void Note(std::string who) { log.push_back({std::move(who), TheClock().TickCount() - start}); }

  SimDesktop desktop;
  const Tick start = desktop.Now();
  std::vector<Stamp> log;
};

TEST_F(SimThreads, TwoSleepersInterleaveInVirtualTimeOrder) {
  constexpr int kRuns = 20;  // with different real-time noise each
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    log.clear();
    const Tick runStart = TheClock().TickCount();
    Clock& clock = TheClock();
    const ClockThread self = clock.RegisterThread();
    StartedThread b = clock.StartThread([&] {
      for (int i = 0; i < 3; ++i) {
        Jitter();
        clock.Sleep(70);
        log.push_back({"b", clock.TickCount() - runStart});
      }
    });
    for (int i = 0; i < 7; ++i) {
      Jitter();
      clock.Sleep(30);
      log.push_back({"a", clock.TickCount() - runStart});
    }
    b.Join();
    // At 210 both are due: b's sleep began at 140, a's at 180, so b goes first.
    EXPECT_EQ(log, (std::vector<Stamp>{{"a", 30},
                                       {"a", 60},
                                       {"b", 70},
                                       {"a", 90},
                                       {"a", 120},
                                       {"b", 140},
                                       {"a", 150},
                                       {"a", 180},
                                       {"b", 210},
                                       {"a", 210}}));
  }
}

TEST_F(SimThreads, ASetReleasesTheLongestWaitAtTheTickOfTheSet) {
  Clock& clock = TheClock();
  const ClockThread self = clock.RegisterThread();
  std::unique_ptr<Event> go = clock.CreateEvent();
  auto waiter = [&](std::string name, Tick delay) {
    return clock.StartThread([&, name, delay] {
      clock.Sleep(delay);
      Jitter();
      const WaitResult first = go->Wait(1000);
      Note(name + (first == WaitResult::kSignalled ? " set" : " timed out"));
      // Nobody sets it again: this one runs out at its timeout.
      go->Wait(40);
      Note(name + " again");
    });
  };
  StartedThread early = waiter("early", 10);
  StartedThread late = waiter("late", 20);
  clock.Sleep(250);
  go->Set();  // releases "early", which has waited longest ...
  Note("set 1");
  clock.Sleep(50);  // ... and which runs as soon as this thread waits
  go->Set();
  Note("set 2");
  early.Join();
  late.Join();
  EXPECT_EQ(log, (std::vector<Stamp>{{"set 1", 250},
                                     {"early set", 250},
                                     {"early again", 290},
                                     {"set 2", 300},
                                     {"late set", 300},
                                     {"late again", 340}}));
}

TEST_F(SimThreads, AJoinLetsTheJoinedThreadFinishInVirtualTime) {
  Clock& clock = TheClock();
  constexpr Tick kCycleMs = 100;
  constexpr Tick kWindDownMs = 500;  // the worker's work after it sees the stop
  const ClockThread self = clock.RegisterThread();
  // Each way starts `body` on a thread and answers what joins that thread.
  using Joiner = std::function<void()>;
  struct Way {
    const char* name;
    std::function<Joiner(std::function<void()>)> start;
  };
  const Way ways[] = {
      {"started by the clock, joined through it",
       [&](std::function<void()> body) -> Joiner {
         auto t = std::make_shared<StartedThread>(clock.StartThread(std::move(body)));
         return [t] { t->Join(); };
       }},
      {"registering itself, joined in RunBlocking",
       [&](std::function<void()> body) -> Joiner {
         auto t = std::make_shared<std::thread>([&clock, body = std::move(body)] {
           const ClockThread registration = clock.RegisterThread();
           body();
         });
         return [t, &clock] { clock.RunBlocking([&t] { t->join(); }); };
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    std::unique_ptr<Event> stop = clock.CreateEvent();
    Tick ended = 0;
    const Joiner join = way.start([&] {
      while (stop->Wait(kCycleMs) == WaitResult::kTimedOut) Jitter();
      clock.Sleep(kWindDownMs);
      ended = clock.TickCount();
    });
    clock.Sleep(1000);
    stop->Set();
    const Tick stopped = clock.TickCount();
    join();
    EXPECT_EQ(ended, stopped + kWindDownMs);
    EXPECT_EQ(clock.TickCount(), ended) << "the joiner goes on when the worker ended";
  }
}

TEST_F(SimThreads, ThreadTimersRunOnTheirOwnerAndWindowTimersOnWhoeverMovesTheClock) {
  Clock& clock = TheClock();
  const ClockThread self = clock.RegisterThread();
  const std::thread::id interfaceThread = std::this_thread::get_id();
  const WindowId window = desktop.CreateWindow(WindowSpec{.rect = {0, 0, 10, 10}});
  std::vector<std::thread::id> windowTimerThreads;
  desktop.SetTimer(
      window, 300,
      [&] {
        windowTimerThreads.push_back(std::this_thread::get_id());
        Note("window");
      },
      300);
  desktop.SetThreadTimer(
      200,
      [&] {
        EXPECT_EQ(std::this_thread::get_id(), interfaceThread);
        Note("dialog");
      },
      200);
  StartedThread worker = clock.StartThread([&] {
    for (int i = 0; i < 10; ++i) clock.Sleep(150);  // moves the clock to 1500
    Note("worker done");
  });
  clock.Sleep(1000);
  Note("interface waits for the worker");
  // Joining, the interface thread runs no timer of its own: the one due at 1200 (and 1400)
  // fires late, once, at its next wait; the next is a period after that.
  worker.Join();
  clock.Sleep(300);
  EXPECT_EQ(log, (std::vector<Stamp>{{"dialog", 200},
                                     {"window", 300},
                                     {"dialog", 400},
                                     {"window", 600},
                                     {"dialog", 600},
                                     {"dialog", 800},
                                     {"window", 900},
                                     {"dialog", 1000},
                                     {"interface waits for the worker", 1000},
                                     {"window", 1200},
                                     {"window", 1500},
                                     {"worker done", 1500},
                                     {"dialog", 1500},
                                     {"dialog", 1700},
                                     {"window", 1800}}));
  ASSERT_EQ(windowTimerThreads.size(), 6u);
  EXPECT_NE(windowTimerThreads[3], interfaceThread) << "1200: only the worker moved the clock";
}

TEST_F(SimThreads, AThreadTimerMayWaitAndIsNotReenteredMeanwhile) {
  Clock& clock = TheClock();
  const ClockThread self = clock.RegisterThread();
  int depth = 0;
  int maxDepth = 0;
  int runs = 0;
  const TimerId idle = desktop.SetThreadTimer(
      100,
      [&] {
        ++runs;
        maxDepth = std::max(maxDepth, ++depth);
        Note("turn starts");
        clock.WaitPumping(250, nullptr);  // a turn on the interface thread
        Note("turn ends");
        --depth;
      },
      100);
  StartedThread worker = clock.StartThread([&] {
    clock.Sleep(120);
    Note("worker");
  });
  clock.Sleep(400);
  EXPECT_TRUE(desktop.KillTimer(idle));
  EXPECT_FALSE(desktop.KillTimer(idle));
  worker.Join();
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(log, (std::vector<Stamp>{{"turn starts", 100},
                                     {"worker", 120},
                                     {"turn ends", 350},
                                     {"turn starts", 350},
                                     {"turn ends", 600}}))
      << "the tick missed during the first turn runs once after it; the one missed during the "
         "second is past the end of the sleep, which ends late";
}

// A window that counts the input it receives; its content blinks with a window timer.
class CountingClient final : public WindowClient {
 public:
  void Paint(Image& canvas) override {
    if (lit) canvas.FillRect(2, 2, 6, 6, Rgb{255, 255, 255});
  }
  void OnInput(const WindowEvent& /*event*/) override { ++events; }

  bool lit = true;
  std::size_t events = 0;
};

// Threads that never register still share the desktop safely (each counts as a clock thread
// only while it waits), though in no fixed order: a worker sleeping and capturing while
// another thread clicks, sleeps and signals.
TEST_F(SimThreads, UnregisteredThreadsShareTheDesktopSafely) {
  auto client = std::make_shared<CountingClient>();
  const WindowId w = desktop.CreateWindow(WindowSpec{.rect = {0, 0, 100, 100}}, client);
  // Clicks alternate the foreground between the two windows.
  desktop.CreateWindow(WindowSpec{.rect = {100, 0, 200, 100}});
  desktop.SetTimer(
      w, 10, [&] { client->lit = !client->lit; }, 10);
  Platform& p = desktop.GetPlatform();
  std::unique_ptr<Event> stop = p.clock.CreateEvent();

  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      p.clock.Sleep(7);
      EXPECT_TRUE(p.screen.Capture(Rect{0, 0, 50, 50}).has_value());
      if (stop->Wait(0) == WaitResult::kSignalled) break;
    }
  });
  std::size_t movesIntoWindow = 0;
  for (int i = 0; i < 200; ++i) {
    p.input.MoveMouseAbsolute(i * 100, i * 50);
    p.input.MouseButtonDown(MouseButton::kLeft);  // activates and raises: restacks windows
    p.input.MouseButtonUp(MouseButton::kLeft);
    p.clock.Sleep(1);
    if (PixelFromAbsolute(i * 100, p.screen.Width()) < 100 &&
        PixelFromAbsolute(i * 50, p.screen.Height()) < 100)
      ++movesIntoWindow;
  }
  stop->Set();
  worker.join();
  EXPECT_EQ(client->events, 3 * movesIntoWindow);
  EXPECT_GE(p.clock.TickCount() - start, 7);
}

// A worker like the assistant's: each cycle it reads the screen, clicks, pauses a seeded
// while and waits for the rest of its period or the stop; an interface thread with a timer
// starts and stops it again and again; the practice table's animation runs as a window timer.
std::vector<Stamp> StartStopRun(int iterations) {
  SimOptions options;
  options.seed = 7;
  SimDesktop desktop(options);
  Platform& p = desktop.GetPlatform();
  Clock& clock = p.clock;
  std::vector<Stamp> log;
  const Tick start = desktop.Now();
  std::atomic<int> running{0};
  // Marks a stretch of a thread's run between two clock calls; two at once is a fault.
  auto stretch = [&](std::string what) {
    EXPECT_EQ(running.fetch_add(1), 0) << "two clock threads ran at once";
    log.push_back({std::move(what), clock.TickCount() - start});
    Jitter();
    running.fetch_sub(1);
  };
  const WindowId table = desktop.CreateWindow(WindowSpec{.rect = {0, 0, 64, 64}});
  int frames = 0;
  desktop.SetTimer(
      table, 40, [&frames] { ++frames; }, 40);

  const ClockThread self = clock.RegisterThread();
  int progressChecks = 0;
  desktop.SetThreadTimer(
      200, [&] { stretch("check " + std::to_string(++progressChecks)); }, 200);
  std::mt19937 pace(static_cast<std::mt19937::result_type>(desktop.SubSeed("pace")));
  std::unique_ptr<Event> stop = clock.CreateEvent();
  for (int i = 0; i < iterations; ++i) {
    const Tick period = 100 + static_cast<Tick>(pace() % 400);
    const Tick pause = static_cast<Tick>(pace() % 300);
    stop->Reset();
    StartedThread worker = clock.StartThread([&, i, period, pause] {
      for (int cycle = 0;; ++cycle) {
        const Tick t0 = clock.TickCount();
        stretch("worker " + std::to_string(i) + " cycle " + std::to_string(cycle));
        p.screen.Capture(Rect{0, 0, 32, 32});
        p.input.MouseButtonDown(MouseButton::kLeft);
        clock.Sleep(pause / 2 + 1);
        p.input.MouseButtonUp(MouseButton::kLeft);
        clock.Sleep(pause);
        const Tick rest = std::max<Tick>(t0 + period - clock.TickCount(), 0);
        if (stop->Wait(rest) == WaitResult::kSignalled) break;
      }
      stretch("worker " + std::to_string(i) + " ends");
    });
    clock.Sleep(static_cast<Tick>(pace() % 1500));
    stretch("stop " + std::to_string(i));
    stop->Set();
    worker.Join();
    stretch("joined " + std::to_string(i));
  }
  log.push_back({"frames " + std::to_string(frames), clock.TickCount() - start});
  return log;
}

TEST(SimThreadsStress, ManyStartsAndStopsOfAWorkerReplayExactly) {
  constexpr int kIterations = 150;
  const std::vector<Stamp> first = StartStopRun(kIterations);
  const std::vector<Stamp> second = StartStopRun(kIterations);
  EXPECT_EQ(first, second);
  // Every worker ran and ended, and the interface's timer kept running between them.
  EXPECT_EQ(std::count_if(first.begin(), first.end(),
                          [](const Stamp& s) { return s.who.ends_with(" ends"); }),
            kIterations);
  EXPECT_GT(std::count_if(first.begin(), first.end(),
                          [](const Stamp& s) { return s.who.starts_with("check "); }),
            kIterations);
}

// Death tests run in a fresh process of this program, which is safe beside threads.
class SimThreadsDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

constexpr std::chrono::milliseconds kShortPatience = 100ms;

SimOptions Impatient() {
  SimOptions o;
  o.deadlockPatience = kShortPatience;
  return o;
}

TEST_F(SimThreadsDeathTest, EveryThreadBlockedIsReportedAsADeadlock) {
  constexpr const char* kReport =
      "deadlock in virtual time at tick [0-9]+: every clock thread is blocked";
  // Both in RunBlocking: a worker waits for a lock this thread holds, this thread for it.
  EXPECT_DEATH(
      {
        SimDesktop desktop(Impatient());
        Clock& clock = desktop.GetPlatform().clock;
        const ClockThread self = clock.RegisterThread();
        std::mutex held;
        const std::lock_guard hold(held);
        std::thread worker([&] {
          const ClockThread registration = clock.RegisterThread();
          clock.RunBlocking([&] { const std::lock_guard l(held); });
        });
        clock.RunBlocking([&] { worker.join(); });
      },
      kReport);
  // The same with the worker started by the clock and joined through it.
  EXPECT_DEATH(
      {
        SimDesktop desktop(Impatient());
        Clock& clock = desktop.GetPlatform().clock;
        const ClockThread self = clock.RegisterThread();
        std::mutex held;
        const std::lock_guard hold(held);
        StartedThread worker =
            clock.StartThread([&] { clock.RunBlocking([&] { const std::lock_guard l(held); }); });
        worker.Join();
      },
      kReport);
}

TEST_F(SimThreadsDeathTest, AJoinOutsideTheClockIsReportedAsADeadlock) {
  EXPECT_DEATH(
      {
        SimDesktop desktop(Impatient());
        Clock& clock = desktop.GetPlatform().clock;
        const ClockThread self = clock.RegisterThread();
        std::thread worker([&] {
          const ClockThread registration = clock.RegisterThread();
          clock.Sleep(10);
        });
        worker.join();  // keeps the turn: the worker never gets it
      },
      "clock thread 1 has kept the turn");
}

TEST_F(SimThreadsDeathTest, AWindowTimerThatWaitsIsReported) {
  EXPECT_DEATH(
      {
        SimDesktop desktop;
        const WindowId w = desktop.CreateWindow(WindowSpec{.rect = {0, 0, 10, 10}});
        desktop.SetTimer(w, 10, [&] { desktop.GetPlatform().clock.Sleep(5); });
        desktop.AdvanceTime(20);
      },
      "a window's code .* waited on the clock");
}

}  // namespace
}  // namespace brovik::sim

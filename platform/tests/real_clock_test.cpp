/*
 * Checks the real-time clock against wall time: waits and sleeps last at least their length. An
 * event set from another thread ends a wait and is consumed by it, and a thread started through
 * the clock runs until joined.
 */
#include "platform/real_clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace brovik {
namespace {

TEST(RealClock, SleepsAndTimeoutsTakeRealTime) {
  RealClock clock;
  std::unique_ptr<Event> event = clock.CreateEvent();
  const Tick start = clock.TickCount();
  EXPECT_GT(start, 0);
  EXPECT_EQ(event->Wait(30), WaitResult::kTimedOut);
  clock.Sleep(20);
  // The 30 ms timed-out wait plus the 20 ms sleep add up to at least 50.
  EXPECT_GE(clock.TickCount() - start, 50);
}

TEST(RealClock, ASetFromAnotherThreadEndsAWaitAndIsConsumedByIt) {
  RealClock clock;
  std::unique_ptr<Event> event = clock.CreateEvent();
  const Tick start = clock.TickCount();
  std::thread setter([&] {
    clock.Sleep(20);
    event->Set();
  });
  EXPECT_EQ(event->Wait(10'000), WaitResult::kSignalled);
  setter.join();
  EXPECT_LT(clock.TickCount() - start, 5'000);
  // The signalled wait consumed the set, so a zero wait now times out.
  EXPECT_EQ(event->Wait(0), WaitResult::kTimedOut);

  event->Set();
  EXPECT_EQ(event->Wait(0), WaitResult::kSignalled) << "a zero wait still takes a set event";
  event->Set();
  EXPECT_EQ(event->Wait(std::numeric_limits<Tick>::max()), WaitResult::kSignalled);
}

TEST(RealClock, AStartedThreadRunsAndIsJoinedThroughTheClock) {
  RealClock clock;
  std::unique_ptr<Event> stop = clock.CreateEvent();
  int cycles = 0;
  StartedThread worker = clock.StartThread([&] {
    const ClockThread nested = clock.RegisterThread();  // nothing to register in real time
    while (stop->Wait(1) == WaitResult::kTimedOut) ++cycles;
  });
  EXPECT_TRUE(worker.Joinable());
  clock.Sleep(20);
  stop->Set();
  worker.Join();
  EXPECT_FALSE(worker.Joinable());
  EXPECT_GT(cycles, 0);
}

}  // namespace
}  // namespace brovik

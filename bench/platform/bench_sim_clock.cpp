// The price of the simulated desktop's clock, per call: self-play sleeps a few hundred
// thousand times a game (every millisecond of WaitPumping is a sleep), and hands the turn
// between the worker and the interface thread at every timer of the interface.

#include <benchmark/benchmark.h>

#include <atomic>

#include "platform/sim/sim_desktop.h"

namespace brovik::sim {
namespace {

// A thread that is not registered: each sleep makes and drops its record.
void SleepUnregistered(benchmark::State& state) {
  SimDesktop desktop;
  Clock& clock = desktop.GetPlatform().clock;
  for (auto _ : state) clock.Sleep(1);
}
BENCHMARK(SleepUnregistered);

// A registered thread alone, and beside a second one waiting far ahead (the worker during a
// drag while the interface thread waits for its next timer); the practice table's animation
// runs as a window timer in both.
void SleepRegistered(benchmark::State& state) {
  const bool beside = state.range(0) != 0;
  constexpr Tick kFarAheadMs = Tick{1} << 40;
  constexpr Tick kAnimationMs = 40;
  SimDesktop desktop;
  Clock& clock = desktop.GetPlatform().clock;
  const WindowId table = desktop.CreateWindow(WindowSpec{.rect = {0, 0, 10, 10}});
  desktop.SetTimer(
      table, kAnimationMs, [] {}, kAnimationMs);
  const ClockThread self = clock.RegisterThread();
  std::unique_ptr<Event> stop = clock.CreateEvent();
  StartedThread other;
  if (beside) other = clock.StartThread([&] { stop->Wait(kFarAheadMs); });
  for (auto _ : state) clock.Sleep(1);
  stop->Set();
  if (other.Joinable()) other.Join();
}
BENCHMARK(SleepRegistered)->Arg(0)->Arg(1)->ArgName("beside");

// Two registered threads sleeping a millisecond in turn: every sleep hands the turn over.
void Handover(benchmark::State& state) {
  SimDesktop desktop;
  Clock& clock = desktop.GetPlatform().clock;
  const ClockThread self = clock.RegisterThread();
  bool done = false;  // touched only with the turn
  StartedThread partner = clock.StartThread([&] {
    while (!done) clock.Sleep(1);
  });
  for (auto _ : state) clock.Sleep(1);
  done = true;
  partner.Join();
  state.SetItemsProcessed(2 * state.iterations());  // handovers
}
BENCHMARK(Handover)->UseRealTime();

// A worker started and joined (StartWorker, StopWorker).
void StartAndJoin(benchmark::State& state) {
  SimDesktop desktop;
  Clock& clock = desktop.GetPlatform().clock;
  const ClockThread self = clock.RegisterThread();
  for (auto _ : state) {
    StartedThread worker = clock.StartThread([&] { clock.Sleep(1); });
    worker.Join();
  }
}
BENCHMARK(StartAndJoin)->UseRealTime();

}  // namespace
}  // namespace brovik::sim

BENCHMARK_MAIN();

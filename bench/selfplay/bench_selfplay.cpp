// Self-play benchmarks: the assistant against the practice table on the simulated desktop.
//
//   Game/<preset>-<suits>   CPU time of whole games over a fixed set of seeds; the counter
//                           median_cpu_s is the median game
//   Turn/<preset>-<suits>   CPU time of one worker cycle: the turn with its screen read, and the
//                           second read of a 1000 ms period
//   StopLatency/Search      from a stop request to the end of a thread searching the planner's
//                           corpus at the deepest limit (real time)
//   StopLatency/Worker      from StopWorker to its return, the worker playing the table in real
//                           time and stopped at a random moment (reading, planning, dragging,
//                           waiting)
//
//   build/bench/selfplay/brovik_bench_selfplay [--benchmark_filter=Game/rainy-4] [--corpus=FILE]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/notation.h"
#include "planner/search.h"
#include "platform/real_clock.h"
#include "platform/sim/sim_desktop.h"
#include "play/engine.h"
#include "resources/embedded_resources.h"
#include "table/sim_table_window.h"
#include "table/table_state_text.h"
#include "tools/selfplay/self_play.h"

namespace brovik {
namespace {

using selfplay::GameConfig;
using selfplay::ThreadCpuSeconds;

// The games every Game/ entry plays (game k of the run seed), and the run seed.
constexpr int kGameSet = 8;
constexpr std::uint64_t kBenchSeed = 2024;
// Stop requests per StopLatency entry, and the longest random delay before one.
constexpr int kStopSamples = 200;
// Samples for StopLatency/Worker; each one builds a fresh simulated desktop, hosted table and
// engine, while kStopSamples is the count for StopLatency/Search.
constexpr int kWorkerStopSamples = 30;
// The delay is random() % 1500, so from 0 to 1499 ms after StartWorker.
constexpr int kLongestStopDelayMs = 1500;

// Built once, on the first call, and shared by every entry and every game after that.
const ReferenceImages& Images() {
  static const ReferenceImages images = ReferenceImages::BuiltIn();
  return images;
}

// The game index and the run seed together choose the deal. workerThread false makes each Step run
// on the calling thread, so ThreadCpuSeconds measures the worker's cycles.
GameConfig Config(table::Preset preset, int suits, int game) {
  GameConfig config;
  config.runSeed = kBenchSeed;
  config.game = game;
  config.preset = preset;
  config.suits = suits;
  config.workerThread = false;  // the worker's cycles on the benchmark's thread
  return config;
}

// Takes the values by copy, so sorting leaves the caller's vector unchanged. Index is fraction ×
// (n − 1) rounded half up: with 8 values the median is values[4] (0.5 × 7 + 0.5 = 4). With 200
// values p99 is values[197] (197.51 truncated). An empty vector gives 0.
double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto k = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(k, values.size() - 1)];
}

// game++ % kGameSet cycles through games 0 to 7; with Iterations(kGameSet) each entry plays each
// game exactly once. Only the thread's CPU time is recorded for each game.
void Game(benchmark::State& state, table::Preset preset, int suits) {
  std::vector<double> cpu;
  double turns = 0;
  int game = 0;
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    const selfplay::GameResult r = selfplay::PlayGame(Config(preset, suits, game++ % kGameSet),
                                                      Images(), EmbeddedGlyphTable());
    cpu.push_back(ThreadCpuSeconds() - start);
    turns += r.turns;
  }
  state.counters["median_cpu_s"] = Percentile(cpu, 0.5);
  state.counters["turns_per_game"] = turns / static_cast<double>(cpu.size());
}

// One session carries on across iterations. When a game ends, the next game's session is built
// with the timer paused, so setup never counts as a turn. The games counter is the number of
// sessions created.
void Turn(benchmark::State& state, table::Preset preset, int suits) {
  int game = 0;
  auto session = std::make_unique<selfplay::GameSession>(Config(preset, suits, game++), Images(),
                                                         EmbeddedGlyphTable());
  for (auto _ : state) {
    if (session->Over()) {
      state.PauseTiming();
      session = std::make_unique<selfplay::GameSession>(Config(preset, suits, game++), Images(),
                                                        EmbeddedGlyphTable());
      state.ResumeTiming();
    }
    session->Step();
  }
  state.counters["games"] = game;
}

// Unlike the planner benchmark's loader, this one never fails. An unreadable file, comment lines,
// lines without a name and lines that do not parse are all skipped, and an empty result makes the
// entry skip with "no corpus".
std::vector<BoardLayout> LoadCorpus(const std::string& path) {
  std::vector<BoardLayout> boards;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t space = line.find(' ');
    if (line.empty() || line[0] == ';' || space == std::string::npos) continue;
    BoardLayout layout;
    std::string error;
    if (ParseBoard(std::string_view(line).substr(space + 1), layout, error))
      boards.push_back(layout);
  }
  return boards;
}

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// max_ms is 0 for no samples, matching what Percentile returns.
void ReportLatencies(benchmark::State& state, const std::vector<double>& ms) {
  state.counters["p50_ms"] = Percentile(ms, 0.5);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

// Each sample starts a thread that searches corpus boards one after another at depth 4 until a
// stop is requested. It then waits a random 0 to 49.999 ms and times from Request to the thread's
// end. Because stopRequest is checked only between boards, that time includes whatever the current
// board's search still does.
void StopLatencySearch(benchmark::State& state, const std::string& corpusPath) {
  const std::vector<BoardLayout> corpus = LoadCorpus(corpusPath);
  if (corpus.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  std::mt19937 random(1);
  std::vector<double> latencies;
  for (auto _ : state) {
    for (int sample = 0; sample < kStopSamples; ++sample) {
      Board board;
      board.useFreeCell = 1;
      board.useFreeColumn = 1;
      // The main thread waits for this flag so the stop is never requested before the first board
      // is laid out.
      std::atomic<bool> searching{false};
      std::thread searcher([&] {
        // k wraps to 0 after the last board, so a long delay searches the corpus again from the
        // start.
        for (std::size_t k = 0; !board.stopRequest.Requested(); k = (k + 1) % corpus.size()) {
          SetLayout(board, corpus[k]);
          searching = true;
          std::vector<MoveData> found;
          const RunProfile runs = RunLengths(board.columns);
          SearchImprove(board, board.columns, board.cells, found, 0, 4, runs,
                        board.EmptyColumnCount(board.columns));
        }
      });
      while (!searching) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 50000));
      const Clock::time_point asked = Clock::now();
      board.stopRequest.Request();
      searcher.join();
      latencies.push_back(MsSince(asked));
    }
  }
  ReportLatencies(state, latencies);
}

// The position every StopLatency/Worker sample starts from, in the table-state text format: ten
// columns and two open slots.
constexpr char kWorkerPosition[] = R"(
screen playing
column 0: -Kh -Th -6c -9c -Ad Qd
column 1: -5s -4d Ts 9s 8s 7h
column 2: -3h 4h
column 3: -Qc Kc
column 4: -2h -3h 9c
column 5: -2c -3c -4c 5d
column 6: -7d 8d
column 7: -4d Th
column 8: -Jc Td
column 9: -8h Jh
slot 0: open Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc
slot 1: open Ad 2d 3d 4d 5d 6d 7d 8d 9d Td
)";

// In each sample the parsed position replaces the hosted table's state. The worker then plays with
// a real clock, so drags and waits take wall time, and the timer runs only around StopWorker.
void StopLatencyWorker(benchmark::State& state) {
  std::mt19937 random(1);
  std::vector<double> latencies;
  std::string error;
  const auto position = table::ParseTableState(kWorkerPosition, error);
  if (!position) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    for (int sample = 0; sample < kWorkerStopSamples; ++sample) {
      sim::SimOptions options;
      options.bitsPerPixel = 24;
      sim::SimDesktop desk(options);
      const table::HostedTable table =
          table::HostTable(desk, table::TableOptions{.splash = false}, Point{300, 20});
      table.client->With([&](table::Table& t) { t = table::Table(*position); });
      // Keeps the simulated desktop's windows, screen, input and random but swaps in RealClock, so
      // the engine's sleeps really pass time.
      RealClock clock;
      Platform platform{desk.GetPlatform().windows, desk.GetPlatform().screen,
                        desk.GetPlatform().input, clock, desk.GetPlatform().random};
      Engine engine(platform, Images(), EmbeddedGlyphTable());
      engine.GetBoard().autoPlay = 1;
      engine.GetBoard().turnPeriod = 500;
      engine.Worker().StartWorker();
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % kLongestStopDelayMs));
      const Clock::time_point asked = Clock::now();
      engine.Worker().StopWorker();
      latencies.push_back(MsSince(asked));
    }
  }
  ReportLatencies(state, latencies);
}

// Registers two presets × three suit counts, each as a Game/ and a Turn/ entry (twelve in all),
// plus the two StopLatency entries. These run one iteration because each iteration already gathers
// all its samples.
void RegisterAll(const std::string& corpusPath) {
  struct Kind {
    const char* name;
    table::Preset preset;
  };
  for (const Kind kind :
       {Kind{"rainy", table::Preset::kRainy}, Kind{"classic", table::Preset::kClassic}}) {
    for (const int suits : {1, 2, 4}) {
      const std::string name = std::string(kind.name) + "-" + std::to_string(suits);
      benchmark::RegisterBenchmark(("Game/" + name).c_str(), Game, kind.preset, suits)
          ->Iterations(kGameSet)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Turn/" + name).c_str(), Turn, kind.preset, suits)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("StopLatency/Search", StopLatencySearch, corpusPath)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("StopLatency/Worker", StopLatencyWorker)
      ->Iterations(1)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace brovik

// --corpus= is read before benchmark::Initialize and is left in argv. Everything is registered
// before RunSpecifiedBenchmarks so that --benchmark_filter can choose among all the entries.
int main(int argc, char** argv) {
  // sizeof kCorpusOption − 1 is the option's 9 characters without the terminating null; the path
  // starts right after them.
  constexpr char kCorpusOption[] = "--corpus=";
  std::string corpus = BROVIK_PLANNER_CORPUS;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kCorpusOption, sizeof kCorpusOption - 1) == 0)
      corpus = argv[i] + sizeof kCorpusOption - 1;
  brovik::RegisterAll(corpus);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The planner benchmark: for each board of the corpus, everything a turn may ask the planner
// for that board at the deepest limits (the immediate join, the improving search for depths 0
// to 4, the sequence search in uncover and suit mode for depths 0 to 3, the empty-column
// plan), with the free cells and the free column enabled. Improve4/ and Uncover3/ entries time
// the two deepest searches alone. Run only the turns with --benchmark_filter=Decision/.
//
//   build/bench/brovik_bench_planner [--corpus=FILE] [benchmark options]
//
// With --sweep=FILE it times the turn's questions once for each board of FILE (corpus format)
// instead, the fastest of --repeat=N runs (1 by default), in CPU time of the thread, and prints
// one line a board: name, milliseconds, boards visited and, with --answers, the answers as the
// decision guard records them. This ranks thousands of recorded boards in one go.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/notation.h"
#include "planner/search.h"
#include "planner/tests/turn_questions.h"

namespace brovik {
namespace {

constexpr int kDeepestImprove = kDeepestImproveSearch;
constexpr int kDeepestSequence = kDeepestSequenceSearch;

struct CorpusBoard {
  std::string name;
  BoardLayout layout;
};

bool LoadCorpus(const std::string& path, std::vector<CorpusBoard>& out) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read the corpus " << path << "\n";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == ';') continue;
    const std::size_t space = line.find(' ');
    CorpusBoard board;
    std::string error;
    if (space == std::string::npos ||
        !ParseBoard(std::string_view(line).substr(space + 1), board.layout, error)) {
      std::cerr << path << ":" << number << ": " << (error.empty() ? "no board" : error) << "\n";
      return false;
    }
    board.name = line.substr(0, space);
    out.push_back(std::move(board));
  }
  return true;
}

// One turn's worth of planning; returns the boards the searches visited.
std::int64_t Decide(Board& board) {
  SearchStats stats;
  benchmark::DoNotOptimize(AskTurnQuestions(board, &stats));
  return stats.boardsVisited;
}

void BM_Decision(benchmark::State& state, const BoardLayout& layout) {
  Board board;
  SetLayout(board, layout);
  board.useFreeCell = 1;
  board.useFreeColumn = 1;
  std::int64_t visited = 0;
  for (auto _ : state) visited = Decide(board);
  state.counters["boards"] = static_cast<double>(visited);
}

// The deepest single searches, which dominate a turn: the improving search at depth 4 and the
// uncovering search at depth 3.
void BM_DeepestImprove(benchmark::State& state, const BoardLayout& layout) {
  Board board;
  SetLayout(board, layout);
  board.useFreeCell = 1;
  board.useFreeColumn = 1;
  const RunProfile runs = RunLengths(board.columns);
  const int empty = board.EmptyColumnCount(board.columns);
  SearchStats stats;
  for (auto _ : state) {
    stats = SearchStats{};
    std::vector<MoveData> steps;
    benchmark::DoNotOptimize(SearchImprove(board, board.columns, board.cells, steps, 0,
                                           kDeepestImprove, runs, empty, &stats));
  }
  state.counters["boards"] = static_cast<double>(stats.boardsVisited);
}

void BM_DeepestUncover(benchmark::State& state, const BoardLayout& layout) {
  Board board;
  SetLayout(board, layout);
  board.useFreeCell = 1;
  board.useFreeColumn = 1;
  board.emptyTargets = true;
  board.uncoverOnly = true;
  const RunProfile runs = RunLengths(board.columns);
  SearchStats stats;
  for (auto _ : state) {
    stats = SearchStats{};
    std::vector<MoveData> steps;
    benchmark::DoNotOptimize(SearchSequence(board, board.columns, board.cells, steps, 0,
                                            kDeepestSequence, runs, true, &stats));
  }
  state.counters["boards"] = static_cast<double>(stats.boardsVisited);
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  constexpr double kMsPerSecond = 1e3;
  constexpr double kNsPerMs = 1e6;
  return static_cast<double>(t.tv_sec) * kMsPerSecond + static_cast<double>(t.tv_nsec) / kNsPerMs;
}

void Sweep(const std::vector<CorpusBoard>& boards, int repeat, bool answers) {
  for (const CorpusBoard& b : boards) {
    double best = 0;
    std::int64_t visited = 0;
    std::string text;
    for (int k = 0; k < repeat; ++k) {
      Board board;
      SetLayout(board, b.layout);
      board.useFreeCell = 1;
      board.useFreeColumn = 1;
      SearchStats stats;
      const double start = ThreadCpuMs();
      const TurnAnswers found = AskTurnQuestions(board, &stats);
      const double ms = ThreadCpuMs() - start;
      best = k == 0 ? ms : std::min(best, ms);
      visited = stats.boardsVisited;
      if (answers && k == 0) text = AnswersText(found);
    }
    std::printf("%s\t%.3f\t%lld%s%s\n", b.name.c_str(), best, static_cast<long long>(visited),
                answers ? "\t" : "", text.c_str());
  }
}

}  // namespace
}  // namespace brovik

int main(int argc, char** argv) {
  std::string corpus = BROVIK_PLANNER_CORPUS;
  std::string sweep;
  int repeat = 1;
  bool answers = false;
  std::vector<char*> args;
  for (int k = 0; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg.starts_with("--corpus="))
      corpus = arg.substr(arg.find('=') + 1);
    else if (arg.starts_with("--sweep="))
      sweep = arg.substr(arg.find('=') + 1);
    else if (arg.starts_with("--repeat="))
      repeat = std::max(1, std::atoi(argv[k] + arg.find('=') + 1));
    else if (arg == "--answers")
      answers = true;
    else
      args.push_back(argv[k]);
  }
  std::vector<brovik::CorpusBoard> boards;
  if (!sweep.empty()) {
    if (!brovik::LoadCorpus(sweep, boards)) return 1;
    brovik::Sweep(boards, repeat, answers);
    return 0;
  }
  if (!brovik::LoadCorpus(corpus, boards)) return 1;
  for (const brovik::CorpusBoard& b : boards)
    benchmark::RegisterBenchmark(("Decision/" + b.name).c_str(), brovik::BM_Decision, b.layout)
        ->Unit(benchmark::kMillisecond);
  for (const brovik::CorpusBoard& b : boards)
    benchmark::RegisterBenchmark(("Improve4/" + b.name).c_str(), brovik::BM_DeepestImprove,
                                 b.layout)
        ->Unit(benchmark::kMillisecond);
  for (const brovik::CorpusBoard& b : boards)
    benchmark::RegisterBenchmark(("Uncover3/" + b.name).c_str(), brovik::BM_DeepestUncover,
                                 b.layout)
        ->Unit(benchmark::kMillisecond);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

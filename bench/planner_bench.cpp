// The planner benchmark: for each board of the corpus, everything a turn may ask the planner
// for that board at the deepest limits (the immediate join, the improving search for depths 0
// to 4, the sequence search in uncover and suit mode for depths 0 to 3, the empty-column
// plan), with the free cells and the free column enabled. Improve4/ and Uncover3/ entries time
// the two deepest searches alone. Run only the turns with --benchmark_filter=Decision/.
//
//   build/bench/brovik_bench_planner [--corpus=FILE] [benchmark options]

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/notation.h"
#include "planner/choice.h"
#include "planner/empty_columns.h"
#include "planner/search.h"

namespace brovik {
namespace {

constexpr int kDeepestImprove = 4;
constexpr int kDeepestSequence = 3;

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
  const RunProfile runs = RunLengths(board.columns);
  const int empty = board.EmptyColumnCount(board.columns);
  benchmark::DoNotOptimize(TryImmediateJoin(board));
  for (int d = 0; d <= kDeepestImprove; ++d) {
    std::vector<MoveData> steps;
    benchmark::DoNotOptimize(
        SearchImprove(board, board.columns, board.cells, steps, 0, d, runs, empty, &stats));
  }
  board.emptyTargets = true;
  for (const bool uncover : {true, false}) {
    board.uncoverOnly = uncover;
    for (int d = 0; d <= kDeepestSequence; ++d) {
      std::vector<MoveData> steps;
      benchmark::DoNotOptimize(
          SearchSequence(board, board.columns, board.cells, steps, 0, d, runs, true, &stats));
    }
  }
  std::vector<MoveData> plan;
  benchmark::DoNotOptimize(PlanEmptyColumns(board, kColumnSlots, true, plan));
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

}  // namespace
}  // namespace brovik

int main(int argc, char** argv) {
  std::string corpus = BROVIK_PLANNER_CORPUS;
  std::vector<char*> args;
  for (int k = 0; k < argc; ++k) {
    if (std::strncmp(argv[k], "--corpus=", 9) == 0)
      corpus = argv[k] + 9;
    else
      args.push_back(argv[k]);
  }
  std::vector<brovik::CorpusBoard> boards;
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

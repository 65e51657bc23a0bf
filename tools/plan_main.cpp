// brovik-plan: reads a board in the board notation and prints, one JSON object per line, what
// the planner's decisions return for it with an empty history. For debugging and bug reports;
// docs/board-notation.md describes the input and the output.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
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

constexpr const char* kUsage =
    "usage: brovik-plan [--free-cell] [--free-column] [--no-empty-targets]\n"
    "                   [--limit=10|11] [FILE | -]\n"
    "Reads one board in the board notation from FILE or standard input and prints the\n"
    "planner's decisions for it, one JSON object per line.\n";

struct Options {
  bool freeCell = false;
  bool freeColumn = false;
  bool emptyTargets = true;
  int limit = 0;  // 0: 11 with the free column, else 10
  std::string file = "-";
};

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  bool haveFile = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view a = argv[k];
    if (a == "--free-cell") {
      o.freeCell = true;
    } else if (a == "--free-column") {
      o.freeColumn = true;
    } else if (a == "--no-empty-targets") {
      o.emptyTargets = false;
    } else if (a == "--limit=10" || a == "--limit=11") {
      o.limit = a.back() == '0' ? kTableauColumns : kColumnSlots;
    } else if ((a.size() > 1 && a[0] == '-') || haveFile) {
      error = "unexpected argument '" + std::string(a) + "'";
      return false;
    } else {
      o.file = std::string(a);
      haveFile = true;
    }
  }
  return true;
}

// The one non-blank line of the input, without surrounding white space.
bool ReadBoardText(std::istream& in, std::string& text, std::string& error) {
  std::string line;
  int found = 0;
  while (std::getline(in, line)) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(" \t\r");
    text = line.substr(first, last - first + 1);
    ++found;
  }
  if (found != 1) {
    error = found == 0 ? "no board in the input" : "the input holds more than one board";
    return false;
  }
  return true;
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string StepJson(const MoveData& m) {
  std::ostringstream o;
  o << "{\"from\":" << m.fromPile << ",\"index\":" << m.fromIndex << ",\"to\":" << m.toPile
    << ",\"deal\":" << (m.isDeal ? "true" : "false") << ",\"toIndex\":" << m.toIndex
    << ",\"movedCard\":" << Quote(FormatCard(m.movedCard))
    << ",\"targetRunBefore\":" << m.targetRunBefore << ",\"targetRunAfter\":" << m.targetRunAfter
    << ",\"sourceRunAfter\":" << m.sourceRunAfter << ",\"sourceHidden\":" << m.sourceHidden
    << ",\"targetHidden\":" << m.targetHidden << ",\"uncovers\":" << m.uncovers
    << ",\"sameSuit\":" << m.sameSuit << ",\"minBlocks\":" << m.minBlocks
    << ",\"emptyAfter\":" << m.emptyAfter << ",\"runsAfter\":[";
  for (std::size_t k = 0; k < m.runsAfter.size(); ++k) o << (k ? "," : "") << m.runsAfter[k];
  o << "]}";
  return o.str();
}

std::string StepsJson(const std::vector<MoveData>& steps) {
  std::string out = "[";
  for (std::size_t k = 0; k < steps.size(); ++k) out += (k ? "," : "") + StepJson(steps[k]);
  return out + "]";
}

int Run(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::cerr << "brovik-plan: " << error << "\n" << kUsage;
    return 2;
  }
  std::string text;
  if (options.file == "-") {
    if (!ReadBoardText(std::cin, text, error)) {
      std::cerr << "brovik-plan: " << error << "\n";
      return 2;
    }
  } else {
    std::ifstream in(options.file);
    if (!in) {
      std::cerr << "brovik-plan: cannot read " << options.file << "\n";
      return 2;
    }
    if (!ReadBoardText(in, text, error)) {
      std::cerr << "brovik-plan: " << options.file << ": " << error << "\n";
      return 2;
    }
  }
  BoardLayout layout;
  if (!ParseBoard(text, layout, error)) {
    std::cerr << "brovik-plan: " << error << "\n";
    return 2;
  }

  Board board;
  SetLayout(board, layout);
  board.useFreeCell = options.freeCell;
  board.useFreeColumn = options.freeColumn;
  board.emptyTargets = options.emptyTargets;
  const int limit =
      options.limit ? options.limit : (options.freeColumn ? kColumnSlots : kTableauColumns);
  const RunProfile runs = RunLengths(board.columns);
  const int empty = board.EmptyColumnCount(board.columns);

  std::cout << "{\"call\":\"Input\",\"board\":" << Quote(FormatBoard(layout))
            << ",\"useFreeCell\":" << board.useFreeCell
            << ",\"useFreeColumn\":" << board.useFreeColumn
            << ",\"emptyTargets\":" << board.emptyTargets << ",\"runs\":"
            << "[";
  for (std::size_t k = 0; k < runs.size(); ++k) std::cout << (k ? "," : "") << runs[k];
  std::cout << "],\"emptyColumns\":" << empty << "}\n";

  const std::optional<MoveData> join = TryImmediateJoin(board);
  std::cout << "{\"call\":\"TryImmediateJoin\",\"found\":" << (join ? "true" : "false")
            << ",\"steps\":"
            << StepsJson(join ? std::vector<MoveData>{*join} : std::vector<MoveData>{}) << "}\n";

  for (int d = 0; d <= kDeepestImprove; ++d) {
    std::vector<MoveData> steps;
    SearchStats stats;
    const bool ok =
        SearchImprove(board, board.columns, board.cells, steps, 0, d, runs, empty, &stats);
    std::cout << "{\"call\":\"SearchImprove\",\"maxDepth\":" << d
              << ",\"found\":" << (ok ? "true" : "false") << ",\"steps\":" << StepsJson(steps)
              << ",\"boardsVisited\":" << stats.boardsVisited << "}\n"
              << std::flush;
  }
  for (const bool uncover : {true, false}) {
    board.uncoverOnly = uncover;
    for (int d = 0; d <= kDeepestSequence; ++d) {
      std::vector<MoveData> steps;
      SearchStats stats;
      const bool ok = SearchSequence(board, board.columns, board.cells, steps, 0, d, runs,
                                     board.useFreeColumn != 0, &stats);
      std::cout << "{\"call\":\"SearchSequence\",\"mode\":\"" << (uncover ? "uncover" : "suit")
                << "\",\"maxDepth\":" << d << ",\"found\":" << (ok ? "true" : "false")
                << ",\"steps\":" << StepsJson(steps) << ",\"boardsVisited\":" << stats.boardsVisited
                << "}\n"
                << std::flush;
    }
  }

  std::vector<MoveData> plan;
  const bool planned = PlanEmptyColumns(board, limit, true, plan);
  std::cout << "{\"call\":\"PlanEmptyColumns\",\"limit\":" << limit
            << ",\"found\":" << (planned ? "true" : "false") << ",\"steps\":" << StepsJson(plan)
            << "}\n";
  return 0;
}

}  // namespace
}  // namespace brovik

int main(int argc, char** argv) {
  return brovik::Run(argc, argv);
}

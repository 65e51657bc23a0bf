// brovik-plan: reads a board in the board notation and prints, one JSON object per line, what
// the planner's decisions return for it with an empty history. For debugging and bug reports;
// docs/board-notation.md describes the input and the output.

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/notation.h"
#include "planner/choice.h"
#include "planner/empty_columns.h"
#include "planner/search.h"
#include "tools/command_line.h"

namespace brovik {
namespace {

// Key order is kept as written, so every line reads in the documented order.
using Json = nlohmann::ordered_json;

// These are the deepest depths tried. The loops below run from 0 up to them inclusive, so
// SearchImprove is printed five times and SearchSequence four times per mode.
constexpr int kDeepestImprove = 4;
constexpr int kDeepestSequence = 3;
// This file name means standard input, and it is also the default when no file is given.
constexpr const char* kStandardInput = "-";

struct Options {
  bool freeCell = false;
  bool freeColumn = false;
  // True unless --no-empty-targets clears it.
  bool emptyTargets = true;
  std::optional<int> limit;  // by default 11 with the free column, else 10
  std::string file = kStandardInput;
};

// StrictParser is called first so that every flag added after it refuses a value. --limit is
// checked against exactly the strings of kTableauColumns and kColumnSlots, so the parser refuses
// any other number.
void AddOptions(CLI::App& app, Options& o) {
  tools::StrictParser(app);
  app.add_flag("--free-cell", o.freeCell, "let the planner put cards into open free cells");
  app.add_flag("--free-column", o.freeColumn,
               "let the planner use the free column (column 10), also in the sequence searches");
  app.add_flag_callback(
      "--no-empty-targets", [&o] { o.emptyTargets = false; },
      "keep the sequence searches from moving into empty columns");
  app.add_option("--limit", o.limit,
                 "column limit of the empty-column planner (default: 11 with --free-column, "
                 "else 10)")
      ->check(tools::OneOf({std::to_string(kTableauColumns), std::to_string(kColumnSlots)}))
      ->option_text("10|11");
  app.add_option("file", o.file, "the board, in the board notation ('-' or none: standard input)")
      ->option_text("[FILE | -]");
}

// The one non-blank line of the input, without surrounding white space.
bool ReadBoardText(std::istream& in, std::string& text, std::string& error) {
  // Every line is read. Lines holding only spaces, tabs or a carriage return are skipped; the last
  // other line is kept, trimmed, while found counts them.
  std::string line;
  int found = 0;
  while (std::getline(in, line)) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(" \t\r");
    text = line.substr(first, last - first + 1);
    ++found;
  }
  // Exactly one board is required. No board and more than one board get different messages, and
  // text is not to be used after a refusal.
  if (found != 1) {
    error = found == 0 ? "no board in the input" : "the input holds more than one board";
    return false;
  }
  return true;
}

// ordered_json keeps these keys in the order written here, and the card appears as FormatCard
// writes it.
Json StepJson(const MoveData& m) {
  return Json{{"from", m.fromPile},
              {"index", m.fromIndex},
              {"to", m.toPile},
              {"deal", m.isDeal},
              {"toIndex", m.toIndex},
              {"movedCard", FormatCard(m.movedCard)},
              {"targetRunBefore", m.targetRunBefore},
              {"targetRunAfter", m.targetRunAfter},
              {"sourceRunAfter", m.sourceRunAfter},
              {"sourceHidden", m.sourceHidden},
              {"targetHidden", m.targetHidden},
              {"uncovers", m.uncovers},
              {"sameSuit", m.sameSuit},
              {"minBlocks", m.minBlocks},
              {"emptyAfter", m.emptyAfter},
              {"runsAfter", m.runsAfter}};
}

Json StepsJson(const std::vector<MoveData>& steps) {
  // Starting from an explicit array makes an empty step list print as [] rather than null.
  Json out = Json::array();
  for (const MoveData& m : steps) out.push_back(StepJson(m));
  return out;
}

// One line of output. Strings that are not valid UTF-8 are written with replacement characters
// rather than ending the program.
void Print(const Json& line) {
  // An indent of -1 prints the object on one line. The flush sends each line out at once, so lines
  // already printed are seen even while a later search runs long.
  std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n" << std::flush;
}

// Arguments, the input and the board are checked in that order. Each failure prints a message to
// standard error and returns kBadArgumentsStatus before anything reaches standard output. After
// that, each planner call prints one line, and the result is 0.
int Run(int argc, char** argv) {
  CLI::App app(
      "Reads one board in the board notation (docs/board-notation.md) and prints the planner's "
      "decisions for it, one JSON object per line.",
      "brovik-plan");
  Options options;
  AddOptions(app, options);
  if (const std::optional<int> status = tools::ParseCommandLine(app, argc, argv)) return *status;

  std::string text;
  std::string error;
  if (options.file == kStandardInput) {
    if (!ReadBoardText(std::cin, text, error)) {
      std::cerr << "brovik-plan: " << error << "\n";
      return tools::kBadArgumentsStatus;
    }
  } else {
    // A file that cannot be opened is reported by its name.
    std::ifstream in(options.file);
    if (!in) {
      std::cerr << "brovik-plan: cannot read " << options.file << "\n";
      return tools::kBadArgumentsStatus;
    }
    if (!ReadBoardText(in, text, error)) {
      std::cerr << "brovik-plan: " << options.file << ": " << error << "\n";
      return tools::kBadArgumentsStatus;
    }
  }
  BoardLayout layout;
  if (!ParseBoard(text, layout, error)) {
    std::cerr << "brovik-plan: " << error << "\n";
    return tools::kBadArgumentsStatus;
  }

  // The settings are copied onto the board before runs and empty are computed. Those two values
  // are taken once from the starting board and passed unchanged to every search.
  Board board;
  SetLayout(board, layout);
  board.useFreeCell = options.freeCell;
  board.useFreeColumn = options.freeColumn;
  board.emptyTargets = options.emptyTargets;
  // Without --limit, --free-column gives kColumnSlots and otherwise kTableauColumns is used.
  const int limit = options.limit.value_or(options.freeColumn ? kColumnSlots : kTableauColumns);
  const RunProfile runs = RunLengths(board.columns);
  const int empty = board.EmptyColumnCount(board.columns);

  // The settings are written as the numbers the board holds.
  Print(Json{{"call", "Input"},
             {"board", FormatBoard(layout)},
             {"useFreeCell", board.useFreeCell.load()},
             {"useFreeColumn", board.useFreeColumn.load()},
             {"emptyTargets", static_cast<int>(board.emptyTargets)},
             {"runs", runs},
             {"emptyColumns", empty}});

  const std::optional<MoveData> join = TryImmediateJoin(board);
  // TryImmediateJoin's one move, if there is one, is shown as a one-step list so every line has
  // the same steps form.
  Print(Json{{"call", "TryImmediateJoin"},
             {"found", join.has_value()},
             {"steps", StepsJson(join ? std::vector<MoveData>{*join} : std::vector<MoveData>{})}});

  for (int d = 0; d <= kDeepestImprove; ++d) {
    // Steps and stats are fresh for each depth, so no result or count carries over between lines.
    std::vector<MoveData> steps;
    SearchStats stats;
    const bool ok =
        SearchImprove(board, board.columns, board.cells, steps, 0, d, runs, empty, &stats);
    Print(Json{{"call", "SearchImprove"},
               {"maxDepth", d},
               {"found", ok},
               {"steps", StepsJson(steps)},
               {"boardsVisited", stats.boardsVisited}});
  }
  for (const bool uncover : {true, false}) {
    // uncoverOnly stays on the board after this loop. The last mode run is false, so
    // PlanEmptyColumns sees it off.
    board.uncoverOnly = uncover;
    for (int d = 0; d <= kDeepestSequence; ++d) {
      std::vector<MoveData> steps;
      SearchStats stats;
      const bool ok = SearchSequence(board, board.columns, board.cells, steps, 0, d, runs,
                                     board.useFreeColumn != 0, &stats);
      Print(Json{{"call", "SearchSequence"},
                 {"mode", uncover ? "uncover" : "suit"},
                 {"maxDepth", d},
                 {"found", ok},
                 {"steps", StepsJson(steps)},
                 {"boardsVisited", stats.boardsVisited}});
    }
  }

  std::vector<MoveData> plan;
  const bool planned = PlanEmptyColumns(board, limit, true, plan);
  Print(Json{{"call", "PlanEmptyColumns"},
             {"limit", limit},
             {"found", planned},
             {"steps", StepsJson(plan)}});
  return 0;
}

}  // namespace
}  // namespace brovik

int main(int argc, char** argv) {
  return brovik::Run(argc, argv);
}

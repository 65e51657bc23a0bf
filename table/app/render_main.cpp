// brovik-table-render: draws a practice-table state into a BMP file, for docs, tests and bug
// reports. Needs no display.
//
//   brovik-table-render STATE.txt OUT.bmp        a state in the text form of table_state_text.h
//   brovik-table-render [--seed N] [--preset rainy|classic] [--suits 1|2|4] [--open] OUT.bmp
//                                                 a fresh deal (--open opens every column's top)
//   --screen NAME shows that screen; --print also prints the state's text form.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/image.h"
#include "table/app/table_command_line.h"
#include "table/table.h"
#include "table/table_renderer.h"
#include "table/table_state_text.h"

namespace brovik::table {
namespace {

// The only kind of file the renderer writes.
const std::vector<std::string> kOutputKinds = {"bmp"};

// How far below a closed card's reference point a press opens it.
constexpr int kOpenPressBelowRef = 20;

struct RenderOptions {
  TableOptions table;
  std::optional<Screen> screen;
  bool open = false;
  bool print = false;
  std::vector<std::string> files;  // [STATE] OUT

  const std::string& Out() const { return files.back(); }
  std::optional<std::string> StateFile() const {
    if (files.size() < 2) return std::nullopt;
    return files.front();
  }
};

void AddOptions(CLI::App& app, RenderOptions& o) {
  tools::StrictParser(app);
  const TableOptionHandles deal = AddTableOptions(app, o.table);
  CLI::Option* open =
      app.add_flag("--open", o.open, "open the closed top card of every column of the deal");
  app.add_option_function<std::string>(
         "--screen", [&o](const std::string& name) { o.screen = ScreenNamed(name); },
         "the screen to show: " + tools::ListWords(ScreenNames()))
      ->check(tools::OneOf(ScreenNames()))
      ->option_text("NAME");
  app.add_flag("--print", o.print, "also print the state's text form on standard output");
  app.add_option("files", o.files,
                 "STATE.txt (a table state in its text form; without it a fresh deal) and the "
                 "BMP file to write")
      ->expected(0, 2)
      ->option_text("[STATE.txt] OUT.bmp");
  app.callback([&o, deal, open] {
    if (o.files.empty()) throw CLI::ValidationError("OUT", "name the BMP file to write");
    // The output's kind is checked before anything is read or written, so that
    // `brovik-table-render state.txt` can never replace a state file with an image.
    if (const std::string error = FileKindError(o.Out(), kOutputKinds); !error.empty())
      throw CLI::ValidationError("OUT", error);
    const std::optional<std::string> stateFile = o.StateFile();
    if (!stateFile) return;
    std::error_code ignored;
    if (std::filesystem::equivalent(*stateFile, o.Out(), ignored))
      throw CLI::ValidationError("OUT", "'" + o.Out() + "' is the state file itself");
    // A state file brings its own deal.
    for (const CLI::Option* option : {deal.seed, deal.preset, deal.suits, open}) {
      if (option->count() > 0)
        throw CLI::ValidationError(option->get_name(), "a state file brings its own deal");
    }
  });
}

std::optional<TableState> ReadState(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "brovik-table-render: cannot read " << path << "\n";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<TableState> parsed = ParseTableState(text.str(), error);
  if (!parsed) std::cerr << "brovik-table-render: " << path << ": " << error << "\n";
  return parsed;
}

TableState FreshDeal(const RenderOptions& o) {
  Table table(o.table);
  if (o.open) {
    for (int c = 0; c < kColumnCount; ++c) {
      const auto& col = table.Game().columns[static_cast<std::size_t>(c)];
      if (col.empty()) continue;
      const Point ref = ColumnCardRef(table.Game(), c, static_cast<int>(col.size()) - 1);
      table.MousePress(Point{layout::ColumnX(c), ref.y + kOpenPressBelowRef});
      table.MouseRelease(Point{0, 0});
    }
  }
  return table.State();
}

int Run(int argc, char** argv) {
  CLI::App app("Draws a practice-table state, or a fresh deal, into a BMP file.",
               "brovik-table-render");
  RenderOptions o;
  o.table.splash = false;
  AddOptions(app, o);
  if (const std::optional<int> status = tools::ParseCommandLine(app, argc, argv)) return *status;

  const std::optional<std::string> stateFile = o.StateFile();
  TableState state;
  if (stateFile) {
    std::optional<TableState> read = ReadState(*stateFile);
    if (!read) return 1;
    state = *read;
  } else {
    state = FreshDeal(o);
  }
  if (o.screen) state.screen = *o.screen;
  if (o.print) std::cout << FormatTableState(state);
  std::string error;
  if (!WriteBmpFile(o.Out(), RenderTable(state), error)) {
    std::cerr << "brovik-table-render: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace brovik::table

int main(int argc, char** argv) {
  return brovik::table::Run(argc, argv);
}

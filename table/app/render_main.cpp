// brovik-table-render: draws a practice-table state into a BMP file, for docs, tests and bug
// reports. Needs no display.
//
//   brovik-table-render STATE.txt OUT.bmp        a state in the text form of table_state_text.h
//   brovik-table-render --seed N [--preset rainy|classic] [--suits 1|2|4]
//                       [--screen NAME] [--open] OUT.bmp
//                                                 a fresh deal (--open opens every column's top)
//   brovik-table-render --print ...               also print the state's text form

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image.h"
#include "table/table.h"
#include "table/table_renderer.h"
#include "table/table_state_text.h"

namespace {

int Usage() {
  std::cerr << "usage: brovik-table-render STATE.txt OUT.bmp\n"
               "       brovik-table-render --seed N [--preset rainy|classic] [--suits 1|2|4]\n"
               "                           [--screen NAME] [--open] [--print] OUT.bmp\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brovik;
  using namespace brovik::table;
  std::vector<std::string> args(argv + 1, argv + argc);
  TableOptions options;
  options.splash = false;
  std::string screen, stateFile, out;
  bool fresh = false, open = false, print = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
    if (a == "--seed") {
      options.seed = std::strtoull(next().c_str(), nullptr, 10);
      fresh = true;
    } else if (a == "--preset") {
      const std::string p = next();
      if (p != "rainy" && p != "classic") return Usage();
      options.preset = p == "rainy" ? Preset::kRainy : Preset::kClassic;
      fresh = true;
    } else if (a == "--suits") {
      options.suits = std::atoi(next().c_str());
      fresh = true;
    } else if (a == "--screen") {
      screen = next();
    } else if (a == "--open") {
      open = true;
    } else if (a == "--print") {
      print = true;
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (!fresh && stateFile.empty() && i + 1 < args.size()) {
      stateFile = a;
    } else {
      out = a;
    }
  }
  if (out.empty()) return Usage();

  TableState state;
  std::string error;
  if (!stateFile.empty()) {
    std::ifstream in(stateFile);
    if (!in) {
      std::cerr << "cannot read " << stateFile << "\n";
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = ParseTableState(text.str(), error);
    if (!parsed) {
      std::cerr << stateFile << ": " << error << "\n";
      return 1;
    }
    state = *parsed;
  } else {
    Table table(options);
    if (open) {
      for (int c = 0; c < kColumnCount; ++c) {
        const auto& col = table.Game().columns[c];
        if (!col.empty())
          table.MousePress(
              Point{layout::ColumnX(c),
                    ColumnCardRef(table.Game(), c, static_cast<int>(col.size()) - 1).y + 20});
        table.MouseRelease(Point{0, 0});
      }
    }
    state = table.State();
  }
  if (!screen.empty()) {
    auto parsed = ParseTableState("screen " + screen + "\n", error);
    if (!parsed) {
      std::cerr << error << "\n";
      return 1;
    }
    state.screen = parsed->screen;
  }
  if (print) std::cout << FormatTableState(state);
  if (!WriteBmpFile(out, RenderTable(state), error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}

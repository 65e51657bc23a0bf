#pragma once
// The command-line options that choose a practice table, shared by brovik-table and
// brovik-table-render, and the check of an output file's kind.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "table/table.h"
#include "tools/command_line.h"

namespace brovik::table {

inline constexpr const char* kPresetRainy = "rainy";
inline constexpr const char* kPresetClassic = "classic";

// The options of the table's deal, each returned so that a program can relate it to others.
struct TableOptionHandles {
  CLI::Option* seed = nullptr;
  CLI::Option* preset = nullptr;
  CLI::Option* suits = nullptr;
};

// --seed N, --preset rainy|classic and --suits 1|2|4, written into `options`.
inline TableOptionHandles AddTableOptions(CLI::App& app, TableOptions& options) {
  TableOptionHandles handles;
  handles.seed = tools::AddNumber(app, "--seed", options.seed,
                                  "the session seed: the same deal on every machine");
  handles.preset = app.add_option_function<std::string>(
                          "--preset",
                          [&options](const std::string& name) {
                            options.preset =
                                name == kPresetRainy ? Preset::kRainy : Preset::kClassic;
                          },
                          "rainy (bonuses, free cells, free column) or classic (plain Spider)")
                       ->check(tools::OneOf({kPresetRainy, kPresetClassic}))
                       ->option_text("rainy|classic");
  handles.suits =
      app.add_option_function<std::string>(
             "--suits", [&options](const std::string& count) { options.suits = std::stoi(count); },
             "the number of suits dealt")
          ->check(tools::OneOf({"1", "2", "4"}))
          ->option_text("1|2|4");
  return handles;
}

// The extension of `path` in lower case, without its dot ("" when it has none).
inline std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Why an output file named `path` cannot be written as one of `kinds` (file extensions, case
// ignored), or "" when it can.
inline std::string FileKindError(const std::string& path, const std::vector<std::string>& kinds) {
  const std::string ext = LowerExtension(path);
  if (std::find(kinds.begin(), kinds.end(), ext) != kinds.end()) return {};
  std::string list;
  for (const std::string& k : kinds) list += (list.empty() ? "." : ", .") + k;
  return "cannot write '" + path + "': the file name must end in " + list;
}

}  // namespace brovik::table

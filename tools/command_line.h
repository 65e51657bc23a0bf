#pragma once
// Command-line parsing shared by the engine's tools: CLI11, with the tool's name in front of
// every refusal, flags that take no value, word choices that name what they accept, and the
// usual exit statuses.

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace brovik::tools {

// The exit status of a tool given arguments it cannot take.
inline constexpr int kBadArgumentsStatus = 2;

// Settings every tool's parser starts with: a flag is given or not, it takes no value
// (`--free-cell=3` is refused rather than read as true).
inline void StrictParser(CLI::App& app) {
  app.option_defaults()->disable_flag_override();
}

// A validator that accepts exactly one of `words` and names them when it refuses a value.
inline CLI::Validator OneOf(std::vector<std::string> words) {
  std::string list;
  for (const std::string& w : words) list += (list.empty() ? "" : ", ") + w;
  return CLI::Validator(
      [words, list](std::string& value) -> std::string {
        for (const std::string& w : words)
          if (value == w) return {};
        return "'" + value + "' is not one of " + list;
      },
      "", "OneOf");
}

// Parses the command line. Returns the status to exit with at once (0 after --help, or
// kBadArgumentsStatus after naming the refused argument on standard error), or nothing when the
// tool goes on.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help: the help text on standard output
  } catch (const CLI::ParseError& e) {
    std::cerr << app.get_name() << ": " << e.what() << "\n"
              << "Run '" << app.get_name() << " --help' for the options.\n";
    return kBadArgumentsStatus;
  }
  return std::nullopt;
}

}  // namespace brovik::tools

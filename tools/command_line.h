#pragma once
// Command-line parsing shared by Brovik's programs (it knows nothing of the engine or the
// table): CLI11, with the program's name in front of every refusal, flags that take no value,
// numbers in decimal digits only, word choices that name what they accept, and the usual exit
// statuses.

#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace brovik::tools {

// The exit status of a tool given arguments it cannot take.
inline constexpr int kBadArgumentsStatus = 2;

// Help that shows a positional argument in the usage line as its option text
// ("[STATE.txt] OUT.bmp") rather than its internal name.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_usage(const CLI::Option* opt) const override {
    if (opt->get_option_text().empty()) return CLI::Formatter::make_option_usage(opt);
    return opt->get_option_text();
  }
};

// Settings every program's parser starts with: a flag is given or not and takes no value
// (`--free-cell=3` is refused rather than read as true); help as above.
inline void StrictParser(CLI::App& app) {
  app.option_defaults()->disable_flag_override();
  app.formatter(std::make_shared<HelpFormatter>());
}

// "a, b, c": the words of a choice, for help texts and refusals.
inline std::string ListWords(const std::vector<std::string>& words) {
  std::string list;
  for (const std::string& w : words) list += (list.empty() ? "" : ", ") + w;
  return list;
}

// A validator that accepts exactly one of `words` and names them when it refuses a value.
inline CLI::Validator OneOf(std::vector<std::string> words) {
  const std::string list = ListWords(words);
  return CLI::Validator(
      [words, list](std::string& value) -> std::string {
        for (const std::string& w : words)
          if (value == w) return {};
        return "'" + value + "' is not one of " + list;
      },
      "", "OneOf");
}

// An option that takes a whole number written in decimal digits, with no sign, that `T` holds
// (`--seed abc`, `--seed -1` and `--seed 010x` are refused; `010` is ten, not eight).
template <typename T>
CLI::Option* AddNumber(CLI::App& app, const std::string& name, T& value,
                       const std::string& description) {
  return app
      .add_option_function<std::string>(
          name,
          [&value, name](const std::string& text) {
            T parsed{};
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, parsed);
            if (text.empty() || error != std::errc{} || stop != end || text[0] == '-')
              throw CLI::ValidationError(name, "'" + text + "' is not a whole number from " +
                                                   std::to_string(std::numeric_limits<T>::min()) +
                                                   " to " +
                                                   std::to_string(std::numeric_limits<T>::max()));
            value = parsed;
          },
          description)
      ->option_text("N");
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

/*
 * Converts a TableState to and from line-oriented text. FormatTableState writes the frame items
 * and then the game's own text. ParseTableState reads them back. One screen-name table serves the
 * lookups in both directions and the name list. Parsing hands each line to a per-key handler, and
 * any key it does not know goes to the game's line parser. The gathered game is then checked as a
 * whole, and the options are copied from it.
 */
#include "table/table_state_text.h"

#include <array>
#include <sstream>

#include "table/game_text.h"

namespace brovik::table {

namespace {

// Lookups in both directions take the first matching entry, and ScreenNames lists the entries in
// this order.
constexpr std::array<std::pair<Screen, const char*>, 8> kScreenNames = {{
    {Screen::kSplash, "splash"},
    {Screen::kPlaying, "playing"},
    {Screen::kHelp, "help"},
    {Screen::kPause, "pause"},
    {Screen::kNewGamePrompt, "new-game"},
    {Screen::kOkMessage, "ok"},
    {Screen::kScore, "score"},
    {Screen::kLevelUp, "level-up"},
}};

// Accepts only a string that stoll consumes to its end with a value in [lo, hi]. Trailing text
// such as "5x", out-of-range values, and stoll's exceptions on empty or non-numeric input all give
// false and leave out unchanged.
bool ToInt(const std::string& s, long long lo, long long hi, long long& out) {
  try {
    std::size_t used = 0;
    const long long v = std::stoll(s, &used);
    if (used != s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

const char* ScreenName(Screen screen) {
  for (const auto& [s, name] : kScreenNames) {
    if (s == screen) return name;
  }
  // A screen that is not in the table is written as "playing".
  return "playing";
}

std::optional<Screen> ScreenNamed(std::string_view name) {
  for (const auto& [s, n] : kScreenNames) {
    if (name == n) return s;
  }
  return std::nullopt;
}

std::vector<std::string> ScreenNames() {
  std::vector<std::string> names;
  for (const auto& entry : kScreenNames) names.emplace_back(entry.second);
  return names;
}

std::string FormatTableState(const TableState& s) {
  std::ostringstream out;
  out << "screen " << ScreenName(s.screen) << "\n";
  out << "popup " << (s.popup == Popup::kA ? "a" : s.popup == Popup::kB ? "b" : "none") << "\n";
  out << "seed " << s.options.seed << "\n";
  out << "game " << s.gameNumber << "\n";
  out << "played " << s.gamesPlayed << "\n";
  out << "won " << s.gamesWon << "\n";
  out << "level " << s.level << "\n";
  out << "last " << (s.lastGameWon ? "won" : "lost") << "\n";
  if (s.pointer == kNoPointer) {
    out << "pointer none\n";
  } else {
    out << "pointer " << s.pointer.x << " " << s.pointer.y << "\n";
  }
  // The game's items come last, and the parser's catch-all branch passes any key it does not know
  // to ParseGameLine.
  out << FormatGame(s.game);
  return out.str();
}

std::optional<TableState> ParseTableState(const std::string& text, std::string& error) {
  TableState s;
  // A text with no screen item parses as the playing screen.
  s.screen = Screen::kPlaying;
  auto item = [&s](const std::string& key, const std::string& rest, std::string& itemError) {
    auto fail = [&itemError](const std::string& message) {
      itemError = message;
      return false;
    };
    std::istringstream restWords(rest);
    std::string a, b, extra;
    // At most three words are taken. b and extra only show whether a second or third word follows,
    // so that single-value items and the pointer can refuse extra words.
    restWords >> a >> b >> extra;
    long long v = 0;
    if (key == "screen") {
      const std::optional<Screen> screen = ScreenNamed(a);
      if (!screen) return fail("unknown screen: " + a);
      s.screen = *screen;
    } else if (key == "popup") {
      if (a == "none")
        s.popup = Popup::kNone;
      else if (a == "a")
        s.popup = Popup::kA;
      else if (a == "b")
        s.popup = Popup::kB;
      else
        return fail("popup must be none, a or b");
    } else if (key == "seed") {
      try {
        std::size_t used = 0;
        s.options.seed = std::stoull(a, &used);
        if (used != a.size()) return fail("bad seed");
      } catch (...) {
        return fail("bad seed");
      }
    } else if (key == "game" || key == "played" || key == "won" || key == "level") {
      // game and level must be at least 1, and played and won at least 0, all up to 2^30. For
      // example, "level 0" fails here, and "won 3 4" fails on the second word.
      if (!ToInt(a, key == "game" || key == "level" ? 1 : 0, 1 << 30, v) || !b.empty())
        return fail("bad value for " + key);
      // Binds a reference to the counter the key names, so that one store serves all four keys.
      int& field = key == "game"     ? s.gameNumber
                   : key == "played" ? s.gamesPlayed
                   : key == "won"    ? s.gamesWon
                                     : s.level;
      field = static_cast<int>(v);
    } else if (key == "last") {
      if (a != "won" && a != "lost") return fail("last must be won or lost");
      s.lastGameWon = a == "won";
    } else if (key == "pointer") {
      long long x = 0, y = 0;
      if (a == "none" && b.empty()) {
        s.pointer = kNoPointer;
      } else if (ToInt(a, -100000, 100000, x) && ToInt(b, -100000, 100000, y) && extra.empty()) {
        s.pointer = Point{static_cast<int>(x), static_cast<int>(y)};
      } else {
        return fail("pointer takes x y or none");
      }
    } else {
      // Every other key is treated as a game item, and its message comes back through itemError.
      return ParseGameLine(key, rest, s.game, itemError);
    }
    return true;
  };
  if (!ReadItemLines(text, error, item)) return std::nullopt;
  // The game items are checked as a whole by the game parser.
  std::string gameError;
  // Formatting the gathered game and parsing it again applies ParseGame's checks across items,
  // which single lines cannot make. The reparsed game itself is discarded.
  const auto game = ParseGame(FormatGame(s.game), gameError);
  if (!game) {
    error = gameError;
    return std::nullopt;
  }
  // Keeps the options in step with the game that was read, so they match its preset and suit
  // count.
  s.options.preset = s.game.preset;
  s.options.suits = s.game.suitCount;
  return s;
}

}  // namespace brovik::table

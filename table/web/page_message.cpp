/*
 * Turns one text message from the page into a pointer action, a key or a frame acknowledgement, or
 * into a refusal with a reason. Words are separated by single spaces. The first word picks the
 * command, and "press", "move" and "release" take two integers x and y. "key" takes one word from
 * the key table, and "ack" takes an unsigned frame number. KeyName reads the same key table in the
 * other direction, so a key's word is the same when it is parsed and when it is named.
 */
#include "table/web/page_message.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

namespace brovik::table::web {

namespace {

struct KeyWord {
  Key key;
  std::string_view word;
};

constexpr std::array<KeyWord, 6> kKeyWords{{
    {Key::kEnter, "enter"},
    {Key::kEscape, "escape"},
    {Key::kUndo, "undo"},
    {Key::kNewGame, "newgame"},
    {Key::kPause, "pause"},
    {Key::kHelp, "help"},
}};

struct PointerWord {
  PointerAction action;
  std::string_view word;
};

constexpr std::array<PointerWord, 3> kPointerWords{{
    {PointerAction::kPress, "press"},
    {PointerAction::kMove, "move"},
    {PointerAction::kRelease, "release"},
}};

// Splits off the text up to the next space; the rest starts after that one space.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text) {
  // For example, "move 5 6" splits into "move" and "5 6". Text with no space comes back whole with
  // an empty rest.
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return {text, {}};
  return {text.substr(0, space), text.substr(space + 1)};
}

// A whole decimal number in range of Int: digits with a leading - for signed types only.
template <typename Int>
std::optional<Int> ParseNumber(std::string_view word) {
  // A sign is allowed only as '-' and only for signed types, because from_chars rejects '-' for
  // unsigned ones. A leading '+' is refused here explicitly.
  if (word.empty() || word.front() == '+') return std::nullopt;
  Int value{};
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // Partial numbers such as "12a" are refused, and so are values that overflow Int, which
  // from_chars reports as out of range.
  if (ec != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

ParsedPageMessage Refuse(std::string_view reason) {
  return ParsedPageMessage{reason};
}

ParsedPageMessage Accept(PageMessage message) {
  return ParsedPageMessage{std::move(message)};
}

ParsedPageMessage ParsePointer(PointerAction action, std::string_view args) {
  const auto [xWord, rest] = SplitWord(args);
  const auto [yWord, extra] = SplitWord(rest);
  const std::optional<int> x = ParseNumber<int>(xWord);
  const std::optional<int> y = ParseNumber<int>(yWord);
  // The length check catches trailing spaces. "10 20 " splits into yWord "20" and an empty extra,
  // but rest is "20 " with 3 bytes against yWord's 2, so the message is refused.
  if (!x || !y || !extra.empty() || rest.size() != yWord.size()) {
    return Refuse("a pointer message needs two whole numbers: x and y");
  }
  // Both bounds are inclusive, so exactly ±kMaxCoordinate is accepted.
  if (*x < -kMaxCoordinate || *x > kMaxCoordinate || *y < -kMaxCoordinate || *y > kMaxCoordinate) {
    return Refuse("coordinate out of range");
  }
  return Accept(PointerMessage{action, Point{*x, *y}});
}

}  // namespace

// A key with no entry in the table gets an empty name.
std::string_view KeyName(Key key) {
  for (const KeyWord& k : kKeyWords) {
    if (k.key == key) return k.word;
  }
  return {};
}

ParsedPageMessage ParsePageMessage(std::string_view text) {
  if (text.empty()) return Refuse("empty message");
  // The length limit is checked before any splitting or number parsing.
  if (text.size() > kMaxPageMessageBytes) return Refuse("message too long");
  const auto [command, args] = SplitWord(text);
  for (const PointerWord& p : kPointerWords) {
    if (command == p.word) return ParsePointer(p.action, args);
  }
  if (command == "key") {
    for (const KeyWord& k : kKeyWords) {
      // The whole remainder must equal a key word, so "key enter " with a trailing space is an
      // unknown key.
      if (args == k.word) return Accept(KeyMessage{k.key});
    }
    return Refuse("unknown key");
  }
  if (command == "ack") {
    // An empty argument ("ack" alone) or a negative number fails here because the type is
    // unsigned.
    const std::optional<std::uint32_t> frame = ParseNumber<std::uint32_t>(args);
    if (!frame) return Refuse("ack needs a frame number");
    return Accept(AckMessage{*frame});
  }
  return Refuse("unknown command");
}

}  // namespace brovik::table::web

#pragma once
// The messages the table's web page sends back to the server, one WebSocket text message each:
//
//   press X Y      the left button went down at (X, Y), canvas pixels from its top-left corner
//   move X Y       the pointer moved to (X, Y)
//   release X Y    the left button came up at (X, Y)
//   key NAME       a key of the table: enter, escape, undo, newgame, pause, help
//   ack N          frame N has been drawn; the server sends the next frame only after it
//
// Words are separated by one space; numbers are decimal, coordinates may be negative (the page
// keeps the pointer while a drag leaves the canvas). Anything else is refused with a reason.
// Parsing is a pure function of the text, with no networking, so that it can be fuzzed alone.

#include <cstdint>
#include <string_view>
#include <variant>

#include "table/layout.h"
#include "table/table.h"

namespace brovik::table::web {

// The longest message the page sends is well under this; longer ones are refused unread.
inline constexpr std::size_t kMaxPageMessageBytes = 64;
// Coordinates beyond this distance from the canvas are refused: no pointer is that far away,
// and the table need not reason about arithmetic near the limits of int.
inline constexpr int kMaxCoordinate = 100000;

enum class PointerAction : std::uint8_t { kPress, kMove, kRelease };

struct PointerMessage {
  PointerAction action = PointerAction::kMove;
  Point at;
  friend bool operator==(const PointerMessage&, const PointerMessage&) = default;
};

struct KeyMessage {
  Key key = Key::kEnter;
  friend bool operator==(const KeyMessage&, const KeyMessage&) = default;
};

struct AckMessage {
  std::uint32_t frame = 0;
  friend bool operator==(const AckMessage&, const AckMessage&) = default;
};

using PageMessage = std::variant<PointerMessage, KeyMessage, AckMessage>;

// A parsed message, or the reason it was refused (a fixed text with static storage).
struct ParsedPageMessage {
  std::variant<PageMessage, std::string_view> result;

  bool Ok() const { return result.index() == 0; }
  const PageMessage& Message() const { return std::get<PageMessage>(result); }
  std::string_view Refusal() const { return std::get<std::string_view>(result); }
};

ParsedPageMessage ParsePageMessage(std::string_view text);

// The word the page uses for a key.
std::string_view KeyName(Key key);

}  // namespace brovik::table::web

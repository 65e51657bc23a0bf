#pragma once
// Drives a practice table the way its web server does: each line of a text is one message of
// the table's web page, parsed by the server's own parser and, when accepted, applied to the
// table. Shared by the fuzz targets of the table's state text and of the page's messages.

#include <string_view>
#include <type_traits>
#include <variant>

#include "fuzz/fuzz_input.h"
#include "table/table.h"
#include "table/web/page_message.h"

namespace brovik::fuzz {

// The checks every parsed message passes.
inline void CheckPageMessage(std::string_view text, const table::web::ParsedPageMessage& parsed) {
  namespace web = table::web;
  if (!parsed.Ok()) {
    Check(!parsed.Refusal().empty(), "a refusal gives its reason");
    return;
  }
  Check(text.size() <= web::kMaxPageMessageBytes, "a long message is refused unread");
  if (const auto* pointer = std::get_if<web::PointerMessage>(&parsed.Message())) {
    Check(pointer->at.x >= -web::kMaxCoordinate && pointer->at.x <= web::kMaxCoordinate &&
              pointer->at.y >= -web::kMaxCoordinate && pointer->at.y <= web::kMaxCoordinate,
          "an accepted pointer lies within the coordinate range");
  }
}

// Applies one page message to the table, as the server does (frame acknowledgements only
// pace the server and leave the table alone).
inline void Apply(table::Table& table, const table::web::PageMessage& message) {
  namespace web = table::web;
  std::visit(
      [&table](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, web::PointerMessage>) {
          switch (m.action) {
            case web::PointerAction::kPress:
              table.MousePress(m.at);
              break;
            case web::PointerAction::kMove:
              table.MouseMove(m.at);
              break;
            case web::PointerAction::kRelease:
              table.MouseRelease(m.at);
              break;
          }
        } else if constexpr (std::is_same_v<M, web::KeyMessage>) {
          table.KeyPress(m.key);
        }
      },
      message);
}

// Feeds every line of `messages` to the table; refused lines are skipped, as the server
// skips them (it ends the page only after many).
inline void DriveTable(table::Table& table, std::string_view messages) {
  while (!messages.empty()) {
    const std::size_t end = messages.find('\n');
    const std::string_view line = messages.substr(0, end);
    messages.remove_prefix(end == std::string_view::npos ? messages.size() : end + 1);
    const table::web::ParsedPageMessage parsed = table::web::ParsePageMessage(line);
    CheckPageMessage(line, parsed);
    if (parsed.Ok()) Apply(table, parsed.Message());
  }
}

}  // namespace brovik::fuzz

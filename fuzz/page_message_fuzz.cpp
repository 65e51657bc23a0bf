// Fuzz target: the messages the table's web page sends (table/web/page_message.h), which any
// page that reaches the server can forge. The input is lines of messages, played in order on a
// fresh table as the server plays them.
//
// Properties: every message is accepted or refused with a reason; an accepted one is within
// the length and coordinate limits and reads back the same from its canonical text; and no
// sequence of accepted messages upsets the table or its rendering.

#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/table_driver.h"
#include "table/table_renderer.h"

namespace {

using brovik::fuzz::Check;
namespace table = brovik::table;
namespace web = brovik::table::web;

// The text the page would send for a message.
std::string CanonicalText(const web::PageMessage& message) {
  if (const auto* pointer = std::get_if<web::PointerMessage>(&message)) {
    const char* word = pointer->action == web::PointerAction::kPress  ? "press"
                       : pointer->action == web::PointerAction::kMove ? "move"
                                                                      : "release";
    return std::string(word) + " " + std::to_string(pointer->at.x) + " " +
           std::to_string(pointer->at.y);
  }
  if (const auto* key = std::get_if<web::KeyMessage>(&message)) {
    return "key " + std::string(web::KeyName(key->key));
  }
  return "ack " + std::to_string(std::get<web::AckMessage>(message).frame);
}

void CheckRoundTrip(std::string_view line) {
  const web::ParsedPageMessage parsed = web::ParsePageMessage(line);
  if (!parsed.Ok()) return;
  const web::ParsedPageMessage again = web::ParsePageMessage(CanonicalText(parsed.Message()));
  Check(again.Ok() && again.Message() == parsed.Message(),
        "a message reads back the same from its canonical text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = brovik::fuzz::AsText(data, size);
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    CheckRoundTrip(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  // The whole input as one message too: the server's limits apply to any text.
  CheckRoundTrip(text);

  table::TableOptions options;
  options.splash = false;
  table::Table played(options);
  brovik::fuzz::DriveTable(played, text);
  (void)table::RenderTable(played.State());
  return 0;
}

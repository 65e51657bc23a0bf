// Fuzz target: the practice table's state text (table/table_state_text.h, with the game text of
// table/game_text.h), as brovik-table-render reads it from a file. The input is the state text,
// then optionally a NUL byte and lines of the web page's messages (table_driver.h) played on a
// table that starts from the state.
//
// Properties: any text parses or is refused with a reason; an accepted state formats to a text
// that parses to the same state; the table takes such a state and any messages, and every
// frame of it renders.

#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/table_driver.h"
#include "table/game_text.h"
#include "table/table_renderer.h"
#include "table/table_state_text.h"

namespace {

using brovik::fuzz::Check;
namespace table = brovik::table;

void CheckGameText(const std::string& text) {
  std::string error;
  const std::optional<table::GameState> game = table::ParseGame(text, error);
  if (!game) {
    Check(!error.empty(), "a refused game gives its reason");
    return;
  }
  const std::optional<table::GameState> again = table::ParseGame(table::FormatGame(*game), error);
  Check(again.has_value(), "a formatted game parses");
  Check(*again == *game, "a game survives its text form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brovik::fuzz::FuzzInput input(data, size);
  const std::string text(input.NextField());
  const std::string_view messages = input.Rest();

  CheckGameText(text);

  std::string error;
  const std::optional<table::TableState> state = table::ParseTableState(text, error);
  if (!state) {
    Check(!error.empty(), "a refused state gives its reason");
    return 0;
  }
  const std::string formatted = table::FormatTableState(*state);
  const std::optional<table::TableState> again = table::ParseTableState(formatted, error);
  Check(again.has_value(), "a formatted state parses");
  Check(table::FormatTableState(*again) == formatted && again->game == state->game,
        "a state survives its text form");

  table::Table played(*state);
  brovik::fuzz::DriveTable(played, messages);
  const brovik::Image frame = table::RenderTable(played.State());
  Check(frame.Width() == table::layout::kWindowWidth &&
            frame.Height() == table::layout::kWindowHeight,
        "a frame covers the window");
  return 0;
}

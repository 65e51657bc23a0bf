#pragma once
// The text form of everything a frame of the practice table shows: the game's text form
// (game_text.h) plus these items, each optional:
//
//   screen playing     splash | playing | help | pause | new-game | ok | score | level-up
//   popup none         none | a | b
//   seed 1             the session seed (game 1 uses it as is)
//   game 1             game number in the session
//   played 0           games played; won 0: games won; level 1
//   last lost          won | lost: the result the score screen shows
//   pointer 400 300    the mouse pointer (hover looks); "pointer none" for no pointer
//
// A dragged run is not part of the text form.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace brovik::table {

std::string FormatTableState(const TableState& state);
std::optional<TableState> ParseTableState(const std::string& text, std::string& error);

const char* ScreenName(Screen screen);
// The screen of a name, as the text form writes it.
std::optional<Screen> ScreenNamed(std::string_view name);
// Every screen's name, in the order of the screens.
std::vector<std::string> ScreenNames();

}  // namespace brovik::table

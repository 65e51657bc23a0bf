#pragma once
// The text form of a game on the practice table, for fixtures, tools and bug reports. One item
// per line; '#' starts a comment; items left out keep their defaults (empty piles, no bonus).
//
//   preset rainy            rainy | classic
//   suits 4                 1 | 2 | 4
//   bonuses 1               bonuses granted: 1 opens cell A, 2 also cell B, 3 also column 10
//   completed 0             suits already removed from the table
//   moves 0                 card moves made; opens 0: closed cards opened
//   column 0: -5h -Kc 7d    bottom card first; '-' marks a face-down card; "**" a bonus card
//   slot 0: open bonus 3h 4c 9d ...   open | closed, then "bonus" when one lies on top, then the
//                                     cards for columns 0 to 9 (the first is shown on the slot)
//   cell A: 7c              a card, or "empty"
//
// Cards are a rank (A 2-9 T J Q K) and a suit (c d h s).

#include <functional>
#include <optional>
#include <string>

#include "table/table_game.h"

namespace brovik::table {

std::string FormatGame(const GameState& state);

// Reads one line of the game text form into `state`. Returns false with a message in `error`
// when the line is not a game item (the caller may try other items first).
bool ParseGameLine(const std::string& key, const std::string& rest, GameState& state,
                   std::string& error);

std::optional<GameState> ParseGame(const std::string& text, std::string& error);

// One item line: its first word and the rest of the line. Returns false with a message in
// `error` when the item is refused.
using ItemReader =
    std::function<bool(const std::string& key, const std::string& rest, std::string& error)>;

// Reads a text of item lines: '#' starts a comment and lines without words are skipped. Calls
// `item` for each line in order and stops at the first it refuses, with `error` naming that
// line. True when every line was taken.
bool ReadItemLines(const std::string& text, std::string& error, const ItemReader& item);

}  // namespace brovik::table

#pragma once
// The glyph table of the card readers, and its text form: the file resources/glyphs.txt.
//
// The table is one array of signed 32-bit integers with one section per glyph set:
//   set number, threshold (the lowest score, in per cent, that counts as a match), 0,
//   stored glyphs..., kGlyphSectionEnd.
// A stored glyph is its rows from the top; a row is its run lengths from the left, paper first
// and then alternating ink and paper, ended by 0; every row begins and ends with paper. After
// the last row comes the glyph's character as a negative number: -1 to -9 for "1" to "9",
// kGlyphZeroDigitCode for "0", otherwise minus the character's code (-84 for "T").
//
// The text form draws each glyph, so that a change of the glyphs reads as a change of
// pictures:
//
//   # comment lines begin with '#'; empty lines are ignored
//   set 2012 threshold 65
//   glyph D
//   .....#......
//   ....###.....
//
// "set" opens a section; "glyph" a stored glyph with its character; each following row is the
// glyph's row from the top, '.' paper and '#' ink, all rows of a glyph as wide.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brovik {

inline constexpr std::int32_t kGlyphSectionEnd = 2000;
inline constexpr std::int32_t kGlyphZeroDigitCode = -9999;

// The character a table code stands for; '?' for a code no character has.
char GlyphCharacter(std::int32_t code);
// The table code of a character.
std::int32_t GlyphCode(char character);

// The text form of a well-formed table.
std::string FormatGlyphText(std::span<const std::int32_t> table);

// The table of a text form; nullopt, with the line and what is wrong in `error`, for a text
// that is not one.
std::optional<std::vector<std::int32_t>> ParseGlyphText(std::string_view text, std::string& error);

}  // namespace brovik

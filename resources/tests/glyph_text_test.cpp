/*
 * Checks that drawing a glyph table and parsing it back give the same words, that each parse error
 * names its line, that character codes round-trip, and that the built-in table equals its parsed
 * text.
 */
#include "resources/glyph_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/embedded_resources.h"

namespace brovik {
namespace {

// Two sets: a diamond (twelve rows twelve pixels wide) and two one-row digits.
const std::vector<std::int32_t> kTable = {
    2012, 65, 0, 5,   1,    6, 0,  4, 3, 5, 0, 4, 4,     4, 0, 3, 6, 3, 0, 2, 8, 2,  0,   1,
    10,   1,  0, 1,   10,   1, 0,  2, 8, 2, 0, 3, 6,     3, 0, 4, 4, 4, 0, 4, 3, 5,  0,   5,
    1,    6,  0, -68, 2000, 7, 70, 0, 1, 3, 1, 0, -9999, 2, 1, 1, 0, 1, 2, 1, 0, -1, 2000};

TEST(GlyphText, DrawsEveryGlyphAndReadsBackTheSameTable) {
  const std::string text = FormatGlyphText(kTable);
  // The blank line between the set line and the first glyph comes from the '\n' written before
  // every glyph line.
  EXPECT_NE(text.find("set 2012 threshold 65\n\nglyph D\n.....#......\n....###.....\n"),
            std::string::npos)
      << text;
  // The one-row glyph '0' shows kGlyphZeroDigitCode drawn as the digit, not as '?'.
  EXPECT_NE(text.find("set 7 threshold 70\n\nglyph 0\n.###.\n\nglyph 1\n..#.\n.##.\n"),
            std::string::npos)
      << text;
  std::string error;
  const auto back = ParseGlyphText(text, error);
  ASSERT_TRUE(back) << error;
  // Equal words show that formatting and parsing invert each other for this table, header 0s and
  // section ends included.
  EXPECT_EQ(*back, kTable);
  // Windows line ends, comments and blank lines change nothing.
  std::string crlf;
  // Each '\n' becomes "\r\n", which the parser strips line by line.
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ParseGlyphText("# a comment\n\n" + crlf, error), kTable) << error;
}

TEST(GlyphText, NamesTheLineOfWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each text fails at its first bad line; the expected text fixes both the line number and the
  // message.
  const Case cases[] = {
      {"glyph A\n.#.\n", "line 1: a glyph before any set"},
      {"set 1 threshold 65\n.#.\n", "line 2: a row outside a glyph"},
      {"set 1 threshold\n", "line 1: expected \"set NUMBER threshold PERCENT\""},
      {"set x threshold 65\n", "line 1: expected \"set NUMBER threshold PERCENT\""},
      {"set 1 limit 65\n", "line 1: expected \"set NUMBER threshold PERCENT\""},
      {"set 1 threshold 65\nglyph AB\n", "line 2: expected \"glyph CHARACTER\""},
      {"set 1 threshold 65\nglyph A\n.#.\n.##.\n", "line 4: rows of one glyph differ in width"},
      {"set 1 threshold 65\nglyph A\n.#\n", "line 3: a row begins and ends with paper ('.')"},
      {"set 1 threshold 65\nglyph A\n.x.\n", "line 3: a row holds only '.' and '#'"},
      {"set 1 threshold 65\nglyph A\nglyph B\n.#.\n", "line 3: a glyph without rows before it"},
      {"set 1 threshold 65\nglyph A\n", "line 3: a glyph without rows before the end"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseGlyphText(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  std::string error;
  // Empty text is a valid, empty table, not an error.
  EXPECT_EQ(ParseGlyphText("", error), std::vector<std::int32_t>());
}

TEST(GlyphText, CharacterCodesRoundTrip) {
  EXPECT_EQ(GlyphCharacter(-1), '1');
  EXPECT_EQ(GlyphCharacter(-9), '9');
  EXPECT_EQ(GlyphCharacter(kGlyphZeroDigitCode), '0');
  EXPECT_EQ(GlyphCharacter(-84), 'T');
  // -10 lies between the digit codes and the printable range, so it has no character.
  EXPECT_EQ(GlyphCharacter(-10), '?');
  // Each digit and each of these letters survives GlyphCode and then GlyphCharacter.
  for (const char c : std::string("0123456789AJKQTCDHS"))
    EXPECT_EQ(GlyphCharacter(GlyphCode(c)), c);
}

TEST(EmbeddedGlyphTable, IsTheBuiltInTextRead) {
  const std::span<const std::uint8_t> text = EmbeddedGlyphText();
  std::string error;
  const auto table = ParseGlyphText(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), error);
  ASSERT_TRUE(table) << error;
  EXPECT_FALSE(table->empty());
  const std::span<const std::int32_t> embedded = EmbeddedGlyphTable();
  // The built-in table must equal a fresh parse of its text word by word, so a text that failed to
  // parse would show up here as an empty table.
  EXPECT_EQ(std::vector<std::int32_t>(embedded.begin(), embedded.end()), *table);
}

}  // namespace
}  // namespace brovik

/*
 * Converts between the glyph table and its drawn text form. FormatGlyphText walks the table
 * section by section, turning each row's alternating run lengths back into '.' and '#' strings and
 * each negative word into a glyph line. ParseGlyphText reads line by line, checking each line and
 * appending header words, rows through AppendRow and codes through GlyphCode as it goes, so it
 * stops at the first bad line. GlyphCharacter and GlyphCode map between characters and the
 * negative codes that both directions use.
 */
#include "resources/glyph_text.h"

#include <charconv>
#include <initializer_list>
#include <sstream>

namespace brovik {

namespace {

constexpr char kPaper = '.';
constexpr char kInk = '#';
// Comments begin with the ink character, so a drawn row that begins with '#' is skipped as a
// comment rather than rejected.
constexpr char kComment = '#';
constexpr std::string_view kSetWord = "set";
constexpr std::string_view kThresholdWord = "threshold";
constexpr std::string_view kGlyphWord = "glyph";
// The word that separates a section's header from its glyphs in the table.
constexpr std::int32_t kSectionHeaderEnd = 0;

// Splits on spaces only; a tab stays inside a word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole word must be an int32, with at most a leading '-': "65x", "+65" and out-of-range
// values give nullopt.
std::optional<std::int32_t> Number(std::string_view word) {
  std::int32_t value = 0;
  const auto [end, code] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (code != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// Appends a row drawn with '.' and '#' to the table as its runs and the 0 that ends it.
void AppendRow(std::string_view row, std::vector<std::int32_t>& table) {
  // Counts runs alternately of '.' and of anything else: ".##." gives 1, 2, 1, then the closing 0.
  // A row beginning with ink would push a 0 first, which the table reads as a row end.
  std::size_t i = 0;
  bool paper = true;
  while (i < row.size()) {
    std::int32_t run = 0;
    while (i < row.size() && (row[i] == kPaper) == paper) {
      ++run;
      ++i;
    }
    table.push_back(run);
    paper = !paper;
  }
  table.push_back(0);
}

}  // namespace

char GlyphCharacter(std::int32_t code) {
  if (code == kGlyphZeroDigitCode) return '0';
  // '0' - code turns -1 to -9 into the digits: -7 gives '0' + 7, which is '7'.
  if (code <= -1 && code >= -9) return static_cast<char>('0' - code);
  // Codes from -10 to -31, and all below -126, fall through to '?'.
  if (code <= -32 && code >= -126) return static_cast<char>(-code);
  return '?';
}

std::int32_t GlyphCode(char character) {
  if (character == '0') return kGlyphZeroDigitCode;
  if (character >= '1' && character <= '9') return -(character - '0');
  // A character whose code lies outside 32 to 126, other than a digit, gets a code that
  // GlyphCharacter reads back as '?'.
  return -static_cast<std::int32_t>(static_cast<unsigned char>(character));
}

std::string FormatGlyphText(std::span<const std::int32_t> table) {
  std::ostringstream out;
  out << "# The glyph sets of the card readers, cut from the practice table's card faces by\n"
         "# brovik-capture-references (cmake --build build --target regenerate-references).\n"
         "# \"set\": a glyph set's number and the lowest score, in per cent, that counts as a\n"
         "# match; \"glyph\": a stored glyph's character, then its rows ('#' ink, '.' paper).\n";
  std::size_t i = 0;
  // A header needs three words; a shorter tail is ignored.
  while (i + 3 <= table.size()) {
    out << '\n'
        << kSetWord << ' ' << table[i] << ' ' << kThresholdWord << ' ' << table[i + 1] << '\n';
    i += 3;
    while (i < table.size() && table[i] != kGlyphSectionEnd) {
      std::vector<std::string> rows;
      std::string row;
      bool paper = true;
      // Each row starts on paper and the 0 that ends it resets to paper; the first negative word,
      // the character code, ends the glyph.
      for (; i < table.size() && table[i] >= 0; ++i) {
        if (table[i] == 0) {
          rows.push_back(row);
          row.clear();
          paper = true;
          continue;
        }
        row.append(static_cast<std::size_t>(table[i]), paper ? kPaper : kInk);
        paper = !paper;
      }
      // A table cut off inside a glyph prints '?' as the glyph's character.
      const char character = i < table.size() ? GlyphCharacter(table[i++]) : '?';
      out << '\n' << kGlyphWord << ' ' << character << '\n';
      for (const std::string& r : rows) out << r << '\n';
    }
    // If the table ran out instead, i now exceeds its size and the outer condition stops.
    ++i;  // the section's end
  }
  return out.str();
}

std::optional<std::vector<std::int32_t>> ParseGlyphText(std::string_view text, std::string& error) {
  std::vector<std::int32_t> table;
  bool sectionOpen = false;
  bool glyphOpen = false;
  char character = 0;
  std::size_t width = 0;
  int rows = 0;
  int lineNumber = 0;
  // Writes "line N: what", N counting lines from 1, and returns nullopt.
  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return std::nullopt;
  };
  // True when no glyph is open, so a set line and the text's end can call it unconditionally;
  // false only for a glyph without rows.
  const auto closeGlyph = [&] {
    if (!glyphOpen) return true;
    glyphOpen = false;
    if (rows == 0) return false;
    table.push_back(GlyphCode(character));
    return true;
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Stripping a trailing '\r' makes Windows line ends parse the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == kComment) continue;
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    if (words[0] == kSetWord) {
      if (!closeGlyph()) return fail("a glyph without rows before it");
      const auto number = words.size() == 4 ? Number(words[1]) : std::nullopt;
      const auto threshold = words.size() == 4 ? Number(words[3]) : std::nullopt;
      if (!number || !threshold || words[2] != kThresholdWord)
        return fail("expected \"set NUMBER threshold PERCENT\"");
      // A new set first closes the previous section.
      if (sectionOpen) table.push_back(kGlyphSectionEnd);
      table.insert(table.end(), {*number, *threshold, kSectionHeaderEnd});
      sectionOpen = true;
    } else if (words[0] == kGlyphWord) {
      if (!sectionOpen) return fail("a glyph before any set");
      if (!closeGlyph()) return fail("a glyph without rows before it");
      if (words.size() != 2 || words[1].size() != 1) return fail("expected \"glyph CHARACTER\"");
      character = words[1][0];
      glyphOpen = true;
      rows = 0;
    } else {
      if (!glyphOpen) return fail("a row outside a glyph");
      if (line.find_first_not_of("#.") != std::string_view::npos)
        return fail("a row holds only '.' and '#'");
      // This keeps AppendRow's first run a paper run; ".#" fails here.
      if (line.front() != kPaper || line.back() != kPaper)
        return fail("a row begins and ends with paper ('.')");
      // Width is compared only from a glyph's second row, since rows is reset at each glyph line.
      if (rows > 0 && line.size() != width) return fail("rows of one glyph differ in width");
      width = line.size();
      AppendRow(line, table);
      ++rows;
    }
  }
  ++lineNumber;
  if (!closeGlyph()) return fail("a glyph without rows before the end");
  // Empty text, or text holding only comments, gives an empty table rather than an error.
  if (sectionOpen) table.push_back(kGlyphSectionEnd);
  return table;
}

}  // namespace brovik

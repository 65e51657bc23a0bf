/*
 * Parses settings text into a list of raw lines and answers every read or edit by parsing those
 * lines again with ParseLine, which sorts each line into ignored, header or entry. Find and
 * Section scan from the top and stop at the header that follows the first matching section. Set
 * walks the same way, replacing the first matching entry line or inserting a new one, so every
 * other line keeps its exact text. Text joins the lines back with a newline after each.
 */
#include "settings/ini_text.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace brovik {
namespace {

constexpr char kSectionOpen = '[';
constexpr char kSectionClose = ']';
constexpr char kCommentStart = ';';
constexpr char kKeyValueSeparator = '=';

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Only A to Z fold; any other byte, including those of UTF-8 sequences, must match exactly.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// What one line of the file is.
enum class LineKind { kIgnored, kHeader, kEntry };

struct ParsedLine {
  LineKind kind = LineKind::kIgnored;
  std::string_view name;   // section name of a header, key of an entry
  std::string_view value;  // value of an entry
};

// Example: "  [ Sound ] x" gives the header "Sound", since the name is the trimmed text between
// "[" and the last "]" and the rest is dropped. "[Sound" with no "]" falls through and becomes an
// entry whose key is "[Sound".
ParsedLine ParseLine(std::string_view raw) {
  const std::string_view line = Trim(raw);
  if (line.empty() || line.front() == kCommentStart) return {};
  if (line.front() == kSectionOpen) {
    const std::size_t close = line.rfind(kSectionClose);
    if (close != std::string_view::npos) {
      return {LineKind::kHeader, Trim(line.substr(1, close - 1)), {}};
    }
  }
  const std::size_t separator = line.find(kKeyValueSeparator);
  if (separator == std::string_view::npos) return {LineKind::kEntry, line, {}};
  return {LineKind::kEntry, Trim(line.substr(0, separator)), Trim(line.substr(separator + 1))};
}

// The line is written without spaces around "=". An empty value gives "key=", which reads back as
// the key with an empty value.
std::string EntryLine(std::string_view key, std::string_view value) {
  std::string line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).push_back(kKeyValueSeparator);
  line.append(value);
  return line;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

IniText::IniText(std::string_view text) {
  while (!text.empty()) {
    // Example: "a\r\nb\n" yields the lines "a" and "b". The final newline ends the text rather
    // than opening an empty line, and "" yields no lines at all.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Every CR before the line end goes: a line read back from Text() then reads the same.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::string> IniText::Find(std::string_view section, std::string_view key) const {
  bool inSection = false;
  for (const std::string& raw : lines_) {
    const ParsedLine line = ParseLine(raw);
    if (line.kind == LineKind::kHeader) {
      // Only the first section of a name counts.
      if (inSection) return std::nullopt;
      inSection = EqualsIgnoringCase(line.name, section);
    } else if (inSection && line.kind == LineKind::kEntry && EqualsIgnoringCase(line.name, key)) {
      return std::string(line.value);
    }
  }
  return std::nullopt;
}

std::vector<IniEntry> IniText::Section(std::string_view section) const {
  std::vector<IniEntry> entries;
  bool inSection = false;
  for (const std::string& raw : lines_) {
    const ParsedLine line = ParseLine(raw);
    if (line.kind == LineKind::kHeader) {
      if (inSection) break;
      inSection = EqualsIgnoringCase(line.name, section);
    } else if (inSection && line.kind == LineKind::kEntry) {
      entries.push_back({std::string(line.name), std::string(line.value)});
    }
  }
  return entries;
}

void IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  // Find the first section of the name; new entries go after its last entry.
  std::optional<std::size_t> insertAt;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine line = ParseLine(lines_[i]);
    if (line.kind == LineKind::kHeader) {
      // The search ends at the next header after the matching section, so later sections of the
      // same name are never edited, which matches what Find reads.
      if (insertAt) break;
      if (EqualsIgnoringCase(line.name, section)) insertAt = i + 1;
    } else if (insertAt && line.kind == LineKind::kEntry) {
      if (EqualsIgnoringCase(line.name, key)) {
        // The whole line is rewritten using the caller's spelling of the key, so its case and any
        // spacing around "=" change.
        lines_[i] = EntryLine(key, value);
        return;
      }
      // insertAt follows the last entry, not the last line. Example: with "[a]", "x=1", "", "[b]",
      // a new key for a goes in at index 2, before the blank line.
      insertAt = i + 1;
    }
  }
  if (insertAt) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*insertAt), EntryLine(key, value));
    return;
  }
  std::string header;
  header.push_back(kSectionOpen);
  header.append(section).push_back(kSectionClose);
  lines_.push_back(std::move(header));
  lines_.push_back(EntryLine(key, value));
}

std::string IniText::Text() const {
  std::string text;
  for (const std::string& line : lines_) text.append(line).push_back('\n');
  return text;
}

bool CanStore(std::string_view section, std::string_view key, std::string_view value) {
  const auto breaksLines = [](std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
  };
  if (breaksLines(section) || breaksLines(key) || breaksLines(value)) return false;
  // A "]" would end the header early, and surrounding blanks would be trimmed away on reading.
  if (section.find(kSectionClose) != std::string_view::npos || Trim(section) != section) {
    return false;
  }
  // An empty key, a key holding "=", or a key starting with "[" or ";" would read back as another
  // key, a header or a comment.
  if (key.empty() || Trim(key) != key || key.find(kKeyValueSeparator) != std::string_view::npos ||
      key.front() == kSectionOpen || key.front() == kCommentStart) {
    return false;
  }
  return true;
}

int ParseProfileInt(std::string_view text, int absent) {
  text = Trim(text);
  if (text.empty()) return absent;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Accumulate the magnitude, held just past int's range so that the sign can be applied.
  constexpr std::int64_t kMagnitudeCap = std::int64_t{INT_MAX} + 1;
  std::int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    magnitude = std::min(kMagnitudeCap, magnitude * 10 + (c - '0'));
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace brovik

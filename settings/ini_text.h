#pragma once
// The text of an INI file, read and edited with the rules of the classic profile-file functions.
//
// Reading:
// - Lines end at "\n"; carriage returns before it are dropped, so files edited on other systems
//   read alike.
// - Spaces and tabs at either end of a line are ignored.
// - A line "[name]" starts the section `name` (the text between "[" and the last "]", trimmed).
//   Lines before the first section header belong to no section.
// - Blank lines and lines starting with ";" are ignored by every read.
// - Any other line is an entry: the key is the text before the first "=", the value the text
//   after it, both trimmed. A line without "=" is a key with an empty value.
// - Section and key names compare without regard to ASCII case. When a name occurs twice, the
//   first one counts.
//
// Editing keeps every other line as it was (comments, blank lines, unknown keys, their order):
// a key that exists has its line replaced, a new key goes after the last entry of its section,
// a new section goes at the end of the text.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brovik {

// One entry of a section as a whole-section read returns it.
struct IniEntry {
  std::string key;
  std::string value;

  friend bool operator==(const IniEntry&, const IniEntry&) = default;
};

class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string_view text);

  // The value of the key; nullopt when the section or the key is absent.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  // Every entry of the section in file order; empty when the section is absent.
  std::vector<IniEntry> Section(std::string_view section) const;

  // Sets the key's value, adding the section and the key as needed. The caller checks
  // CanStore first: a name or value that the format cannot hold is not written.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // The whole text, every line ended by "\n".
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

// Whether the section name, key and value can be stored so that reading gives them back: no
// line breaks or NUL characters anywhere, no "]" in a section name, no "=" in a key, a key that
// is not empty and does not start like a header or a comment, and names without surrounding
// spaces. (Surrounding spaces of a value are allowed; reading trims them, as it always has.)
bool CanStore(std::string_view section, std::string_view key, std::string_view value);

// An integer setting's text read as a profile integer: an empty text gives `absent`; otherwise
// the leading signed decimal digits after optional spaces ("12abc" is 12, "abc" is 0, "-7" is
// -7). Values beyond the range of int are held at its nearer end.
int ParseProfileInt(std::string_view text, int absent);

// Equal without regard to ASCII case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace brovik

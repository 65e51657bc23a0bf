// Fuzz target: reading and editing settings text (settings/ini_text.h). The input is five
// fields (fuzz_input.h): a section name, a key, another key, a value, and the text of a
// settings file.
//
// Properties: any text parses; a name and value that CanStore accepts, once set, read back
// trimmed, also after the edited text is parsed again; every other key keeps the value it read
// before; and integer reading never overflows.

#include <string>

#include "fuzz/fuzz_input.h"
#include "settings/ini_text.h"

namespace {

using brovik::fuzz::Check;

std::string TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  return std::string(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brovik::fuzz::FuzzInput input(data, size);
  const std::string_view section = input.NextField();
  const std::string_view key = input.NextField();
  const std::string_view otherKey = input.NextField();
  const std::string_view value = input.NextField();
  const std::string_view text = input.Rest();

  brovik::IniText ini(text);
  (void)brovik::ParseProfileInt(value, 0);
  const auto otherBefore = ini.Find(section, otherKey);
  (void)ini.Section(section);
  if (!brovik::CanStore(section, key, value)) return 0;

  ini.Set(section, key, value);
  const std::string expected = TrimBlanks(value);
  Check(ini.Find(section, key) == expected, "a stored value reads back");
  const brovik::IniText reread(ini.Text());
  Check(reread.Find(section, key) == expected, "a stored value reads back from the text");
  if (!brovik::EqualsIgnoringCase(key, otherKey)) {
    Check(reread.Find(section, otherKey) == otherBefore, "other keys keep their values");
  }
  return 0;
}

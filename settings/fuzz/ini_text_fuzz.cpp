// Fuzz target for reading and editing settings text (clang's libFuzzer).
//
// Any text parses; a name and value that CanStore accepts, once set, read back trimmed, also
// after the edited text is parsed again; every other key keeps the value it read before; and
// integer reading never overflows.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "settings/ini_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string TrimBlanks(std::string s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t start = 0;
  while (start < s.size() && blank(s[start])) ++start;
  return s.substr(start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(16);
  const std::string key = input.ConsumeRandomLengthString(16);
  const std::string otherKey = input.ConsumeRandomLengthString(16);
  const std::string value = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRemainingBytesAsString();

  brovik::IniText ini(text);
  (void)brovik::ParseProfileInt(value, 0);
  const auto otherBefore = ini.Find(section, otherKey);
  (void)ini.Section(section);
  if (!brovik::CanStore(section, key, value)) return 0;

  ini.Set(section, key, value);
  const std::string expected = TrimBlanks(value);
  Check(ini.Find(section, key) == expected);
  const brovik::IniText reread(ini.Text());
  Check(reread.Find(section, key) == expected);
  if (!brovik::EqualsIgnoringCase(key, otherKey)) {
    Check(reread.Find(section, otherKey) == otherBefore);
  }
  return 0;
}

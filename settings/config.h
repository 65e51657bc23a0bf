#pragma once
// CConfig: a thin accessor over the settings file. It keeps no values: each read reads the
// file, each write replaces it atomically. Users create one on the stack, use it and let it go.
//
// A missing file, section or key is never an error: reads give their defaults. A write that
// cannot be done leaves the file as it was and says why; the caller shows that to the user.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/atomic_file.h"
#include "settings/ini_text.h"

namespace brovik {

// The classic profile functions read strings and sections into buffers of this many
// characters, the last one taken by the terminating NUL; longer values are cut there, and a
// section read takes the whole lines that fit.
inline constexpr std::size_t kProfileBufferChars = 32767;

class CConfig {
 public:
  // The program's settings file (ChooseSettingsFile for this process).
  CConfig();
  // A given settings file; `faults` reaches the atomic writer (tests).
  explicit CConfig(std::filesystem::path file, AtomicWriteFaults faults = {});

  const std::filesystem::path& Path() const { return path_; }

  // The file's text as it is now; an absent or unreadable file reads as empty.
  IniText Read() const;

  // The key read as a profile integer (ParseProfileInt); `absent` when the file, the section or
  // the key is absent, or the value is empty.
  int GetInt(std::string_view section, std::string_view key, int absent) const;
  // The key's text, cut to kProfileBufferChars - 1 characters; `absent` when it is absent.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view absent) const;
  // Every entry of the section in file order into the two lists (emptied first); a line
  // without "=" gives its text as key and an empty value. Returns the number of entries.
  int ReadSectionPairs(std::string_view section, std::vector<std::string>& keys,
                       std::vector<std::string>& values) const;

  // Writes one key as decimal text or as text; the file, section and key are created as needed.
  WriteResult WriteInt(std::string_view section, std::string_view key, int value);
  WriteResult WriteString(std::string_view section, std::string_view key, std::string_view text);
  // Writes several keys of one section in the given order with one replacement of the file, so
  // that they are stored all together or not at all.
  WriteResult WriteEntries(std::string_view section, std::span<const IniEntry> entries);

 private:
  std::filesystem::path path_;
  AtomicWriteFaults faults_;
};

}  // namespace brovik

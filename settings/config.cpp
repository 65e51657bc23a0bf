/*
 * Reads and writes single settings by loading the whole settings file into an IniText on every
 * call and, for writes, replacing the file through WriteFileAtomically. Reads never fail: an
 * absent or unreadable file acts as empty text. Writes first check every entry with CanStore. They
 * refuse to overwrite a file that exists but cannot be read, then create the parent folder and
 * hand the edited text and the stored fault hooks to the atomic writer.
 */
#include "settings/config.h"

#include <system_error>

#include "settings/paths.h"

namespace brovik {
namespace {

// The longest value a read returns, and the room a section read has for its lines (each ended
// by a NUL, the whole run by one more).
constexpr std::size_t kLongestValueChars = kProfileBufferChars - 1;
// Both are 32766. A value of 32766 characters plus its NUL fills the buffer. A section read of
// lines, each with its NUL, plus the final NUL fits the same buffer.
constexpr std::size_t kSectionRoomChars = kProfileBufferChars - 1;

}  // namespace

CConfig::CConfig() : CConfig(ChooseSettingsFile(CurrentSettingsPlaces())) {}

CConfig::CConfig(std::filesystem::path file, AtomicWriteFaults faults)
    : path_(std::move(file)), faults_(std::move(faults)) {}

IniText CConfig::Read() const {
  const FileRead file = ReadWholeFile(path_);
  return file.status == ReadStatus::kRead ? IniText(file.contents) : IniText();
}

int CConfig::GetInt(std::string_view section, std::string_view key, int absent) const {
  const std::optional<std::string> value = Read().Find(section, key);
  return value ? ParseProfileInt(*value, absent) : absent;
}

std::string CConfig::GetString(std::string_view section, std::string_view key,
                               std::string_view absent) const {
  std::optional<std::string> value = Read().Find(section, key);
  if (!value) return std::string(absent);
  // A 40000-character value comes back as its first 32766 characters, as a profile buffer would
  // hold it.
  if (value->size() > kLongestValueChars) value->resize(kLongestValueChars);
  return std::move(*value);
}

int CConfig::ReadSectionPairs(std::string_view section, std::vector<std::string>& keys,
                              std::vector<std::string>& values) const {
  keys.clear();
  values.clear();
  std::size_t used = 0;
  for (IniEntry& entry : Read().Section(section)) {
    // The line as the profile functions hand it over: "key=value", or "key" alone.
    const std::size_t line = entry.key.size() + (entry.value.empty() ? 0 : 1 + entry.value.size());
    // Example: "volume=7" counts 8, plus 1 for its NUL, so used grows by 9. The first entry that
    // would push used past 32766 ends the list, and every entry after it is dropped as well.
    used += line + 1;
    if (used > kSectionRoomChars) break;
    keys.push_back(std::move(entry.key));
    values.push_back(std::move(entry.value));
  }
  return static_cast<int>(keys.size());
}

WriteResult CConfig::WriteInt(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

WriteResult CConfig::WriteString(std::string_view section, std::string_view key,
                                 std::string_view text) {
  const IniEntry entry{std::string(key), std::string(text)};
  return WriteEntries(section, std::span<const IniEntry>(&entry, 1));
}

WriteResult CConfig::WriteEntries(std::string_view section, std::span<const IniEntry> entries) {
  // Every entry is checked before the file is even read, so one bad entry leaves the whole file
  // unchanged.
  for (const IniEntry& entry : entries) {
    if (!CanStore(section, entry.key, entry.value)) {
      return WriteResult::Failed("The setting " + entry.key +
                                 " holds a line break or a character the settings file cannot "
                                 "store; nothing was saved");
    }
  }
  // A file that exists but cannot be read is left alone: writing would lose its other keys.
  const FileRead file = ReadWholeFile(path_);
  if (file.status == ReadStatus::kUnreadable) return WriteResult::Failed(file.error);
  IniText text(file.status == ReadStatus::kRead ? std::string_view(file.contents) : "");
  for (const IniEntry& entry : entries) text.Set(section, entry.key, entry.value);

  // WriteFileAtomically needs the folder to exist; create_directories reports no error when it
  // already does.
  if (path_.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    if (error) {
      return WriteResult::Failed("Cannot create the folder " + path_.parent_path().string() + ": " +
                                 error.message());
    }
  }
  return WriteFileAtomically(path_, text.Text(), faults_);
}

}  // namespace brovik

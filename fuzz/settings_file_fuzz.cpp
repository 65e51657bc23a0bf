// Fuzz target: the settings file as the program reads it (settings/config.h and the options of
// settings/program_options.h), which the user or anyone who can write the file may have
// edited. The input is the file's contents.
//
// Properties: every read succeeds within the profile buffers' limits; a section read gives
// one value per key; saving the options that were loaded stores them so that they load back
// the same, and leaves every other section as it was; a save that is refused leaves the file
// untouched.

#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_file.h"
#include "settings/config.h"
#include "settings/paths.h"
#include "settings/program_options.h"

namespace {

using brovik::fuzz::Check;

// Where a relative sound file is looked for in this run.
constexpr std::string_view kProgramFolder = "/opt/brovik";

const brovik::fuzz::ScratchFile& SettingsFile() {
  static const brovik::fuzz::ScratchFile file{brovik::kSettingsFileName};
  return file;
}

void CheckSoundPath(std::string_view soundFile) {
  const std::optional<std::string> path = brovik::SoundFilePath(soundFile, kProgramFolder);
  if (soundFile.empty()) {
    Check(!path.has_value(), "an empty sound file means no sound");
    return;
  }
  Check(path.has_value() && path->ends_with(soundFile), "a sound path ends with its setting");
  if (soundFile.front() != '/') {
    Check(path->starts_with(std::string(kProgramFolder) + "/"),
          "a relative sound file lies in the program folder");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view contents = brovik::fuzz::AsText(data, size);
  const brovik::fuzz::ScratchFile& file = SettingsFile();
  file.Write(contents);
  brovik::CConfig config(file.Path());

  brovik::ProgramOptions options = brovik::LoadOptions(config);
  Check(options.SoundFile.size() < brovik::kProfileBufferChars, "a string fits the buffer");
  (void)brovik::ReadPlaySpeedSlider(config);
  const bool expanded = brovik::ReadExpanded(config);
  (void)brovik::PlayTimeLimit(options.PlayTime);
  CheckSoundPath(options.SoundFile);

  std::vector<std::string> keys;
  std::vector<std::string> values;
  const int count = config.ReadSectionPairs(brovik::kRoomsSection, keys, values);
  Check(
      count >= 0 && keys.size() == static_cast<std::size_t>(count) && values.size() == keys.size(),
      "a section read gives one value per key");
  std::size_t used = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    used += keys[i].size() + (values[i].empty() ? 0 : 1 + values[i].size()) + 1;
  }
  Check(used < brovik::kProfileBufferChars, "a section read fits the buffer");

  const std::vector<brovik::IniEntry> rooms = config.Read().Section(brovik::kRoomsSection);
  const brovik::WriteResult saved = brovik::SaveOptions(config, options);
  if (!saved) {
    Check(!saved.error.empty(), "a refused save gives its reason");
    Check(brovik::ReadWholeFile(file.Path()).contents == contents,
          "a refused save leaves the file untouched");
    return 0;
  }
  Check(brovik::LoadOptions(config) == options, "saved options load back the same");
  Check(config.Read().Section(brovik::kRoomsSection) == rooms, "saving keeps the rooms");
  Check(brovik::ReadExpanded(config) == expanded, "saving keeps the window setting");
  return 0;
}

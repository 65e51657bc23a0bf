/*
 * Moves the options record between the settings file and memory, and derives from options the
 * values other code uses: play-time limits, sound paths, the slider's ends and the window's
 * expanded flag. LoadOptions reads each key with the record's own initial value as its default, so
 * a missing key keeps the fresh-installation value. SaveOptions hands all saved keys to one
 * WriteEntries call.
 */
#include "settings/program_options.h"

#include <array>

#include "settings/config.h"
#include "settings/paths.h"

namespace brovik {
namespace {

namespace keys = option_keys;

// EXPANDED when the file does not say.
constexpr int kExpandedByDefault = 1;

// The PlayTime indexes that set a limit, and their limits.
constexpr std::array<std::chrono::hours, 6> kPlayTimeLimits = {
    std::chrono::hours(1), std::chrono::hours(2),  std::chrono::hours(4),
    std::chrono::hours(8), std::chrono::hours(16), std::chrono::hours(24)};
// PlayTime 0 means no limit, so PlayTime 1 maps to the first entry of kPlayTimeLimits.
constexpr int kFirstLimitedPlayTime = 1;

}  // namespace

ProgramOptions LoadOptions(const CConfig& config) {
  // A default-built record supplies the value of every missing key.
  const ProgramOptions defaults;
  const auto get = [&config](std::string_view key, int absent) {
    return config.GetInt(kOptionsSection, key, absent);
  };
  ProgramOptions o;
  o.nBrainLevel = get(keys::kBrainLevel, defaults.nBrainLevel);
  o.bUseFreeCell = get(keys::kUseFreeCell, defaults.bUseFreeCell);
  o.bUseBonusCol = get(keys::kUseBonusCol, defaults.bUseBonusCol);
  o.AlwaysOnTop = get(keys::kAlwaysOnTop, defaults.AlwaysOnTop);
  o.RankUp = get(keys::kRankUp, defaults.RankUp);
  o.AlwaysHint = get(keys::kAlwaysHint, defaults.AlwaysHint);
  o.MinimizeToTray = get(keys::kMinimizeToTray, defaults.MinimizeToTray);
  o.AlwaysPlayAgain = get(keys::kAlwaysPlayAgain, defaults.AlwaysPlayAgain);
  o.PlayTime = get(keys::kPlayTime, defaults.PlayTime);
  o.NewGameIfStuck = get(keys::kNewGameIfStuck, defaults.NewGameIfStuck);
  o.PlaySoundStartup2 = get(keys::kPlaySoundStartup, defaults.PlaySoundStartup2);
  // SoundFile is the only key read as text; a key present with an empty value gives an empty
  // string, meaning no sound.
  o.SoundFile = config.GetString(kOptionsSection, keys::kSoundFile, defaults.SoundFile);
  o.PlaySpeed = get(keys::kPlaySpeed, defaults.PlaySpeed);
  return o;
}

WriteResult SaveOptions(CConfig& config, const ProgramOptions& o) {
  const auto number = [](std::string_view key, int value) {
    return IniEntry{std::string(key), std::to_string(value)};
  };
  // The array's order is the order the keys are written; RankUp is left out, so a change to it is
  // never stored.
  const std::array entries = {
      number(keys::kBrainLevel, o.nBrainLevel),
      number(keys::kUseBonusCol, o.bUseBonusCol),
      number(keys::kUseFreeCell, o.bUseFreeCell),
      number(keys::kAlwaysOnTop, o.AlwaysOnTop),
      number(keys::kAlwaysHint, o.AlwaysHint),
      number(keys::kMinimizeToTray, o.MinimizeToTray),
      number(keys::kAlwaysPlayAgain, o.AlwaysPlayAgain),
      number(keys::kPlayTime, o.PlayTime),
      number(keys::kNewGameIfStuck, o.NewGameIfStuck),
      number(keys::kPlaySoundStartup, o.PlaySoundStartup2),
      IniEntry{std::string(keys::kSoundFile), o.SoundFile},
      number(keys::kPlaySpeed, o.PlaySpeed),
  };
  // One call for all twelve entries, so the file is written once rather than once per key.
  return config.WriteEntries(kOptionsSection, entries);
}

std::string SettingsNotSavedText(const WriteResult& failure) {
  return "Settings not saved: " + failure.error;
}

PlaySpeedSlider ReadPlaySpeedSlider(const CConfig& config) {
  PlaySpeedSlider slider;
  // The ends are taken as the file gives them; nothing checks that min is below max.
  slider.min = config.GetInt(kOptionsSection, keys::kPlaySpeedMin, PlaySpeedSlider::kDefaultMin);
  slider.max = config.GetInt(kOptionsSection, keys::kPlaySpeedMax, PlaySpeedSlider::kDefaultMax);
  return slider;
}

void RaisePlaySpeedToUsable(ProgramOptions& options) {
  // Example: a stored 150 becomes 200 in memory; 200 and above stay as they are.
  if (options.PlaySpeed < kLowestUsablePlaySpeed) options.PlaySpeed = kLowestUsablePlaySpeed;
}

std::optional<std::chrono::hours> PlayTimeLimit(int playTime) {
  // Example: PlayTime 3 gives index 2, that is 4 hours; 0 gives -1 and 7 gives 6, both out of
  // range, so no limit.
  const int index = playTime - kFirstLimitedPlayTime;
  if (index < 0 || index >= static_cast<int>(kPlayTimeLimits.size())) return std::nullopt;
  return kPlayTimeLimits[static_cast<std::size_t>(index)];
}

bool ReadExpanded(const CConfig& config) {
  // Any non-zero value counts as expanded; a missing key reads as 1, so expanded.
  return config.GetInt(kWindowSection, keys::kExpanded, kExpandedByDefault) != 0;
}

WriteResult WriteExpanded(CConfig& config, bool expanded) {
  return config.WriteInt(kWindowSection, keys::kExpanded, expanded ? 1 : 0);
}

std::optional<std::string> SoundFilePath(std::string_view soundFile,
                                         std::string_view programFolder) {
  // The empty check comes first because MakeAbsolutePath would turn an empty setting into the
  // program folder itself.
  if (soundFile.empty()) return std::nullopt;
  return MakeAbsolutePath(programFolder, soundFile);
}

std::optional<std::string> StartupSoundPath(const ProgramOptions& options,
                                            std::string_view programFolder) {
  // With the flag off no path is built, whatever SoundFile holds.
  if (options.PlaySoundStartup2 == 0) return std::nullopt;
  return SoundFilePath(options.SoundFile, programFolder);
}

}  // namespace brovik

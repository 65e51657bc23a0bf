#pragma once
// The program's options as the settings file holds them, with their defaults, the order in
// which they are saved, and the few settings read outside the options record.
//
// Values are not checked when they are loaded: each user decides what an odd value means
// (a play time outside 1..6 is no limit, a play speed below kLowestUsablePlaySpeed is used as
// that speed, any non-zero flag is on).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "settings/atomic_file.h"

namespace brovik {

class CConfig;

// Section names of the settings file.
inline constexpr std::string_view kOptionsSection = "OPTIONS";
inline constexpr std::string_view kWindowSection = "WINDOW";
inline constexpr std::string_view kRoomsSection = "PogoRooms";

// Key names, as the file spells them.
namespace option_keys {
inline constexpr std::string_view kBrainLevel = "nBrainLevel";
inline constexpr std::string_view kUseFreeCell = "bUseFreeCell";
inline constexpr std::string_view kUseBonusCol = "bUseBonusCol";
inline constexpr std::string_view kAlwaysOnTop = "AlwaysOnTop";
inline constexpr std::string_view kRankUp = "RankUp";
inline constexpr std::string_view kAlwaysHint = "AlwaysHint";
inline constexpr std::string_view kMinimizeToTray = "MinimizeToTray";
inline constexpr std::string_view kAlwaysPlayAgain = "AlwaysPlayAgain";
inline constexpr std::string_view kPlayTime = "PlayTime";
inline constexpr std::string_view kNewGameIfStuck = "NewGameIfStuck";
inline constexpr std::string_view kPlaySoundStartup = "PlaySoundStartup2";
inline constexpr std::string_view kSoundFile = "SoundFile";
inline constexpr std::string_view kPlaySpeed = "PlaySpeed";
inline constexpr std::string_view kPlaySpeedMin = "PlaySpeedMin";
inline constexpr std::string_view kPlaySpeedMax = "PlaySpeedMax";
inline constexpr std::string_view kExpanded = "EXPANDED";
}  // namespace option_keys

// The start-up sound that ships with the program, beside its executable.
inline constexpr std::string_view kDefaultSoundFile = "Quorrel.wav";

// The options record. Fields are named like their keys; flags are ints, on when non-zero.
// The initial values are the defaults of a fresh installation.
struct ProgramOptions {
  int nBrainLevel = 1;
  int bUseFreeCell = 1;
  int bUseBonusCol = 1;
  int AlwaysOnTop = 1;
  int RankUp = 0;
  int AlwaysHint = 1;
  int MinimizeToTray = 1;
  int AlwaysPlayAgain = 1;
  int PlayTime = 0;  // index of the play-time list; see PlayTimeLimit
  int NewGameIfStuck = 1;
  int PlaySoundStartup2 = 0;
  std::string SoundFile = std::string(kDefaultSoundFile);  // empty: no sound
  int PlaySpeed = 1000;                                    // milliseconds per automatic-play cycle

  friend bool operator==(const ProgramOptions&, const ProgramOptions&) = default;
};

// Every key of section "OPTIONS", read with its default, unchecked. RankUp is read too: a 1 in
// the file turns fast rank up on at every start.
ProgramOptions LoadOptions(const CConfig& config);

// Writes the twelve saved keys in one replacement of the file, in this order: nBrainLevel,
// bUseBonusCol, bUseFreeCell, AlwaysOnTop, AlwaysHint, MinimizeToTray, AlwaysPlayAgain,
// PlayTime, NewGameIfStuck, PlaySoundStartup2, SoundFile, PlaySpeed. RankUp is never saved:
// a choice made in the options dialog lasts until the program ends.
WriteResult SaveOptions(CConfig& config, const ProgramOptions& options);

// The text for the status line when saving the settings failed.
std::string SettingsNotSavedText(const WriteResult& failure);

// The play-speed slider of the options dialog: its ends come from the file each time the dialog
// opens (never written), and its steps from its upper end.
struct PlaySpeedSlider {
  static constexpr int kDefaultMin = 500;
  static constexpr int kDefaultMax = 5000;
  static constexpr int kTicksPerRange = 20;  // tick spacing and arrow-key step = max / 20
  static constexpr int kPagesPerRange = 5;   // page step = max / 5

  int min = kDefaultMin;
  int max = kDefaultMax;

  int TickInterval() const { return max / kTicksPerRange; }
  int LineStep() const { return max / kTicksPerRange; }
  int PageStep() const { return max / kPagesPerRange; }
};
PlaySpeedSlider ReadPlaySpeedSlider(const CConfig& config);

// The slowest cycle automatic play runs at: a stored play speed below it is used as this speed
// (the file keeps what it holds).
inline constexpr int kLowestUsablePlaySpeed = 200;
// Raises the in-memory play speed to kLowestUsablePlaySpeed when it is below.
void RaisePlaySpeedToUsable(ProgramOptions& options);

// The limit of one automatic-play run for a PlayTime index: 1, 2, 4, 8, 16 or 24 hours for
// indexes 1 to 6; nullopt (no limit) for 0 and every other value.
std::optional<std::chrono::hours> PlayTimeLimit(int playTime);

// Whether the dialog shows its board view (section "WINDOW", key "EXPANDED", default on).
bool ReadExpanded(const CConfig& config);
WriteResult WriteExpanded(CConfig& config, bool expanded);

// The sound file to play for a SoundFile setting (relative to the program folder unless it
// starts with "/"); nullopt when the setting is empty, meaning no sound.
std::optional<std::string> SoundFilePath(std::string_view soundFile,
                                         std::string_view programFolder);
// The start-up sound: SoundFilePath when "Play sound on startup" is on, else nullopt.
std::optional<std::string> StartupSoundPath(const ProgramOptions& options,
                                            std::string_view programFolder);

}  // namespace brovik

#pragma once
// Where the program and its settings live, and how relative paths in the settings are read.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace brovik {

// The settings file's name, in the program folder or in the user's configuration folder.
inline constexpr std::string_view kSettingsFileName = "Solitaire.ini";
// The folder of Brovik's files inside the user's configuration folder.
inline constexpr std::string_view kUserSettingsFolderName = "brovik";

// The folder that holds the running executable, without a trailing "/" ("/" for the root).
// When the executable's path cannot be had, the current folder.
std::string GetProgramFolder();

// `path` read relative to `baseFolder`: a path starting with "/" is absolute and comes back
// unchanged; any other path is appended to the base folder, whose repeated "/" are collapsed
// and which gains one "/" at its end. Nothing else is normalised ("." and ".." stay).
std::string MakeAbsolutePath(std::string_view baseFolder, std::string_view path);

// What the choice of the settings file depends on.
struct SettingsPlaces {
  std::string programFolder;
  std::string xdgConfigHome;  // $XDG_CONFIG_HOME; empty when unset
  std::string home;           // $HOME, or the home folder of the user's account
};

// The places of this process.
SettingsPlaces CurrentSettingsPlaces();

// Whether this process may create files in the folder.
bool IsFolderWritable(const std::filesystem::path& folder);
using FolderWritableTest = std::function<bool(const std::filesystem::path&)>;

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config; empty when neither can be had.
std::filesystem::path UserConfigFolder(const SettingsPlaces& places);

// The settings file: "Solitaire.ini" in the program folder when it exists there or the folder is
// writable (a program unpacked or built in the user's own folder); otherwise, as for an installed
// program, "Solitaire.ini" in the "brovik" folder of the user's configuration folder.
std::filesystem::path ChooseSettingsFile(const SettingsPlaces& places,
                                         const FolderWritableTest& writable = IsFolderWritable);

}  // namespace brovik

/*
 * Finds the folder of the running program and the user's home and configuration folders, and from
 * them picks the path of the settings file; it also reads a relative path against a base folder.
 * CurrentSettingsPlaces gathers its inputs from the process: the executable link, the environment
 * and the account database. ChooseSettingsFile takes those places and a writability test as
 * arguments, so a test can drive the choice with made-up places. UserConfigFolder is only
 * consulted when the program folder neither holds the settings file nor can be written.
 */
#include "settings/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace brovik {
namespace {

constexpr char kSeparator = '/';
// The link that names the running executable.
constexpr const char* kOwnExecutableLink = "/proc/self/exe";
// The user's configuration folder inside the home folder when $XDG_CONFIG_HOME is not usable.
constexpr std::string_view kDefaultConfigFolderInHome = ".config";
// Initial buffer for the password database entry; grown when the system asks for more.
constexpr std::size_t kPasswordBufferBytes = 4096;

// An unset variable and one set to the empty string both give "", so callers cannot tell them
// apart.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeFromAccount() {
  std::vector<char> buffer(kPasswordBufferBytes);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r answers ERANGE when the buffer is too small for the entry's strings; the buffer
    // then doubles (4096, 8192, ...) until it fits. Any other error, or no entry for this user,
    // gives an empty home.
    const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return (error == 0 && found && found->pw_dir) ? std::string(found->pw_dir) : std::string();
  }
}

}  // namespace

std::string GetProgramFolder() {
  std::error_code error;
  // The error_code form keeps a missing /proc from throwing; a link to "/opt/x/solitaire" gives
  // "/opt/x".
  const std::filesystem::path executable = std::filesystem::read_symlink(kOwnExecutableLink, error);
  if (error || !executable.has_parent_path()) {
    const std::filesystem::path current = std::filesystem::current_path(error);
    // When even the current folder cannot be had, the root folder is used.
    return error ? std::string(1, kSeparator) : current.string();
  }
  return executable.parent_path().string();
}

std::string MakeAbsolutePath(std::string_view baseFolder, std::string_view path) {
  // Example: base "/opt//x" and path "snd/a.wav" give "/opt/x/snd/a.wav"; an empty path gives the
  // base with one trailing "/", and a base already ending in "/" keeps a single one because the
  // added "/" collapses.
  if (!path.empty() && path.front() == kSeparator) return std::string(path);
  std::string base(baseFolder);
  base.push_back(kSeparator);
  std::string collapsed;
  collapsed.reserve(base.size() + path.size());
  for (char c : base) {
    if (c == kSeparator && !collapsed.empty() && collapsed.back() == kSeparator) continue;
    collapsed.push_back(c);
  }
  collapsed.append(path);
  return collapsed;
}

SettingsPlaces CurrentSettingsPlaces() {
  SettingsPlaces places;
  places.programFolder = GetProgramFolder();
  places.xdgConfigHome = EnvironmentValue("XDG_CONFIG_HOME");
  places.home = EnvironmentValue("HOME");
  // An empty $HOME is treated like an unset one.
  if (places.home.empty()) places.home = HomeFromAccount();
  return places;
}

bool IsFolderWritable(const std::filesystem::path& folder) {
  // AT_EACCESS checks with the effective ids; creating an entry needs both write and search
  // permission on the folder.
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::filesystem::path UserConfigFolder(const SettingsPlaces& places) {
  // The base-directory convention ignores a relative $XDG_CONFIG_HOME.
  if (!places.xdgConfigHome.empty() && places.xdgConfigHome.front() == kSeparator) {
    return places.xdgConfigHome;
  }
  if (places.home.empty()) return {};
  return std::filesystem::path(places.home) / kDefaultConfigFolderInHome;
}

std::filesystem::path ChooseSettingsFile(const SettingsPlaces& places,
                                         const FolderWritableTest& writable) {
  const std::filesystem::path beside =
      std::filesystem::path(places.programFolder) / kSettingsFileName;
  std::error_code error;
  // The existing file is kept even in a read-only folder; an error from exists counts as no file.
  if (std::filesystem::exists(beside, error) || writable(places.programFolder)) return beside;
  const std::filesystem::path userFolder = UserConfigFolder(places);
  // Without any user folder the program folder is the only place left; writes there fail and
  // say so.
  if (userFolder.empty()) return beside;
  return userFolder / kUserSettingsFolderName / kSettingsFileName;
}

}  // namespace brovik

// Saving the settings while the process is killed at random moments: a child process saves one
// version of the options after another until the test kills it with SIGKILL, and the settings
// file must then read back as exactly the version saved before the one in progress or that one,
// byte for byte: never a mixture of two, never a cut-off or empty file.
//
// The number of kills is BROVIK_SETTINGS_KILLS (default kDefaultKills); the seed of the kill
// moments is printed and can be given back as BROVIK_SETTINGS_KILL_SEED. The files live in
// memory (/dev/shm), where a save is quick and kills land on all of its steps; a process that
// is killed loses nothing the kernel has taken, so a disk behaves the same. To see that,
// BROVIK_SETTINGS_KILL_FOLDER names another folder to work in.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "settings/atomic_file.h"
#include "settings/config.h"
#include "settings/paths.h"
#include "settings/program_options.h"
#include "settings/tests/temp_folder.h"

namespace brovik {
namespace {

// Kills in a ./test run; a longer campaign sets BROVIK_SETTINGS_KILLS.
constexpr int kDefaultKills = 100;
// A kill comes at a random moment of a window that starts when the child begins its first
// save and should span about this many saves, so that kills land on every step of a save and
// on saves after the first. A save's time differs between builds and with the machine's load,
// and a child just forked is slower than its parent: the window starts as this many saves timed
// in the parent, then widens after a kill before the child's first step and narrows after a
// kill beyond the window, by kWindowStep each time.
constexpr int kSavesInKillWindow = 3;
constexpr int kSavesTimed = 8;
constexpr double kWindowStep = 1.1;
// The child stops by itself after this many versions (it is always killed long before).
constexpr std::uint32_t kVersionsBeforeGivingUp = 1'000'000;
// Sound file names reach this many characters, so that a save is one to three write chunks.
constexpr std::size_t kLongestPadding = 2 * kAtomicWriteChunkBytes + 500;
// Knuth's multiplicative hash: spreads the padding of consecutive versions over its range.
constexpr std::uint32_t kPaddingSpread = 2654435761u;
// The values versions cycle through: brain levels 0 to 2, play-time indexes 0 to 6 (in and
// beyond the list), play speeds upwards from a fresh installation's.
constexpr std::uint32_t kBrainLevels = 3;
constexpr std::uint32_t kPlayTimeIndexes = 7;
const int kFirstPlaySpeed = ProgramOptions{}.PlaySpeed;
// Versions saved one after another when the premise of the check is checked.
constexpr std::uint32_t kVersionsInASequence = 4;

// What the file holds before the first save of a round that starts from a file: other sections
// and a comment that every save must keep.
constexpr std::string_view kOtherSettings =
    "; edited by hand\n"
    "[WINDOW]\n"
    "EXPANDED=0\n"
    "[PogoRooms]\n"
    "Lobby=http://games.example/lobby\n"
    "Tables=https://games.example/tables\n";

// Version n of the options: every saved field differs from version n - 1, and the length of
// the file varies from version to version.
ProgramOptions OptionsVersion(std::uint32_t n) {
  ProgramOptions o;
  const auto flag = [n](int bit) { return static_cast<int>((n >> bit) & 1u) ^ 1; };
  o.nBrainLevel = static_cast<int>(n % kBrainLevels);
  o.bUseFreeCell = flag(0);
  o.bUseBonusCol = flag(0);
  o.AlwaysOnTop = flag(0);
  o.AlwaysHint = flag(0);
  o.MinimizeToTray = flag(0);
  o.AlwaysPlayAgain = flag(0);
  o.NewGameIfStuck = flag(0);
  o.PlaySoundStartup2 = flag(0);
  o.PlayTime = static_cast<int>(n % kPlayTimeIndexes);
  o.PlaySpeed = kFirstPlaySpeed + static_cast<int>(n);
  const std::size_t padding = (n * kPaddingSpread) % kLongestPadding;
  o.SoundFile = "sound-" + std::to_string(n) + "-" + std::string(padding, 'x') + ".wav";
  return o;
}

// A fresh folder for a settings file, removed with its contents afterwards.
class WorkFolder {
 public:
  WorkFolder() {
    std::string pattern = (Base() / "brovik-kill-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create " << pattern;
    path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  static std::filesystem::path Base() {
    if (const char* chosen = std::getenv("BROVIK_SETTINGS_KILL_FOLDER")) return chosen;
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    if (std::filesystem::is_directory(memory, error)) return memory;
    return ::testing::TempDir();
  }

  std::filesystem::path path_;
};

// How a round begins: with a settings file holding other sections, or with no file at all.
enum class Start { kWithFile, kWithoutFile };

// The file's exact text once version n (n >= 1) has been saved onto the start.
std::string TextOfVersion(Start start, std::uint32_t n) {
  WorkFolder folder;
  CConfig config(folder / kSettingsFileName);
  if (start == Start::kWithFile) testing_files::WriteText(config.Path(), kOtherSettings);
  EXPECT_TRUE(SaveOptions(config, OptionsVersion(n)));
  return testing_files::ReadText(config.Path());
}

// The texts of versions, each made once.
class VersionTexts {
 public:
  const std::string& Of(Start start, std::uint32_t n) {
    auto [it, added] = texts_.try_emplace({start, n});
    if (added) it->second = TextOfVersion(start, n);
    return it->second;
  }

 private:
  std::map<std::pair<Start, std::uint32_t>, std::string> texts_;
};

// The last step of a save the child began, shared with the parent (a page mapped before the fork).
struct SharedProgress {
  std::atomic<int> step{-1};
};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr std::array kStepNames = {
    "create temporary", "set mode", "write chunk", "flush", "close", "rename", "flush folder"};

// Saves versions 1, 2, ... forever, telling the parent each version before saving it. Never
// returns.
[[noreturn]] void SaveUntilKilled(const std::filesystem::path& file, int versionPipe,
                                  SharedProgress* progress) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  CConfig config(file, [progress](AtomicWriteStep step) {
    progress->step.store(static_cast<int>(step), std::memory_order_relaxed);
    return FaultAction::kProceed;
  });
  for (std::uint32_t n = 1; n <= kVersionsBeforeGivingUp; ++n) {
    if (::write(versionPipe, &n, sizeof n) != sizeof n) ::_exit(EXIT_FAILURE);
    if (!SaveOptions(config, OptionsVersion(n))) ::_exit(EXIT_FAILURE);
  }
  ::_exit(EXIT_SUCCESS);
}

struct KillOutcome {
  std::uint32_t lastVersionBegun = 0;  // 0: the child was killed before its first save
  int step = -1;                       // the last step of a save it began
};

// Starts a child that saves versions into `file`, kills it `delay` after its first save began,
// and tells how far it got.
std::optional<KillOutcome> KillWhileSaving(const std::filesystem::path& file,
                                           std::chrono::microseconds delay) {
  void* page = ::mmap(nullptr, sizeof(SharedProgress), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return std::nullopt;
  auto* progress = new (page) SharedProgress;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;

  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    SaveUntilKilled(file, fds[1], progress);
  }
  ::close(fds[1]);
  std::optional<KillOutcome> outcome;
  std::uint32_t version = 0;
  if (child > 0 && ::read(fds[0], &version, sizeof version) == sizeof version) {
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      // Every version the child announced is in the pipe; the last one is the save it was in.
      std::uint32_t next = 0;
      while (::read(fds[0], &next, sizeof next) == sizeof next) version = next;
      outcome = KillOutcome{version, progress->step.load(std::memory_order_relaxed)};
    }
  } else if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ::close(fds[0]);
  ::munmap(page, sizeof(SharedProgress));
  return outcome;
}

// The mean time of a save in this process, as the child will take it.
std::chrono::microseconds TimeOfASave() {
  WorkFolder folder;
  CConfig config(folder / kSettingsFileName);
  const auto start = std::chrono::steady_clock::now();
  for (std::uint32_t n = 1; n <= kSavesTimed; ++n)
    EXPECT_TRUE(SaveOptions(config, OptionsVersion(n)));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration_cast<std::chrono::microseconds>(elapsed) / kSavesTimed;
}

int KillsToMake() {
  const char* text = std::getenv("BROVIK_SETTINGS_KILLS");
  const int kills = text != nullptr ? std::atoi(text) : 0;
  return kills > 0 ? kills : kDefaultKills;
}

std::uint64_t KillSeed() {
  if (const char* text = std::getenv("BROVIK_SETTINGS_KILL_SEED")) {
    return std::strtoull(text, nullptr, 10);
  }
  return std::random_device{}();
}

// The premise of the check below: the text of version n does not depend on the versions saved
// before it, so it can be made by saving version n alone.
TEST(SettingsKill, AVersionsTextDoesNotDependOnTheSavesBeforeIt) {
  for (const Start start : {Start::kWithFile, Start::kWithoutFile}) {
    WorkFolder folder;
    CConfig config(folder / kSettingsFileName);
    if (start == Start::kWithFile) testing_files::WriteText(config.Path(), kOtherSettings);
    for (std::uint32_t n = 1; n <= kVersionsInASequence; ++n) {
      ASSERT_TRUE(SaveOptions(config, OptionsVersion(n)));
      EXPECT_EQ(testing_files::ReadText(config.Path()), TextOfVersion(start, n)) << n;
      EXPECT_EQ(LoadOptions(config), OptionsVersion(n)) << n;
    }
  }
}

TEST(SettingsKill, AKilledSaveLeavesTheOldOrTheNewSettings) {
  const int kills = KillsToMake();
  const std::uint64_t seed = KillSeed();
  std::cout << "kills " << kills << ", seed " << seed
            << " (BROVIK_SETTINGS_KILLS, BROVIK_SETTINGS_KILL_SEED)\n";
  SCOPED_TRACE("BROVIK_SETTINGS_KILL_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  double killWindowMicroseconds = static_cast<double>((kSavesInKillWindow * TimeOfASave()).count());
  std::uniform_real_distribution<double> fractionOfWindow(0.0, 1.0);

  VersionTexts texts;
  int leftOld = 0;
  int leftNew = 0;
  std::array<int, kStepNames.size()> killedInStep{};
  int killedBeforeAnyStep = 0;
  std::uint32_t furthestVersion = 0;
  for (int round = 0; round < kills; ++round) {
    const Start start = round % 2 == 0 ? Start::kWithFile : Start::kWithoutFile;
    WorkFolder folder;
    const std::filesystem::path file = folder / kSettingsFileName;
    if (start == Start::kWithFile) testing_files::WriteText(file, kOtherSettings);

    const std::chrono::microseconds delay(
        std::llround(fractionOfWindow(random) * killWindowMicroseconds));
    const std::optional<KillOutcome> outcome = KillWhileSaving(file, delay);
    ASSERT_TRUE(outcome.has_value()) << "round " << round << ": the child was not killed";
    ASSERT_GE(outcome->lastVersionBegun, 1u);
    if (outcome->step >= 0) {
      ++killedInStep[static_cast<std::size_t>(outcome->step)];
    } else {
      ++killedBeforeAnyStep;
      killWindowMicroseconds *= kWindowStep;
    }
    if (outcome->lastVersionBegun > kSavesInKillWindow) killWindowMicroseconds /= kWindowStep;
    furthestVersion = std::max(furthestVersion, outcome->lastVersionBegun);

    const std::uint32_t newVersion = outcome->lastVersionBegun;
    const FileRead read = ReadWholeFile(file);
    ASSERT_NE(read.status, ReadStatus::kUnreadable) << read.error;
    const bool nothingSavedBefore = newVersion == 1;
    std::optional<std::string> oldText;
    if (!nothingSavedBefore) {
      oldText = texts.Of(start, newVersion - 1);
    } else if (start == Start::kWithFile) {
      oldText = std::string(kOtherSettings);
    }
    const std::string& newText = texts.Of(start, newVersion);

    SCOPED_TRACE("round " + std::to_string(round) + ", killed " + std::to_string(delay.count()) +
                 " us in, saving version " + std::to_string(newVersion));
    if (read.status == ReadStatus::kAbsent) {
      EXPECT_FALSE(oldText.has_value()) << "the settings file vanished";
      ++leftOld;
      continue;
    }
    ASSERT_FALSE(read.contents.empty()) << "an empty settings file";
    if (read.contents == newText) {
      ++leftNew;
      EXPECT_EQ(LoadOptions(CConfig(file)), OptionsVersion(newVersion));
    } else {
      ASSERT_TRUE(oldText.has_value() && read.contents == *oldText)
          << "the file is neither the old nor the new settings:\n"
          << read.contents;
      ++leftOld;
    }
  }

  std::cout << kills << " kills left the old settings " << leftOld << " times, the new " << leftNew
            << " times (the furthest kill came during version " << furthestVersion
            << "); the last step of a save begun at the kill: none yet " << killedBeforeAnyStep
            << ",";
  for (std::size_t i = 0; i < kStepNames.size(); ++i) {
    std::cout << " " << kStepNames[i] << " " << killedInStep[i] << ",";
  }
  std::cout << "\nthe kill window ended at " << std::llround(killWindowMicroseconds) << " us\n";
}

}  // namespace
}  // namespace brovik

// The settings file as the program reads and writes it: defaults, the options record, the order
// of saving, the keys that are never saved, and where the file lives.

#include "settings/config.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "settings/paths.h"
#include "settings/program_options.h"
#include "settings/tests/temp_folder.h"

namespace brovik {
namespace {

using testing_files::ReadText;
using testing_files::TempFolder;
using testing_files::WriteText;

// Each test gets a new fixture, so it gets its own TempFolder and starts with no settings file.
// Every CConfig in these tests points at Solitaire.ini inside that folder.
class ConfigTest : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return folder_ / "Solitaire.ini"; }
  // A new CConfig is built on each call, so a check made after a write reads the file again
  // through a fresh object.
  CConfig Config() const { return CConfig(File()); }
  void Write(std::string_view text) { WriteText(File(), text); }
  std::string Text() const { return ReadText(File()); }

  TempFolder folder_;
};

// With no file at all, every option comes from the built-in defaults. The startup sound is off
// even though SoundFile already names a file.
TEST_F(ConfigTest, AFreshInstallationRunsWithTheDefaults) {
  const CConfig config = Config();
  const ProgramOptions options = LoadOptions(config);
  EXPECT_EQ(options.nBrainLevel, 1);
  EXPECT_EQ(options.bUseFreeCell, 1);
  EXPECT_EQ(options.bUseBonusCol, 1);
  EXPECT_EQ(options.AlwaysOnTop, 1);
  EXPECT_EQ(options.RankUp, 0);
  EXPECT_EQ(options.AlwaysHint, 1);
  EXPECT_EQ(options.MinimizeToTray, 1);
  EXPECT_EQ(options.AlwaysPlayAgain, 1);
  EXPECT_EQ(options.PlayTime, 0);
  EXPECT_EQ(options.NewGameIfStuck, 1);
  EXPECT_EQ(options.PlaySoundStartup2, 0);
  EXPECT_EQ(options.SoundFile, "Quorrel.wav");
  EXPECT_EQ(options.PlaySpeed, 1000);
  // The slider's ends default to 500 and 5000. Its tick, line and page steps follow from them:
  // 250, 250 and 1000 here.
  const PlaySpeedSlider slider = ReadPlaySpeedSlider(config);
  EXPECT_EQ(slider.min, 500);
  EXPECT_EQ(slider.max, 5000);
  EXPECT_EQ(slider.TickInterval(), 250);
  EXPECT_EQ(slider.LineStep(), 250);
  EXPECT_EQ(slider.PageStep(), 1000);
  EXPECT_TRUE(ReadExpanded(config));
  // StartupSoundPath gives nothing while PlaySoundStartup2 is 0, whatever SoundFile holds.
  EXPECT_EQ(StartupSoundPath(options, "/opt/brovik"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(File())) << "reading never creates the file";
}

// The expected text is exact, so it fixes both the order of the twelve saved keys and the absence
// of RankUp. RankUp is set to 1 here only to prove that it is left out.
TEST_F(ConfigTest, SavingWritesTheTwelveKeysInOrderAndNeverRankUp) {
  ProgramOptions options;
  options.RankUp = 1;
  options.PlayTime = 3;
  options.SoundFile = "sounds/bell.wav";
  CConfig config = Config();
  // The WriteResult is tested as a truth value here and through its ok field elsewhere.
  ASSERT_TRUE(SaveOptions(config, options));
  EXPECT_EQ(Text(),
            "[OPTIONS]\nnBrainLevel=1\nbUseBonusCol=1\nbUseFreeCell=1\nAlwaysOnTop=1\n"
            "AlwaysHint=1\nMinimizeToTray=1\nAlwaysPlayAgain=1\nPlayTime=3\nNewGameIfStuck=1\n"
            "PlaySoundStartup2=0\nSoundFile=sounds/bell.wav\nPlaySpeed=1000\n");
  // RankUp is not written, so reading the file back gives its default 0. Every other field
  // round-trips unchanged.
  options.RankUp = 0;
  EXPECT_EQ(LoadOptions(config), options);
}

// A FileCase is a labelled file content plus a check that runs against a fresh CConfig over that
// content.
struct FileCase {
  const char* what;
  const char* file;  // the settings file before
  // Captureless lambdas convert to this plain function pointer.
  void (*check)(const CConfig&);
};

TEST_F(ConfigTest, EdgeCasesOfTheStoredOptions) {
  const FileCase cases[] = {
      {"RankUp=1 turns fast rank up on at every start, and saving keeps it",
       "[OPTIONS]\nRankUp=1\n",
       [](const CConfig& c) {
         // The check receives a const CConfig, but SaveOptions needs a mutable one, so it works on
         // a copy.
         CConfig config = c;
         ProgramOptions options = LoadOptions(config);
         EXPECT_EQ(options.RankUp, 1);
         options.RankUp = 0;  // switched off in the options dialog
         ASSERT_TRUE(SaveOptions(config, options));
         // The file still holds RankUp=1 because saving never touches that key, so the next load
         // turns it on again.
         EXPECT_EQ(LoadOptions(config).RankUp, 1) << "the next start has it on again";
       }},
      {"an empty SoundFile means no start-up sound, even with the sound switched on",
       "[OPTIONS]\nPlaySoundStartup2=1\nSoundFile=\n",
       [](const CConfig& c) {
         const ProgramOptions options = LoadOptions(c);
         EXPECT_EQ(options.SoundFile, "");
         EXPECT_EQ(StartupSoundPath(options, "/opt/brovik"), std::nullopt);
       }},
      {"the start-up sound is found in the program folder", "[OPTIONS]\nPlaySoundStartup2=1\n",
       [](const CConfig& c) {
         // PlaySoundStartup2=1 with the default SoundFile Quorrel.wav resolves against the given
         // program folder, giving /opt/brovik/Quorrel.wav.
         EXPECT_EQ(StartupSoundPath(LoadOptions(c), "/opt/brovik"), "/opt/brovik/Quorrel.wav");
       }},
      {"saving gives a file that lacked nBrainLevel the loaded value", "[OPTIONS]\nPlayTime=2\n",
       [](const CConfig& c) {
         CConfig config = c;
         // Loading fills the missing nBrainLevel with its default 1, and saving writes it. The
         // PlayTime of 2 from the file is kept.
         ASSERT_TRUE(SaveOptions(config, LoadOptions(config)));
         EXPECT_EQ(config.GetString("OPTIONS", "nBrainLevel", "absent"), "1");
         EXPECT_EQ(config.GetInt("OPTIONS", "PlayTime", -1), 2);
       }},
      {"values are not checked when loaded",
       "[OPTIONS]\nPlayTime=9\nPlaySpeed=50\nAlwaysOnTop=2\n"
       "nBrainLevel=-3\nPlaySpeedMin=5000\nPlaySpeedMax=10\n",
       [](const CConfig& c) {
         CConfig config = c;
         // LoadOptions takes every number as written. PlayTimeLimit maps the index 9 to no limit.
         // RaisePlaySpeedToUsable lifts 50 to 200 in memory only, and the stored 50 stays in the
         // file. The slider ends are read as written even when reversed, and a reversed pair (5000
         // over 10) yields a tick of 0.
         ProgramOptions options = LoadOptions(config);
         EXPECT_EQ(options.PlayTime, 9);
         EXPECT_EQ(PlayTimeLimit(options.PlayTime), std::nullopt) << "no limit";
         EXPECT_EQ(options.AlwaysOnTop, 2) << "non-zero counts as on";
         EXPECT_EQ(options.nBrainLevel, -3);
         EXPECT_EQ(options.PlaySpeed, 50);
         RaisePlaySpeedToUsable(options);
         EXPECT_EQ(options.PlaySpeed, 200) << "used as 200";
         EXPECT_EQ(config.GetInt("OPTIONS", "PlaySpeed", 0), 50) << "the file keeps its value";
         const PlaySpeedSlider slider = ReadPlaySpeedSlider(config);
         EXPECT_EQ(slider.min, 5000);
         EXPECT_EQ(slider.max, 10);
         EXPECT_EQ(slider.TickInterval(), 0);
       }},
      {"names in any case, spaces around =, numbers with trailing text",
       "[options]\r\n  playspeed = 1500ms\r\nSOUNDFILE =  bell.wav \r\n[window]\r\nexpanded=0\r\n",
       [](const CConfig& c) {
         // Section and key names match in any case and CR LF ends are accepted. "1500ms" reads as
         // its leading digits, 1500, and the SoundFile value is trimmed to "bell.wav".
         const ProgramOptions options = LoadOptions(c);
         EXPECT_EQ(options.PlaySpeed, 1500);
         EXPECT_EQ(options.SoundFile, "bell.wav");
         EXPECT_FALSE(ReadExpanded(c));
       }},
      {"collapse and expand keep the other sections and comments",
       "; mine\n[OPTIONS]\nPlayTime=1\n[WINDOW]\nEXPANDED=1\n",
       [](const CConfig& c) {
         // WriteExpanded changes only the value of the existing EXPANDED line and keeps its
         // upper-case spelling. The leading comment and the OPTIONS section stay byte for byte.
         CConfig config = c;
         ASSERT_TRUE(WriteExpanded(config, false));
         EXPECT_FALSE(ReadExpanded(config));
         EXPECT_EQ(testing_files::ReadText(config.Path()),
                   "; mine\n[OPTIONS]\nPlayTime=1\n[WINDOW]\nEXPANDED=0\n");
       }},
  };
  // Every case overwrites the same file, and SCOPED_TRACE puts the case label on any failure.
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.file);
    // A new CConfig is built per case, so no case sees what an earlier one read or wrote.
    c.check(Config());
  }
}

// The section name matches in any case. A line without = becomes a key with an empty value. Spaces
// around keys and values are trimmed, and an = inside a value is kept.
TEST_F(ConfigTest, ReadsASectionIntoPairs) {
  Write("[PogoRooms]\nLobby=http://a/?x=1\nJust a name\n  Tables = https://b  \n");
  // The vectors start non-empty to show that ReadSectionPairs replaces their contents rather than
  // appending.
  std::vector<std::string> keys = {"left over"};
  std::vector<std::string> values = {"left over"};
  const CConfig config = Config();
  EXPECT_EQ(config.ReadSectionPairs("POGOROOMS", keys, values), 3);
  EXPECT_EQ(keys, (std::vector<std::string>{"Lobby", "Just a name", "Tables"}));
  EXPECT_EQ(values, (std::vector<std::string>{"http://a/?x=1", "", "https://b"}));
  // For an absent section, ReadSectionPairs returns 0 and leaves both vectors empty.
  EXPECT_EQ(config.ReadSectionPairs("Absent", keys, values), 0);
  EXPECT_TRUE(keys.empty() && values.empty());
}

TEST_F(ConfigTest, CutsValuesAndSectionsAtTheProfileBuffer) {
  // This value is kProfileBufferChars plus 10 characters, so it is longer than the profile buffer.
  const std::string longValue(kProfileBufferChars + 10, 'a');
  // Lines "rNNNNN=x" of 8 characters and a NUL: the section read takes the whole lines that fit.
  std::string rooms = "[PogoRooms]\n";
  constexpr int kRooms = 5000;
  // Keys r10000 to r14999 all have five digits, so every line is exactly 8 characters. Counted
  // with its NUL, each line takes 9 characters, and 5000 lines (45000 characters) overflow the
  // buffer.
  for (int i = 0; i < kRooms; ++i) rooms += "r" + std::to_string(10000 + i) + "=x\n";
  Write("[OPTIONS]\nSoundFile=" + longValue + "\n" + rooms);
  const CConfig config = Config();
  // The value is cut to its first 32766 characters.
  EXPECT_EQ(config.GetString("OPTIONS", "SoundFile", ""), longValue.substr(0, 32766));
  std::vector<std::string> keys, values;
  // Only whole lines that fit are returned: 32766 / 9 = 3640 pairs, and the partly fitting 3641st
  // line is dropped.
  EXPECT_EQ(config.ReadSectionPairs("PogoRooms", keys, values), 32766 / 9);
}

TEST_F(ConfigTest, AWriteThatCannotBeDoneChangesNothingAndSaysWhy) {
  const std::string before = "[OPTIONS]\nPlayTime=1\n";
  Write(before);
  CConfig config = Config();
  ProgramOptions options;
  // A line break in a value cannot be stored, so the whole save is refused. The error text names
  // the offending key, and even keys ordered before SoundFile stay unwritten.
  options.SoundFile = "bell.wav\nPlaySpeed=1";  // a file name with a line break
  const WriteResult refused = SaveOptions(config, options);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(SettingsNotSavedText(refused).find("SoundFile"), std::string::npos);
  EXPECT_EQ(Text(), before) << "no key of the batch was written";

  // A file that cannot be read is not replaced by one holding only the new keys.
  std::filesystem::remove(File());
  // Replacing the file with a directory makes it unreadable. The write fails instead of creating a
  // file holding only EXPANDED, and the directory is left in place.
  std::filesystem::create_directory(File());
  EXPECT_FALSE(WriteExpanded(config, false).ok);
  EXPECT_TRUE(std::filesystem::is_directory(File()));

  // A failing step of the replacement leaves the old file.
  std::filesystem::remove(File());
  Write(before);
  // This CConfig is built with a hook that is asked at each AtomicWriteStep whether to proceed,
  // and here the rename step fails. Afterwards the file still holds the old text.
  CConfig failing(File(), [](AtomicWriteStep step) {
    return step == AtomicWriteStep::kRename ? FaultAction::kFail : FaultAction::kProceed;
  });
  EXPECT_FALSE(SaveOptions(failing, ProgramOptions{}).ok);
  EXPECT_EQ(Text(), before);
}

TEST(PlayTime, LimitsOfTheListIndexes) {
  // Indexes 1 to 6 map to 1, 2, 4, 8, 16 and 24 hours. Index 0 means no limit, and so does any
  // index outside 0 to 6, such as 7 or -1.
  const std::pair<int, std::optional<int>> cases[] = {
      {0, std::nullopt}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {6, 24}, {7, std::nullopt},
      {-1, std::nullopt}};
  for (const auto& [index, hours] : cases) {
    const std::optional<std::chrono::hours> limit = PlayTimeLimit(index);
    // The limit in std::chrono::hours is turned into an optional int so it can be compared with
    // the table.
    EXPECT_EQ(limit ? std::optional<int>(static_cast<int>(limit->count())) : std::nullopt, hours)
        << index;
  }
}

TEST(Paths, MakeAbsolutePathInLinuxForm) {
  struct Case {
    const char* base;
    const char* path;
    const char* expected;
  };
  // A doubled slash in the base collapses to one, and a trailing slash is not doubled. An absolute
  // path is returned as is, while ".." is kept literally. An empty base acts as the root, and an
  // empty path yields the base with a trailing slash.
  const Case cases[] = {
      {"/games//tool", "Quorrel.wav", "/games/tool/Quorrel.wav"},
      {"/games/tool/", "Quorrel.wav", "/games/tool/Quorrel.wav"},
      {"/games/tool", "/media/a.wav", "/media/a.wav"},
      {"/games/tool", "sounds/a.wav", "/games/tool/sounds/a.wav"},
      {"/games/tool", "../a.wav", "/games/tool/../a.wav"},
      {"/", "a.wav", "/a.wav"},
      {"", "a.wav", "/a.wav"},
      {"/games/tool", "", "/games/tool/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAbsolutePath(c.base, c.path), c.expected) << c.base << " + " << c.path;
  }
}

TEST(Paths, TheProgramFolderHoldsTheRunningExecutable) {
  const std::filesystem::path folder = GetProgramFolder();
  EXPECT_TRUE(folder.is_absolute());
  // The test executable's own file name must be found in the folder that GetProgramFolder reports.
  EXPECT_TRUE(std::filesystem::exists(folder / "brovik_settings_tests")) << folder;
}

// The cases show the order of choice. The program folder wins when the file already exists there
// or when the folder is writable. Otherwise an absolute $XDG_CONFIG_HOME is used, then
// $HOME/.config; with neither, the choice falls back to the program folder. Writability is checked
// through the injected predicate.
TEST(Paths, TheSettingsFileLivesBesideTheProgramUnlessThatFolderIsReadOnly) {
  TempFolder folder;
  const std::filesystem::path program = folder / "program";
  std::filesystem::create_directory(program);
  struct Case {
    const char* what;
    bool fileThere;
    bool writable;
    std::string xdg;
    std::string home;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"writable program folder", false, true, "/x", "/home/u", program / "Solitaire.ini"},
      {"file already there", true, false, "/x", "/home/u", program / "Solitaire.ini"},
      {"read-only folder, $XDG_CONFIG_HOME", false, false, "/x", "/home/u",
       "/x/brovik/Solitaire.ini"},
      {"read-only folder, no $XDG_CONFIG_HOME", false, false, "", "/home/u",
       "/home/u/.config/brovik/Solitaire.ini"},
      {"a relative $XDG_CONFIG_HOME is ignored", false, false, "rel", "/home/u",
       "/home/u/.config/brovik/Solitaire.ini"},
      {"no home at all", false, false, "", "", program / "Solitaire.ini"},
  };
  for (const Case& c : cases) {
    // The file is removed before each case, so "already there" holds only where fileThere says so.
    std::filesystem::remove(program / "Solitaire.ini");
    if (c.fileThere) WriteText(program / "Solitaire.ini", "");
    // The fields are, in order: the program folder, $XDG_CONFIG_HOME and the home folder.
    const SettingsPlaces places{program.string(), c.xdg, c.home};
    EXPECT_EQ(ChooseSettingsFile(places, [&](const auto&) { return c.writable; }), c.expected)
        << c.what;
  }
}

// The whole road on a real read-only program folder: the options are saved into the user's
// configuration folder, which is created. The superuser may write anywhere, so as the superuser
// the check runs in a child process under an unprivileged account.
TEST(Paths, AReadOnlyProgramFolderFallsBackToTheUserConfigFolder) {
  TempFolder folder;
  const std::filesystem::path program = folder / "program";
  const std::filesystem::path config = folder / "config";
  std::filesystem::create_directory(program);
  std::filesystem::create_directory(config);
  // The outer folder is 0755 so that an unprivileged account can reach into it. The program folder
  // is 0555, so nobody can write there. The config folder is 0777, so the save can create its
  // subfolder.
  std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
  std::filesystem::permissions(program, std::filesystem::perms(0555));
  std::filesystem::permissions(config, std::filesystem::perms(0777));
  const SettingsPlaces places{program.string(), config.string(), "/nonexistent"};

  // Saving uses the ChooseSettingsFile overload without a predicate, so the real folders decide
  // where the file goes. The lambda succeeds only if the save worked and a reload gives PlayTime
  // 4.
  const auto saveOptions = [&] {
    CConfig settings(ChooseSettingsFile(places));
    ProgramOptions options;
    options.PlayTime = 4;
    return SaveOptions(settings, options).ok && LoadOptions(settings).PlayTime == 4;
  };
  // For an ordinary user, the 0555 permission alone keeps the program folder read-only.
  if (::geteuid() != 0) {
    EXPECT_TRUE(saveOptions());
  } else {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no unprivileged account to run as";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is dropped before the user, because an unprivileged process can no longer change
      // its group. The child first checks that the program folder is really not writable to it. It
      // ends with _exit so that no test-framework or static teardown runs in the forked copy.
      const bool ok = ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0 &&
                      !IsFolderWritable(program) && saveOptions();
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Any failure in the child shows up here only as a non-zero exit status.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // These checks run in the parent on both paths: no file was created beside the program, and the
  // saved key is in the config folder's program subfolder.
  EXPECT_FALSE(std::filesystem::exists(program / "Solitaire.ini"));
  EXPECT_NE(ReadText(config / "brovik" / "Solitaire.ini").find("PlayTime=4"), std::string::npos);
}

}  // namespace
}  // namespace brovik

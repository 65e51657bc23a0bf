// The options dialog and the sound player (run on Qt's offscreen platform).

#include "settings/options_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "settings/config.h"
#include "settings/sound_player.h"
#include "settings/tests/temp_folder.h"

namespace brovik {
namespace {

using testing_files::ReadText;
using testing_files::TempFolder;
using testing_files::WriteText;

// How long a test waits for the sound player to load a file.
constexpr int kLoadTimeoutMs = 5000;

// Each test gets a fresh settings file in its own temp folder. The sound player's failure callback
// counts beeps instead of sounding them.
class OptionsDlgTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so folder_ exists before config_ names a file in it.
  // beeps_ is also set before sound_, whose callback increments it.
  OptionsDlgTest() : config_(folder_ / "Solitaire.ini"), sound_(nullptr, [this] { ++beeps_; }) {}

  // A dialog over the given options; Browse "chooses" `chosen_`.
  std::unique_ptr<COptionsDlg> Open(const ProgramOptions& options) {
    // The program folder is the temp folder, so relative sound names resolve there. The file
    // chooser is replaced by a stub that records the starting path and returns chosen_, where an
    // empty chosen_ acts as a cancel.
    OptionsDlgServices services;
    services.programFolder = folder_.Path().string();
    services.sound = &sound_;
    services.chooseSoundFile = [this](QWidget*, const QString& current) {
      browsedFrom_ = current;
      return chosen_;
    };
    return std::make_unique<COptionsDlg>(options, config_, std::move(services));
  }

  template <typename T>
  static T* Control(const COptionsDlg& dialog, const char* name) {
    // Controls are found by object name, which matches the option field they edit.
    T* control = dialog.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  TempFolder folder_;
  CConfig config_;
  int beeps_ = 0;
  SoundPlayer sound_;
  std::optional<QString> chosen_;
  QString browsedFrom_;
};

TEST_F(OptionsDlgTest, ShowsEveryControlWithItsText) {
  const auto dialog = Open(ProgramOptions{});
  EXPECT_EQ(dialog->windowTitle(), "Program Options");
  const std::pair<const char*, const char*> checkBoxes[] = {
      {"AlwaysOnTop", "Always on top"},
      {"AlwaysHint", "Always hint"},
      {"MinimizeToTray", "Minimize to tray"},
      {"AlwaysPlayAgain", "Always play again"},
      {"NewGameIfStuck", "New game if stuck"},
      {"bUseBonusCol", "Use Free Column"},
      {"bUseFreeCell", "Use Free Cell"},
      {"PlaySoundStartup2", "Play sound on startup"},
      {"RankUp", "Fast rank up  - ( scratch cards then new game )"}};
  for (const auto& [name, text] : checkBoxes) {
    EXPECT_EQ(Control<QCheckBox>(*dialog, name)->text(), text);
  }
  QStringList groups;
  // The titles and labels are sorted because the order of findChildren is not part of what is
  // checked.
  for (const QGroupBox* group : dialog->findChildren<QGroupBox*>()) groups << group->title();
  groups.sort();
  EXPECT_EQ(groups, QStringList({"Auto Play", "Bonus", "Game", "Game play options", "Play Speed",
                                 "Sound"}));
  QStringList labels;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
  labels.sort();
  EXPECT_EQ(labels, QStringList({"Play Time:", "fast", "slow"}));
  const QComboBox* playTime = Control<QComboBox>(*dialog, "PlayTime");
  QStringList items;
  for (int i = 0; i < playTime->count(); ++i) items << playTime->itemText(i);
  EXPECT_EQ(items, QStringList({"never stop", "1 hour", "2 hours", "4 hours", "8 hours", "16 hours",
                                "24 hours"}));
  QStringList buttons;
  for (const QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons()) {
    // The & mnemonic markers are removed before the texts are compared.
    buttons << b->text().remove('&');
  }
  buttons.sort();
  EXPECT_EQ(buttons, QStringList({"Cancel", "Default", "OK"}));
  EXPECT_FALSE(Control<QPushButton>(*dialog, "Play")->icon().isNull());
  EXPECT_FALSE(Control<QPushButton>(*dialog, "Browse")->icon().isNull());
}

// nBrainLevel has no control, yet Options() returns it unchanged. Each click toggles one check
// box, and the other fields are set through their widgets.
TEST_F(OptionsDlgTest, HandsBackWhatTheUserSetAndKeepsTheBrainLevel) {
  ProgramOptions options;
  options.nBrainLevel = 3;
  options.PlayTime = 2;
  options.SoundFile = "bell.wav";
  const auto dialog = Open(options);
  EXPECT_EQ(dialog->Options(), options) << "unchanged controls give the options back";

  Control<QCheckBox>(*dialog, "AlwaysOnTop")->click();
  Control<QCheckBox>(*dialog, "RankUp")->click();
  Control<QCheckBox>(*dialog, "bUseFreeCell")->click();
  Control<QCheckBox>(*dialog, "PlaySoundStartup2")->click();
  Control<QComboBox>(*dialog, "PlayTime")->setCurrentIndex(6);
  Control<QSlider>(*dialog, "PlaySpeed")->setValue(2500);
  QLineEdit* soundFile = Control<QLineEdit>(*dialog, "SoundFile");
  soundFile->clear();
  QTest::keyClicks(soundFile, "chime.wav");
  ProgramOptions expected = options;
  expected.AlwaysOnTop = 0;
  expected.RankUp = 1;
  expected.bUseFreeCell = 0;
  expected.PlaySoundStartup2 = 1;
  expected.PlayTime = 6;
  expected.PlaySpeed = 2500;
  expected.SoundFile = "chime.wav";
  EXPECT_EQ(dialog->Options(), expected);
}

// The dialog reads the slider ends from the file when it is built, so a dialog opened after the
// file changes shows the new range. With 300 to 3000, the tick and page steps become 150 and 600.
TEST_F(OptionsDlgTest, TheSliderTakesItsEndsFromTheFileEachTimeItOpens) {
  const auto defaults = Open(ProgramOptions{});
  const QSlider* slider = Control<QSlider>(*defaults, "PlaySpeed");
  EXPECT_EQ(slider->minimum(), 500);
  EXPECT_EQ(slider->maximum(), 5000);
  EXPECT_EQ(slider->tickInterval(), 250);
  EXPECT_EQ(slider->singleStep(), 250);
  EXPECT_EQ(slider->pageStep(), 1000);
  EXPECT_EQ(slider->value(), 1000);

  WriteText(config_.Path(), "[OPTIONS]\nPlaySpeedMin=300\nPlaySpeedMax=3000\n");
  ProgramOptions slow;
  slow.PlaySpeed = 8000;
  const auto reopened = Open(slow);
  slider = Control<QSlider>(*reopened, "PlaySpeed");
  EXPECT_EQ(slider->minimum(), 300);
  EXPECT_EQ(slider->maximum(), 3000);
  EXPECT_EQ(slider->tickInterval(), 150);
  EXPECT_EQ(slider->pageStep(), 600);
  // A stored speed of 8000 is clipped to 3000, and a stored 100 to 300. The clipped value is what
  // Options() returns.
  EXPECT_EQ(slider->value(), 3000) << "a stored speed beyond the range shows at the nearer end";
  EXPECT_EQ(reopened->Options().PlaySpeed, 3000) << "and is stored as that end";
  ProgramOptions fast;
  fast.PlaySpeed = 100;
  EXPECT_EQ(Open(fast)->Options().PlaySpeed, 300);
}

// The PlayTime list follows AlwaysPlayAgain, and the sound file, Play and Browse follow
// PlaySoundStartup2. A disabled control still reports its value.
TEST_F(OptionsDlgTest, DependentControlsFollowTheirCheckBoxes) {
  ProgramOptions options;
  options.AlwaysPlayAgain = 0;
  options.PlayTime = 4;
  options.PlaySoundStartup2 = 0;
  const auto dialog = Open(options);
  QComboBox* playTime = Control<QComboBox>(*dialog, "PlayTime");
  EXPECT_FALSE(playTime->isEnabled());
  EXPECT_EQ(dialog->Options().PlayTime, 4) << "a disabled list keeps and applies its value";
  for (const char* name : {"SoundFile", "Play", "Browse"}) {
    EXPECT_FALSE(Control<QWidget>(*dialog, name)->isEnabled()) << name;
  }
  Control<QCheckBox>(*dialog, "AlwaysPlayAgain")->click();
  Control<QCheckBox>(*dialog, "PlaySoundStartup2")->click();
  EXPECT_TRUE(playTime->isEnabled());
  for (const char* name : {"SoundFile", "Play", "Browse"}) {
    EXPECT_TRUE(Control<QWidget>(*dialog, name)->isEnabled()) << name;
  }
}

// Default puts every control back to the ProgramOptions defaults except nBrainLevel, which has no
// control. The enabling rules apply again: AlwaysPlayAgain 1 enables the list, and
// PlaySoundStartup2 0 disables the sound file.
TEST_F(OptionsDlgTest, DefaultRestoresTheDefaultsInTheControlsOnly) {
  WriteText(config_.Path(), "[OPTIONS]\nPlaySpeedMin=2000\n");
  ProgramOptions options;
  options.nBrainLevel = 2;
  options.bUseFreeCell = 0;
  options.AlwaysPlayAgain = 0;
  options.PlayTime = 5;
  options.RankUp = 1;
  options.PlaySoundStartup2 = 1;
  options.SoundFile = "";
  options.PlaySpeed = 4000;
  const auto dialog = Open(options);
  Control<QPushButton>(*dialog, "Default")->click();
  ProgramOptions expected;
  expected.nBrainLevel = 2;
  // The default PlaySpeed of 1000 is below this file's minimum of 2000, so it is clipped up.
  expected.PlaySpeed = 2000;  // the default 1000 comes back clipped to the slider's range
  EXPECT_EQ(dialog->Options(), expected);
  EXPECT_TRUE(Control<QComboBox>(*dialog, "PlayTime")->isEnabled());
  EXPECT_FALSE(Control<QLineEdit>(*dialog, "SoundFile")->isEnabled());
  EXPECT_EQ(ReadText(config_.Path()), "[OPTIONS]\nPlaySpeedMin=2000\n") << "nothing written";
}

TEST_F(OptionsDlgTest, APlayTimeOutsideTheListSelectsNothing) {
  ProgramOptions options;
  options.PlayTime = 9;
  const auto dialog = Open(options);
  // Index 9 matches no item, so nothing is selected, and the empty selection comes back as
  // PlayTime -1.
  EXPECT_EQ(Control<QComboBox>(*dialog, "PlayTime")->currentIndex(), -1);
  EXPECT_EQ(dialog->Options().PlayTime, -1);
}

TEST_F(OptionsDlgTest, BrowseStoresTheFullPathAndTypingKeepsARelativeOne) {
  ProgramOptions options;
  options.PlaySoundStartup2 = 1;
  const auto dialog = Open(options);
  chosen_ = "/sounds/bell.wav";
  Control<QPushButton>(*dialog, "Browse")->click();
  // The chooser starts from the program folder joined with the current file name, which here is
  // the default Quorrel.wav.
  EXPECT_EQ(browsedFrom_, QString::fromStdString((folder_ / "Quorrel.wav").string()));
  EXPECT_EQ(dialog->Options().SoundFile, "/sounds/bell.wav");
  // After a cancel, the previous choice stays. Typed text is stored as typed, so a relative name
  // stays relative.
  chosen_.reset();  // the user cancels
  Control<QPushButton>(*dialog, "Browse")->click();
  EXPECT_EQ(dialog->Options().SoundFile, "/sounds/bell.wav");
  QLineEdit* soundFile = Control<QLineEdit>(*dialog, "SoundFile");
  soundFile->clear();
  QTest::keyClicks(soundFile, "bell.wav");
  EXPECT_EQ(dialog->Options().SoundFile, "bell.wav");
}

// An empty name plays nothing and does not beep. A missing file beeps at once. A file that fails
// to decode beeps only after its asynchronous load fails, and it beeps again on each later try.
TEST_F(OptionsDlgTest, PlayBeepsForASoundThatCannotBePlayed) {
  ProgramOptions options;
  options.PlaySoundStartup2 = 1;
  const auto dialog = Open(options);
  QPushButton* play = Control<QPushButton>(*dialog, "Play");
  QLineEdit* soundFile = Control<QLineEdit>(*dialog, "SoundFile");

  soundFile->setText("");
  play->click();
  EXPECT_EQ(beeps_, 0) << "an empty sound file means no sound";

  soundFile->setText("missing.wav");
  play->click();
  EXPECT_EQ(beeps_, 1) << "a missing file beeps at once";

  WriteText(folder_ / "noise.wav", "RIFF this is not a sound");
  soundFile->setText("noise.wav");
  play->click();
  EXPECT_TRUE(QTest::qWaitFor([this] { return beeps_ == 2; }, kLoadTimeoutMs))
      << "a file that does not decode beeps once it has failed to load";
  play->click();
  EXPECT_TRUE(QTest::qWaitFor([this] { return beeps_ == 3; }, kLoadTimeoutMs))
      << "and again on the next try";
}

TEST(SoundPlayer, PlaysTheShippedStartUpSoundWithoutABeep) {
  int beeps = 0;
  SoundPlayer player(nullptr, [&beeps] { ++beeps; });
  // The same file is played twice, the second time while the first is already loaded, and neither
  // play may beep.
  player.Play(BROVIK_STARTUP_SOUND);
  QTest::qWait(500);
  player.Play(BROVIK_STARTUP_SOUND);  // again, while loaded
  QTest::qWait(200);
  EXPECT_EQ(beeps, 0);
}

// RunOptionsCommand shows the dialog modally and only returns once it is closed.
TEST_F(OptionsDlgTest, TheCommandSavesAllTwelveKeysOnOkAndNothingOnCancel) {
  const std::string before = "[OPTIONS]\nRankUp=1\nPlayTime=1\n";
  WriteText(config_.Path(), before);
  ProgramOptions options = LoadOptions(config_);
  OptionsDlgServices services;
  services.programFolder = folder_.Path().string();

  // Presses a button of the modal dialog once it shows.
  const auto pressWhenShown = [](QDialogButtonBox::StandardButton which, const char* box) {
    // The zero-delay timer fires inside the modal loop, so it finds the shown dialog, clicks the
    // named check box, then presses the button.
    QTimer::singleShot(0, [which, box] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      if (box) dialog->findChild<QCheckBox*>(box)->click();
      dialog->findChild<QDialogButtonBox*>()->button(which)->click();
    });
  };

  pressWhenShown(QDialogButtonBox::Cancel, "AlwaysHint");
  const ProgramOptions loaded = options;
  // Cancel leaves both the options and the file untouched, even after a check box changed.
  EXPECT_FALSE(RunOptionsCommand(options, config_, services, nullptr).accepted);
  EXPECT_EQ(options, loaded);
  EXPECT_EQ(ReadText(config_.Path()), before);

  pressWhenShown(QDialogButtonBox::Ok, "RankUp");
  const OptionsCommandResult result = RunOptionsCommand(options, config_, services, nullptr);
  EXPECT_TRUE(result.accepted);
  EXPECT_TRUE(result.saved.ok) << result.saved.error;
  // Clicking RankUp switched it from 1 to 0 for this run, but the file keeps RankUp=1 because that
  // key is never saved. PlayTime=1 is rewritten in place, and the other eleven keys are appended
  // in their fixed order.
  EXPECT_EQ(options.RankUp, 0) << "taken over for this run";
  EXPECT_EQ(ReadText(config_.Path()),
            "[OPTIONS]\nRankUp=1\nPlayTime=1\nnBrainLevel=1\nbUseBonusCol=1\nbUseFreeCell=1\n"
            "AlwaysOnTop=1\nAlwaysHint=1\nMinimizeToTray=1\nAlwaysPlayAgain=1\n"
            "NewGameIfStuck=1\nPlaySoundStartup2=0\nSoundFile=Quorrel.wav\nPlaySpeed=1000\n");
}

}  // namespace
}  // namespace brovik

// The application object lives exactly as long as the tests: Qt must not be torn down by static
// destructors.
int main(int argc, char** argv) {
  // The last argument 0 keeps any platform already chosen in the environment. QApplication removes
  // the Qt options it recognizes from argv before Google Test parses the rest.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

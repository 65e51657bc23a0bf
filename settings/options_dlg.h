#pragma once
// COptionsDlg: the "Program Options" dialog. It shows a copy of the program's options, lets the
// user change all of them except the brain level, and hands the changed copy back on OK. It
// writes nothing itself; RunOptionsCommand does the whole menu command (show, take over, save).
//
// Build one dialog per opening: it reads the play-speed slider's ends from the settings file
// when it is built.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "settings/atomic_file.h"
#include "settings/program_options.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;

namespace brovik {

class CConfig;
class SoundPlayer;

// What the dialog needs from the program around it.
struct OptionsDlgServices {
  // Relative sound files are looked for here (GetProgramFolder in the program).
  std::string programFolder;
  // Plays the Play button's sound; none means the button plays nothing.
  SoundPlayer* sound = nullptr;
  // Asks the user for a sound file, starting from the given one; nullopt when the user cancels.
  // None means the desktop's own file dialog, showing WAV files.
  std::function<std::optional<QString>(QWidget* parent, const QString& current)> chooseSoundFile;
};

class COptionsDlg : public QDialog {
 public:
  // The items of the play-time list; an item's index is the PlayTime value.
  static const QStringList& PlayTimeItems();

  COptionsDlg(const ProgramOptions& options, const CConfig& config, OptionsDlgServices services,
              QWidget* parent = nullptr);

  // The options as the controls hold them now (after OK: as the user confirmed them); the brain
  // level is the one the dialog was given. A play-time list without a selection gives -1.
  ProgramOptions Options() const;

  // The button commands, also reachable for tests.
  void RestoreDefaults();  // "Default": the defaults into the controls
  void PlaySound();        // "Play": plays the sound file the edit field names
  void BrowseForSound();   // "Browse": the chosen file's full path into the edit field

 private:
  void CreateControls();
  void ShowOptions(const ProgramOptions& options);
  void UpdatePlayTimeEnabled();
  void UpdateSoundEnabled();

  int brainLevel_;
  OptionsDlgServices services_;
  PlaySpeedSlider sliderLimits_;

  QCheckBox* alwaysOnTop_ = nullptr;
  QCheckBox* alwaysHint_ = nullptr;
  QCheckBox* minimizeToTray_ = nullptr;
  QCheckBox* alwaysPlayAgain_ = nullptr;
  QComboBox* playTime_ = nullptr;
  QCheckBox* newGameIfStuck_ = nullptr;
  QCheckBox* useBonusCol_ = nullptr;
  QCheckBox* useFreeCell_ = nullptr;
  QCheckBox* playSoundStartup_ = nullptr;
  QLineEdit* soundFile_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* browse_ = nullptr;
  QSlider* playSpeed_ = nullptr;
  QCheckBox* rankUp_ = nullptr;
};

// What the options command did.
struct OptionsCommandResult {
  bool accepted = false;  // the user pressed OK and the options were taken over
  WriteResult saved;      // saving them (only when accepted); on failure show SettingsNotSavedText
};

// The "Program options..." command: shows the dialog modally; on OK copies the twelve edited
// options into `options` and saves them. The caller then applies them (without the start-up
// sound). Cancel changes nothing.
OptionsCommandResult RunOptionsCommand(ProgramOptions& options, CConfig& config,
                                       OptionsDlgServices services, QWidget* parent);

}  // namespace brovik

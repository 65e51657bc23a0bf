/*
 * Builds the options dialog, fills its controls from a ProgramOptions value and reads them back
 * into one. The order of construction matters: the play-speed slider limits are read from the
 * config in the initializer list, CreateControls then builds every widget, and only after that can
 * ShowOptions set them. The dialog saves nothing itself. RunOptionsCommand runs it modally and, on
 * OK, copies the controls into the caller's options and saves them through SaveOptions. Choosing a
 * file and playing a sound go through the injected services, so a test can replace the desktop
 * file dialog and the sound player.
 */
#include "settings/options_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "settings/config.h"
#include "settings/paths.h"
#include "settings/sound_player.h"

namespace brovik {
namespace {

// The icons of the Play and Browse buttons, drawn at this size.
constexpr int kIconPixels = 16;
const QColor kPlayTriangleColour(0xD0, 0x20, 0x20);
const QColor kFolderColour(0xE8, 0xB8, 0x40);
const QColor kFolderOutline(0x80, 0x60, 0x10);

// The triangle points right inside the 16-pixel square: it leaves 4 pixels on the left, 2 on the
// right, and 2 above and below.
QIcon PlayIcon() {
  QPixmap pixmap(kIconPixels, kIconPixels);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath triangle;
  triangle.moveTo(4, 2);
  triangle.lineTo(14, 8);
  triangle.lineTo(4, 14);
  triangle.closeSubpath();
  painter.fillPath(triangle, kPlayTriangleColour);
  return QIcon(pixmap);
}

QIcon OpenFolderIcon() {
  QPixmap pixmap(kIconPixels, kIconPixels);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(kFolderOutline);
  // darker(115) divides the colour's brightness by 1.15, so the back of the folder reads deeper
  // than the front.
  painter.setBrush(kFolderColour.darker(115));
  // Coordinates sit on half pixels so the one-pixel outline falls on pixel centres instead of
  // blurring across two rows.
  painter.drawRect(QRectF(1.5, 4.5, 12, 9));  // the back of the folder with its tab
  painter.drawRect(QRectF(1.5, 2.5, 5, 2));
  painter.setBrush(kFolderColour);
  QPainterPath front;  // the open front, tilted forward
  front.moveTo(1.5, 13.5);
  front.lineTo(4.5, 7.5);
  front.lineTo(15.5, 7.5);
  front.lineTo(12.5, 13.5);
  front.closeSubpath();
  painter.drawPath(front);
  return QIcon(pixmap);
}

// The file filter of the Browse dialog.
const char* const kSoundFileFilter = "WAV sounds (*.wav);;All files (*)";

// The desktop dialog returns an empty string when the user cancels. That becomes nullopt, so the
// caller keeps its current text.
std::optional<QString> ChooseWithDesktopDialog(QWidget* parent, const QString& current) {
  const QString chosen =
      QFileDialog::getOpenFileName(parent, "Choose a sound", current, kSoundFileFilter);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

// The length is passed, so the view needs no terminating NUL.
QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Controls are named after their keys, so that tests and screenshots can find them.
QCheckBox* NamedCheckBox(const char* text, std::string_view key) {
  auto* box = new QCheckBox(text);
  box->setObjectName(ToQString(key));
  return box;
}

// A checked box stores 1 and an unchecked one 0, whatever nonzero value the options held before.
int Flag(const QCheckBox* box) {
  return box->isChecked() ? 1 : 0;
}

}  // namespace

// The index into this list is the stored PlayTime value, so reordering or inserting items changes
// what saved settings mean.
const QStringList& COptionsDlg::PlayTimeItems() {
  static const QStringList kItems = {"never stop", "1 hour",   "2 hours", "4 hours",
                                     "8 hours",    "16 hours", "24 hours"};
  return kItems;
}

COptionsDlg::COptionsDlg(const ProgramOptions& options, const CConfig& config,
                         OptionsDlgServices services, QWidget* parent)
    : QDialog(parent),
      brainLevel_(options.nBrainLevel),
      services_(std::move(services)),
      sliderLimits_(ReadPlaySpeedSlider(config)) {
  // Without an injected chooser the desktop file dialog is used. The sound player has no default
  // and may stay null.
  if (!services_.chooseSoundFile) services_.chooseSoundFile = &ChooseWithDesktopDialog;
  CreateControls();
  ShowOptions(options);
}

void COptionsDlg::CreateControls() {
  namespace keys = option_keys;
  setWindowTitle("Program Options");

  // Widgets made here have no parent until the layouts installed on the dialog adopt them. After
  // that, Qt deletes them together with the dialog.
  alwaysOnTop_ = NamedCheckBox("Always on top", keys::kAlwaysOnTop);
  alwaysHint_ = NamedCheckBox("Always hint", keys::kAlwaysHint);
  minimizeToTray_ = NamedCheckBox("Minimize to tray", keys::kMinimizeToTray);
  auto* game = new QGroupBox("Game");
  auto* gameLayout = new QVBoxLayout(game);
  gameLayout->addWidget(alwaysOnTop_);
  gameLayout->addWidget(alwaysHint_);
  gameLayout->addWidget(minimizeToTray_);

  alwaysPlayAgain_ = NamedCheckBox("Always play again", keys::kAlwaysPlayAgain);
  playTime_ = new QComboBox;
  playTime_->setObjectName(ToQString(keys::kPlayTime));
  playTime_->addItems(PlayTimeItems());
  newGameIfStuck_ = NamedCheckBox("New game if stuck", keys::kNewGameIfStuck);
  auto* autoPlay = new QGroupBox("Auto Play");
  auto* autoPlayLayout = new QVBoxLayout(autoPlay);
  autoPlayLayout->addWidget(alwaysPlayAgain_);
  auto* playTimeRow = new QHBoxLayout;
  auto* playTimeLabel = new QLabel("Play Time:");
  playTimeLabel->setBuddy(playTime_);
  playTimeRow->addWidget(playTimeLabel);
  playTimeRow->addWidget(playTime_, 1);
  autoPlayLayout->addLayout(playTimeRow);
  autoPlayLayout->addWidget(newGameIfStuck_);

  useBonusCol_ = NamedCheckBox("Use Free Column", keys::kUseBonusCol);
  useFreeCell_ = NamedCheckBox("Use Free Cell", keys::kUseFreeCell);
  auto* bonus = new QGroupBox("Bonus");
  auto* bonusLayout = new QVBoxLayout(bonus);
  bonusLayout->addWidget(useBonusCol_);
  bonusLayout->addWidget(useFreeCell_);
  bonusLayout->addStretch();

  playSoundStartup_ = NamedCheckBox("Play sound on startup", keys::kPlaySoundStartup);
  soundFile_ = new QLineEdit;
  soundFile_->setObjectName(ToQString(keys::kSoundFile));
  play_ = new QPushButton(PlayIcon(), QString());
  play_->setObjectName("Play");
  play_->setToolTip("Play the sound");
  browse_ = new QPushButton(OpenFolderIcon(), QString());
  browse_->setObjectName("Browse");
  browse_->setToolTip("Choose a sound file");
  // With autoDefault off, these buttons never become the default button when they take focus, so
  // Enter keeps pressing OK.
  for (QPushButton* button : {play_, browse_}) button->setAutoDefault(false);
  auto* sound = new QGroupBox("Sound");
  auto* soundLayout = new QVBoxLayout(sound);
  soundLayout->addWidget(playSoundStartup_);
  auto* soundRow = new QHBoxLayout;
  soundRow->addWidget(soundFile_, 1);
  soundRow->addWidget(play_);
  soundRow->addWidget(browse_);
  soundLayout->addLayout(soundRow);

  // "fast" at the low end: the value is the period of one cycle.
  playSpeed_ = new QSlider(Qt::Horizontal);
  playSpeed_->setObjectName(ToQString(keys::kPlaySpeed));
  playSpeed_->setTickPosition(QSlider::TicksBelow);
  // The range and the steps come from sliderLimits_, which the constructor read from the config
  // before calling here.
  playSpeed_->setRange(sliderLimits_.min, sliderLimits_.max);
  playSpeed_->setTickInterval(sliderLimits_.TickInterval());
  playSpeed_->setSingleStep(sliderLimits_.LineStep());
  playSpeed_->setPageStep(sliderLimits_.PageStep());
  auto* speed = new QGroupBox("Play Speed");
  auto* speedLayout = new QHBoxLayout(speed);
  speedLayout->addWidget(new QLabel("fast"));
  speedLayout->addWidget(playSpeed_, 1);
  speedLayout->addWidget(new QLabel("slow"));

  rankUp_ = NamedCheckBox("Fast rank up  - ( scratch cards then new game )", keys::kRankUp);
  auto* gamePlay = new QGroupBox("Game play options");
  auto* gamePlayLayout = new QVBoxLayout(gamePlay);
  gamePlayLayout->addWidget(rankUp_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton* restore = buttons->addButton("Default", QDialogButtonBox::ResetRole);
  restore->setObjectName("Default");
  restore->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(restore, &QPushButton::clicked, this, &COptionsDlg::RestoreDefaults);
  connect(play_, &QPushButton::clicked, this, &COptionsDlg::PlaySound);
  connect(browse_, &QPushButton::clicked, this, &COptionsDlg::BrowseForSound);
  // These connections keep the dependent controls enabled in step with their checkboxes as the
  // user clicks.
  connect(alwaysPlayAgain_, &QCheckBox::toggled, this, &COptionsDlg::UpdatePlayTimeEnabled);
  connect(playSoundStartup_, &QCheckBox::toggled, this, &COptionsDlg::UpdateSoundEnabled);

  auto* top = new QHBoxLayout;
  top->addWidget(game);
  top->addWidget(bonus);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(autoPlay);
  layout->addWidget(sound);
  layout->addWidget(speed);
  layout->addWidget(gamePlay);
  layout->addWidget(buttons);
}

void COptionsDlg::ShowOptions(const ProgramOptions& o) {
  alwaysOnTop_->setChecked(o.AlwaysOnTop != 0);
  alwaysHint_->setChecked(o.AlwaysHint != 0);
  minimizeToTray_->setChecked(o.MinimizeToTray != 0);
  alwaysPlayAgain_->setChecked(o.AlwaysPlayAgain != 0);
  // An index outside the list selects nothing.
  playTime_->setCurrentIndex(o.PlayTime >= 0 && o.PlayTime < playTime_->count() ? o.PlayTime : -1);
  newGameIfStuck_->setChecked(o.NewGameIfStuck != 0);
  useBonusCol_->setChecked(o.bUseBonusCol != 0);
  useFreeCell_->setChecked(o.bUseFreeCell != 0);
  playSoundStartup_->setChecked(o.PlaySoundStartup2 != 0);
  soundFile_->setText(QString::fromStdString(o.SoundFile));
  // The slider holds a position outside its range at the nearer end.
  playSpeed_->setValue(o.PlaySpeed);
  rankUp_->setChecked(o.RankUp != 0);
  // toggled fires only when a box changes state, so these calls set the enabled states directly
  // for options that leave a box as it was.
  UpdatePlayTimeEnabled();
  UpdateSoundEnabled();
}

ProgramOptions COptionsDlg::Options() const {
  ProgramOptions o;
  o.nBrainLevel = brainLevel_;
  o.bUseFreeCell = Flag(useFreeCell_);
  o.bUseBonusCol = Flag(useBonusCol_);
  o.AlwaysOnTop = Flag(alwaysOnTop_);
  o.RankUp = Flag(rankUp_);
  o.AlwaysHint = Flag(alwaysHint_);
  o.MinimizeToTray = Flag(minimizeToTray_);
  o.AlwaysPlayAgain = Flag(alwaysPlayAgain_);
  // The index is -1 when nothing is selected.
  o.PlayTime = playTime_->currentIndex();
  o.NewGameIfStuck = Flag(newGameIfStuck_);
  o.PlaySoundStartup2 = Flag(playSoundStartup_);
  o.SoundFile = soundFile_->text().toStdString();
  o.PlaySpeed = playSpeed_->value();
  return o;
}

// Only the controls change, and nothing is saved until the dialog is accepted. The brain level has
// no control, so it keeps its value.
void COptionsDlg::RestoreDefaults() {
  ProgramOptions defaults;
  defaults.nBrainLevel = brainLevel_;
  ShowOptions(defaults);
}

void COptionsDlg::PlaySound() {
  const std::optional<std::string> path =
      SoundFilePath(soundFile_->text().toStdString(), services_.programFolder);
  // Nothing plays when SoundFilePath gives no path or when no sound service was supplied.
  if (path && services_.sound) services_.sound->Play(*path);
}

void COptionsDlg::BrowseForSound() {
  const std::optional<std::string> current =
      SoundFilePath(soundFile_->text().toStdString(), services_.programFolder);
  // The chooser opens at the current sound when its path resolves, and otherwise at the program
  // folder.
  const QString start =
      current ? QString::fromStdString(*current) : QString::fromStdString(services_.programFolder);
  const std::optional<QString> chosen = services_.chooseSoundFile(this, start);
  // The choice is stored as an absolute path; a cancelled chooser leaves the text as it was.
  if (chosen) soundFile_->setText(QFileInfo(*chosen).absoluteFilePath());
}

void COptionsDlg::UpdatePlayTimeEnabled() {
  // A disabled list keeps its value, and the value still applies.
  playTime_->setEnabled(alwaysPlayAgain_->isChecked());
}

// The file name and both buttons follow the startup checkbox. A disabled field keeps its text, and
// Options() still reads it.
void COptionsDlg::UpdateSoundEnabled() {
  const bool on = playSoundStartup_->isChecked();
  soundFile_->setEnabled(on);
  play_->setEnabled(on);
  browse_->setEnabled(on);
}

OptionsCommandResult RunOptionsCommand(ProgramOptions& options, CConfig& config,
                                       OptionsDlgServices services, QWidget* parent) {
  COptionsDlg dialog(options, config, std::move(services), parent);
  // On Cancel the caller's options stay as they were and a default result is returned.
  if (dialog.exec() != QDialog::Accepted) return {};
  // The caller's options are replaced by what the controls show, with the brain level carried
  // through from construction.
  options = dialog.Options();
  // Saving happens only after the options are updated, so a failed save still leaves them changed
  // in memory.
  return {true, SaveOptions(config, options)};
}

}  // namespace brovik

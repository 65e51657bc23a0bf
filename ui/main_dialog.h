#pragma once
// The assistant's window: the skinned dialog with its menus (Options, Rooms, Help), the board
// view, the two status lines, the games played and won, and the four buttons Show Hint, Play
// Hint, Start/Stop and Collapse/Expand. It drives the engine: hints and single moves on this
// thread, automatic play on the engine's worker, watched by five timers:
//
//   1000  progress check, every 200 ms while automatic play runs: repaint after each finished
//         cycle, stop when a game has ended (unless "Always play again") or the game's window
//         is gone, hidden or minimised
//   2000  elapsed time on status line 1 and the play-time limit, every second while it runs
//   3000  settle after Play Hint: read the game again (retried every 300 ms, ten times at most
//         while the game area is not located), then show the next hint
//   4001  end of a hint display, the hint's extra pause plus 2 s after it was shown
//   4002  idle monitor, every 1.5 s: while automatic play is off, one hint turn that keeps the
//         board view current and, with "Always hint", the hint shown
//
// Turns on this thread. A turn here (Show Hint, Play Hint, the settle timer, the idle monitor)
// keeps the interface's messages flowing while it waits, so that the window paints and answers
// during a move of 1.7 s; those messages may ask for another turn. One guard orders them:
//   - at most one turn runs on this thread, and none while automatic play runs (the worker's
//     turns and this thread's never overlap);
//   - the idle monitor skips a look that finds the guard taken, the hint buttons do nothing,
//     and the settle timer tries again 300 ms later without counting a retry;
//   - commands that cannot wait inside a turn (Start, the options and about dialogs, a bug
//     report) are kept and run as soon as the outermost handler has returned;
//   - closing the window asks the turn to stop and closes once it has;
//   - Start also kills a pending settle timer, so no hint turn follows once the worker runs.
//
// The board view paints a copy of the board taken under the board's lock (Engine::Snapshot);
// the status line shows a copy of the status text.

#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/help_commands.h"
#include "desktop/rooms.h"
#include "desktop/system_tray.h"
#include "desktop/web_address.h"
#include "platform/windows.h"
#include "settings/config.h"
#include "settings/program_options.h"
#include "ui/dialog_clock.h"
#include "ui/main_dialog_rules.h"
#include "ui/skin_dialog.h"

class QAction;
class QMenu;

namespace brovik {
class Engine;
class SoundPlayer;
struct Platform;
}  // namespace brovik

namespace brovik::ui {

// The caption of the assistant's window.
inline constexpr const char* kMainDialogCaption = "Brovik 4.3 - Pogo Version";

// Periods and delays of the timers, in milliseconds.
inline constexpr int kProgressCheckMs = 200;
inline constexpr int kClockTickMs = 1000;
inline constexpr int kSettleAfterPlayMs = 150;  // added to the turn's extra pause
inline constexpr int kSettleRetryMs = 300;
inline constexpr int kMaxSettleRetries = 10;
inline constexpr int kHintDisplayMs = 2000;  // added to the turn's extra pause
inline constexpr int kIdleMonitorMs = 1500;
// How far Start moves the mouse pointer up, off the button, once automatic play runs.
inline constexpr int kPointerLiftAfterStart = 25;

// What the dialog needs from the program around it. Every member has a default for the real
// program; tests replace what they must control.
struct MainDialogSetup {
  // The timers and the wall clock; Qt's timers and the system clock when none is given.
  std::unique_ptr<DialogClock> clock;
  // The settings file; the program's (CConfig's choice) when empty.
  std::filesystem::path settingsFile;
  // Where the program's own files are (the start-up sound, the user guide).
  std::string programFolder;
  // Where web pages and folders are handed; the desktop's default handlers when none.
  UrlOpener opener;
  // Whether a notification area exists; Qt's answer when none.
  CSystemTray::AvailabilityQuery trayAvailable;
  // Plays a sound file without waiting; a SoundPlayer (the desktop's beep when the file cannot
  // be played) when none.
  std::function<void(const std::string&)> playSound;
  // The platform's handle of the dialog's own window, from the window system's id of it, so
  // that the dialog is never taken for the game; none when the dialog is not on the engine's
  // desktop (tests).
  std::function<WindowId(unsigned long long nativeId)> ownWindow;
  // Where bug reports are written.
  std::filesystem::path bugReportsFolder = DefaultBugReportsFolder();
};

class MainDialog : public SkinDialog {
 public:
  // The engine (and its platform) must outlive the dialog.
  MainDialog(Engine& engine, MainDialogSetup setup, QWidget* parent = nullptr);
  ~MainDialog() override;

  // --- Commands (the buttons and menus run these) ---

  void OnStart();  // Stop while automatic play runs, else Start
  void StartAutoPlay();
  void StopAutoPlay();
  void OnShowHint();
  void OnPlayHint();
  void OnCollapse();
  void OnProgramOptions();
  void OnAbout();
  void OnRestore();
  void OnWebsite();
  void OnInstructions();
  void OnBugReport();
  void OnRequestFeature();

  // --- State ---

  bool IsRunning() const { return running_; }
  // A turn (or a reading of the game) runs on this thread now.
  bool IsTurnBusy() const { return turnBusy_; }
  const ProgramOptions& Options() const { return options_; }
  CSystemTray& Tray() { return tray_; }
  DialogClock& Clock() { return *clock_; }
  QMenu& RoomsPopup() { return *roomsMenu_; }
  // The folder the last bug report was written to; empty before the first.
  const std::filesystem::path& LastBugReport() const { return help_.LastReportFolder(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  // Construction, in order.
  void CreateMenus();
  void ConnectButtons();
  void FitToScreenDensity();
  void AttachBoard();
  void RestoreCollapsedState();
  void CreateTray();
  void LookForGame();
  void StartIdleMonitor();

  // Timers.
  void OnTimer(DialogTimer timer);
  void ProgressCheck();
  void ClockTick();
  void Settle();
  void EndHintDisplay();
  void IdleMonitor();

  void ApplyOptions(bool playSound);
  void RefreshBoard();
  void ShowStatus();
  void ShowStatus(const std::string& text);
  void SetButtonsForRun(bool running);
  void RegisterOwnWindow();
  CConfig Config() const;
  SoundPlayer& Sound();

  // Runs `handler` as one handler of the interface; actions kept while a turn ran are run when
  // the outermost handler has returned.
  void Handle(const std::function<void()>& handler);
  // Runs `action` now, or, while a turn runs on this thread, once it is over.
  void WhenNoTurn(std::function<void()> action);
  // Runs `work` (a turn or a reading of the game) under the guard, with the interface's
  // messages flowing while it waits. False, doing nothing, while the guard is taken or
  // automatic play runs.
  bool GuardedTurn(const std::function<void()>& work);
  // One turn of the engine on this thread under the guard; nullopt when the guard refused it.
  std::optional<bool> InterfaceTurn();
  void RunKeptActions();

  Engine& engine_;
  Platform& platform_;
  std::unique_ptr<DialogClock> clock_;
  std::filesystem::path settingsFile_;
  std::string programFolder_;
  std::function<void(const std::string&)> playSound_;
  std::function<WindowId(unsigned long long)> ownWindow_;
  SoundPlayer* soundPlayer_ = nullptr;  // a Qt child, when the dialog plays sounds itself
  CSystemTray tray_;
  class RoomsMenu rooms_;
  HelpCommands help_;
  RecentStatusTexts recentStatus_;
  ProgramOptions options_;

  QMenu* roomsMenu_ = nullptr;

  bool running_ = false;
  RestartGuard restartGuard_;
  std::optional<WallSeconds> startTime_;
  int settleRetries_ = 0;

  bool turnBusy_ = false;
  int handlerDepth_ = 0;
  std::vector<std::function<void()>> keptActions_;
  bool closeWhenTurnEnds_ = false;
};

}  // namespace brovik::ui

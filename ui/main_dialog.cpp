/*
 * Implements the assistant's window and its guard of turns. The constructor builds menus, buttons,
 * screen size, board link, collapsed state and tray, in that order, and then starts the idle
 * timer. Each menu action, button click, tray command and timer tick enters through Handle, which
 * counts how deeply handlers are nested so that actions kept by WhenNoTurn run only once the
 * outermost handler has returned. GuardedTurn sets turnBusy_ and lets Qt process events while the
 * engine waits, so a handler may be entered again in the middle of a turn; such handlers either
 * return early on turnBusy_ or running_, or keep themselves for later. Automatic play sets
 * running_ and the board's autoPlay fields and starts the engine's worker, while the progress and
 * clock timers poll the board and the wall clock to repaint and to stop.
 */
#include "ui/main_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>
#include <mutex>

#include "model/hint_markers.h"
#include "model/notation.h"
#include "play/engine.h"
#include "settings/options_dlg.h"
#include "settings/paths.h"
#include "settings/sound_player.h"
#include "ui/about_dialog.h"
#include "ui/art_library.h"
#include "ui/board_picture.h"
#include "ui/skin_layout.h"

namespace brovik::ui {
namespace {

// Shows the wait cursor while it lives.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each push here is matched by exactly one restore in
  // the destructor; copying is deleted so that no copy can restore a second time.
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

QString FromUtf8(const std::string& text) {
  // The length is passed explicitly, so the whole std::string is converted, including any embedded
  // null characters, without a scan for a terminator.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The game window as a bug report names it: its title and handle.
std::string DescribeWindow(const Windows& windows, WindowId window) {
  // An empty WindowId gives an empty description rather than a title and number of no window.
  if (!window) return {};
  // For example, a window titled Game with the value 4660 reads "Game" (4660), with the title in
  // double quotes.
  return "\"" + windows.Title(window) + "\" (" + std::to_string(window.value) + ")";
}

}  // namespace

MainDialog::MainDialog(Engine& engine, MainDialogSetup setup, QWidget* parent)
    : SkinDialog(parent),
      engine_(engine),
      platform_(engine.GetPlatform()),
      clock_(setup.clock ? std::move(setup.clock) : std::make_unique<QtDialogClock>()),
      settingsFile_(setup.settingsFile.empty() ? CConfig().Path() : setup.settingsFile),
      programFolder_(setup.programFolder.empty() ? GetProgramFolder() : setup.programFolder),
      playSound_(std::move(setup.playSound)),
      ownWindow_(std::move(setup.ownWindow)),
      tray_(this, std::move(setup.trayAvailable)),
      rooms_(setup.opener ? setup.opener : DesktopUrlOpener(),
             [this](const std::string& text) { ShowStatus(text); }),
      help_(setup.opener ? setup.opener : DesktopUrlOpener(), programFolder_,
            setup.bugReportsFolder),
      options_(LoadOptions(Config())) {
  setWindowTitle(QString::fromUtf8(kMainDialogCaption));
  // Timer ticks go through Handle like clicks do, so a kept action also runs after a timer's turn
  // ends.
  clock_->SetTickHandler([this](DialogTimer timer) { Handle([&] { OnTimer(timer); }); });
  CreateMenus();
  ConnectButtons();
  FitToScreenDensity();
  AttachBoard();
  RestoreCollapsedState();
  CreateTray();
  // Runs after CreateTray because it ends by applying the minimise-to-tray choice to the tray;
  // true plays the start-up sound, which happens only at launch.
  ApplyOptions(true);
  LookForGame();
  StartIdleMonitor();
}

MainDialog::~MainDialog() {
  // The timers are killed and the tick handler is cleared before anything else, so that no tick
  // can reach OnTimer while the dialog is being destroyed; StopAutoPlay then stops the worker, and
  // it does nothing when play is not running.
  for (const DialogTimer timer : kDialogTimers) clock_->Kill(timer);
  clock_->SetTickHandler({});
  StopAutoPlay();
}

// --- Construction ---

void MainDialog::CreateMenus() {
  // The bar is a Qt child of the dialog, which deletes it.
  auto* bar = new QMenuBar(this);
  QMenu* options = bar->addMenu(QStringLiteral("&Options"));
  options->addAction(QStringLiteral("&Program options..."), this,
                     [this] { Handle([this] { OnProgramOptions(); }); });
  options->addAction(QStringLiteral("Request a feature"), this,
                     [this] { Handle([this] { OnRequestFeature(); }); });
  roomsMenu_ = bar->addMenu(QStringLiteral("&Rooms"));
  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->addAction(QStringLiteral("&About..."), this, [this] { Handle([this] { OnAbout(); }); });
  help->addAction(QStringLiteral("&Website"), this, [this] { Handle([this] { OnWebsite(); }); });
  help->addAction(QStringLiteral("&Instructions"), this,
                  [this] { Handle([this] { OnInstructions(); }); });
  help->addAction(QStringLiteral("&Submit a bug report"), this,
                  [this] { Handle([this] { OnBugReport(); }); });
  SetMenuBar(bar);
  // Fills roomsMenu_, so it must come after that pointer is set above.
  rooms_.Build(roomsMenu_, Config());
}

void MainDialog::ConnectButtons() {
  // The pointer to a member lets all four buttons share one wrapper, so each click runs inside
  // Handle.
  const auto connectButton = [this](BitmapButton& button, void (MainDialog::*command)()) {
    connect(&button, &QAbstractButton::clicked, this,
            [this, command] { Handle([this, command] { (this->*command)(); }); });
  };
  connectButton(ShowHintButton(), &MainDialog::OnShowHint);
  connectButton(PlayHintButton(), &MainDialog::OnPlayHint);
  connectButton(StartButton(), &MainDialog::OnStart);
  connectButton(CollapseButton(), &MainDialog::OnCollapse);
}

void MainDialog::FitToScreenDensity() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The two logical values are added and then truncated; for example, 144 plus 144 gives 288,
  // which takes the middle size, while 96 plus 96 gives 192, which leaves the dialog at its
  // natural size.
  const int dpiSum =
      static_cast<int>(screen->logicalDotsPerInchX() + screen->logicalDotsPerInchY());
  if (const std::optional<QSize> size = HighDensityDialogSize(dpiSum)) SetDialogSize(*size);
}

void MainDialog::AttachBoard() {
  Board& board = engine_.GetBoard();
  // The board is shared with the engine, so viewHeight is written under its captureLock.
  const std::lock_guard lock(board.captureLock);
  board.viewHeight = kBoardViewRect.height();
}

void MainDialog::RestoreCollapsedState() {
  // OnCollapse toggles, and it also writes the state back to the settings; calling it only when
  // the saved state is collapsed flips the window exactly once.
  if (!ReadExpanded(Config())) OnCollapse();
}

void MainDialog::CreateTray() {
  // The tray's quit command goes through close(), so it takes the same closeEvent path as the
  // window itself: waiting for a turn, stopping automatic play, and quitting.
  tray_.SetCommands([this] { Handle([this] { OnRestore(); }); }, [this] { close(); });
  tray_.CreateTrayIcon(LoadIcon(IconId::kApplication), QString::fromUtf8(kTrayToolTip));
  tray_.HideTrayIcon();
}

void MainDialog::LookForGame() {
  engine_.Reader().FindGameWindow(engine_.GetBoard());
  ShowStatus();
}

void MainDialog::StartIdleMonitor() {
  clock_->Start(DialogTimer::kIdle, kIdleMonitorMs);
}

CConfig MainDialog::Config() const {
  return CConfig(settingsFile_);
}

SoundPlayer& MainDialog::Sound() {
  // The player is created on first use and parented to the dialog, so Qt deletes it.
  if (soundPlayer_ == nullptr) soundPlayer_ = new SoundPlayer(this);
  return *soundPlayer_;
}

// --- The guard of turns on this thread ---

void MainDialog::Handle(const std::function<void()>& handler) {
  // Example: a click handled by processEvents inside a turn raises the depth from 1 to 2, and its
  // WhenNoTurn keeps the action. Back at depth 1 nothing runs; only when the outer handler returns
  // to 0 are the kept actions run.
  ++handlerDepth_;
  handler();
  --handlerDepth_;
  if (handlerDepth_ == 0) RunKeptActions();
}

void MainDialog::WhenNoTurn(std::function<void()> action) {
  if (turnBusy_) {
    keptActions_.push_back(std::move(action));
    return;
  }
  action();
}

void MainDialog::RunKeptActions() {
  // The list is swapped out before it runs, so actions kept while it runs go into a fresh vector
  // and are taken by the next pass of the loop. The loop stops if an action leaves a turn busy.
  while (!turnBusy_ && !keptActions_.empty()) {
    std::vector<std::function<void()>> actions;
    actions.swap(keptActions_);
    for (const std::function<void()>& action : actions) action();
  }
  // This is the close put off by closeEvent. The stop request is cleared first so that it does not
  // carry over, and close() now finds turnBusy_ false and goes through.
  if (closeWhenTurnEnds_ && !turnBusy_) {
    closeWhenTurnEnds_ = false;
    engine_.GetBoard().stopRequest.Clear();
    close();
  }
}

bool MainDialog::GuardedTurn(const std::function<void()>& work) {
  // Refused while automatic play runs, because then the worker owns the turns and the mouse.
  if (turnBusy_ || running_) return false;
  turnBusy_ = true;
  // While the turn waits (a drag, the settling of a move), the window keeps painting and
  // answering; what it is asked meanwhile meets the guard.
  engine_.Mouse().SetMessagePump([] { QCoreApplication::processEvents(); });
  work();
  // The pump is removed at once, so the mouse's later waits outside this thread's turn do not
  // process this thread's events.
  engine_.Mouse().SetMessagePump({});
  turnBusy_ = false;
  return true;
}

std::optional<bool> MainDialog::InterfaceTurn() {
  bool result = false;
  // nullopt tells a refused turn apart from a turn that ran and returned false.
  if (!GuardedTurn([&] { result = engine_.Turns().Turn(true); })) return std::nullopt;
  return result;
}

// --- Automatic play ---

void MainDialog::OnStart() {
  if (running_) {
    StopAutoPlay();
  } else {
    StartAutoPlay();
  }
}

void MainDialog::StartAutoPlay() {
  if (running_) return;
  // Example: after a stop at tick 10000, a start at 11500 is ignored because only 1500 have
  // passed, and a start at 12000 is allowed.
  if (!restartGuard_.AllowsStart(platform_.clock.TickCount())) return;
  if (turnBusy_) {
    // The worker must not run beside this thread's turn: start once the turn is over.
    WhenNoTurn([this] { StartAutoPlay(); });
    return;
  }
  running_ = true;
  // Held until the function returns, so the wait cursor also covers the worker's start-up.
  const WaitCursor wait;
  ShowHintButton().setEnabled(false);
  PlayHintButton().setEnabled(false);
  startTime_ = clock_->Now();
  Board& board = engine_.GetBoard();
  board.autoPlay = 1;
  // Truncated to whole units; for example, a PlaySpeed of 500 with a speedFactor of 1.5 gives 750.
  board.turnPeriod =
      static_cast<std::uint32_t>(static_cast<double>(options_.PlaySpeed) * board.speedFactor);
  // A settle timer left by a quick Play Hint would run a hint turn beside the worker.
  clock_->Kill(DialogTimer::kSettle);
  clock_->Start(DialogTimer::kProgress, kProgressCheckMs);
  clock_->Start(DialogTimer::kClock, kClockTickMs);
  // Both run once right away, so the elapsed line shows at once and a limit that is already over
  // stops play before the worker starts.
  ClockTick();
  ProgressCheck();
  if (!running_) return;  // a play time already over
  // The pointer leaves the button before the worker runs: once it runs, the mouse is its own.
  const Point pointer = platform_.input.CursorPosition();
  engine_.Mouse().MoveMouseTo(pointer.x, pointer.y - kPointerLiftAfterStart);
  // Start stays disabled while the worker starts, so a click queued in the meantime cannot reach
  // OnStart; it is enabled again showing Stop.
  StartButton().setEnabled(false);
  engine_.Worker().StartWorker();
  SetButtonsForRun(true);
  StartButton().setEnabled(true);
}

void MainDialog::StopAutoPlay() {
  if (!running_) return;
  // running_ is cleared first, so a second call coming from another timer in the same pass returns
  // at once.
  running_ = false;
  restartGuard_.Stopped(platform_.clock.TickCount());
  const WaitCursor wait;
  // The timers are killed before the worker stops, so no progress check or clock tick runs against
  // a half-stopped worker.
  clock_->Kill(DialogTimer::kProgress);
  clock_->Kill(DialogTimer::kClock);
  clock_->Kill(DialogTimer::kSettle);
  engine_.GetBoard().autoPlay = 0;
  StartButton().setEnabled(false);
  engine_.Worker().StopWorker();
  StartButton().setEnabled(true);
  SetButtonsForRun(false);
  SetStatusText(1, QString(), true);
  ShowHintButton().setEnabled(true);
  PlayHintButton().setEnabled(true);
  RegisterOwnWindow();
}

void MainDialog::SetButtonsForRun(bool running) {
  StartButton().setText(running ? QStringLiteral("Stop") : QStringLiteral("Start"));
  StartButton().LoadBitmaps(running ? kStopPictures : kAutoPlayPictures);
}

// --- Timers ---

void MainDialog::OnTimer(DialogTimer timer) {
  // Dispatches on the timer's id; every value of DialogTimer has its own case.
  switch (timer) {
    case DialogTimer::kProgress:
      ProgressCheck();
      break;
    case DialogTimer::kClock:
      ClockTick();
      break;
    case DialogTimer::kSettle:
      Settle();
      break;
    case DialogTimer::kHintEnd:
      EndHintDisplay();
      break;
    case DialogTimer::kIdle:
      IdleMonitor();
      break;
  }
}

void MainDialog::ProgressCheck() {
  Board& board = engine_.GetBoard();
  // exchange reads and resets the counter in one step, so an update made between a read and a
  // reset is not lost; three finished cycles give one repaint.
  if (board.updateCount.exchange(0) > 0) {
    RefreshBoard();
    if (board.gameOver && board.alwaysPlayAgain == 0) {
      StopAutoPlay();
      // gameOver is cleared after stopping, so the next check or a new Start does not stop again
      // on the same ended game.
      board.gameOver = false;
    }
    const WindowId game = board.lastGameWindow;
    const Windows& windows = platform_.windows;
    if (!windows.IsWindow(game) || !windows.IsVisible(game) || windows.IsMinimized(game)) {
      StopAutoPlay();
      board.gameOver = false;
    }
  }
  ShowStatus();
}

void MainDialog::ClockTick() {
  // There is no start time before the first Start, and a failed clock read skips the tick.
  if (!startTime_) return;
  const std::optional<WallSeconds> now = clock_->Now();
  if (!now) return;
  // For example, 3725 seconds since the start show as 01:02:05.
  SetStatusText(1, QString::fromStdString(ElapsedText(*now - *startTime_)), true);
  if (PlayTimeOver(options_.PlayTime, *startTime_, *now)) StopAutoPlay();
}

void MainDialog::Settle() {
  Board& board = engine_.GetBoard();
  // A Start since the Play Hint owns the turns now, so the settle timer is dropped without reading
  // the board.
  if (running_) {
    clock_->Kill(DialogTimer::kSettle);
    return;
  }
  bool located = false;
  const bool ran = GuardedTurn([&] { located = engine_.Reader().CheckGameArea(board); });
  if (!ran) {
    // Another turn of this thread is under way: look again later, without counting a retry.
    clock_->Start(DialogTimer::kSettle, kSettleRetryMs);
    return;
  }
  if (located) RefreshBoard();
  clock_->Kill(DialogTimer::kSettle);
  ShowStatus();
  // The reading's own answer: a search that lost the game area leaves the board's flag as the
  // last reading set it.
  if (!located) {
    // settleRetries_ counts failed looks since the last hint button. Failures 1 to 10 each arm
    // another look, and the eleventh ends the retries.
    if (++settleRetries_ <= kMaxSettleRetries) clock_->Start(DialogTimer::kSettle, kSettleRetryMs);
    ShowStatus();
    return;
  }
  // The next hint is shown only with Always Hint on, and not after a game ended while automatic
  // play was on.
  if (options_.AlwaysHint != 0 && (!board.gameOver || board.autoPlay == 0)) OnShowHint();
}

void MainDialog::EndHintDisplay() {
  // With Always Hint on, the hint stays shown after the display time; otherwise it is hidden.
  engine_.GetBoard().showHint = options_.AlwaysHint != 0;
  RefreshBoard();
  clock_->Kill(DialogTimer::kHintEnd);
}

void MainDialog::IdleMonitor() {
  Board& board = engine_.GetBoard();
  // While automatic play runs, the worker updates the board, so this tick only repaints it.
  if (board.autoPlay != 0) {
    RefreshBoard();
    return;
  }
  bool found = false;
  bool turned = false;
  HintMarkers before;
  const bool ran = GuardedTurn([&] {
    found = engine_.Reader().FindGameWindow(board);
    if (!found) return;
    // The markers are copied before the turn, so that below a hint is flashed and the end timer
    // armed only when the turn changed them, not every 1.5 s for the same hint.
    before = board.markers;
    // playFlag false makes the turn a hint only, as Show Hint does, with no move played.
    board.playFlag = false;
    board.showHint = options_.AlwaysHint != 0;
    turned = engine_.Turns().Turn(true);
  });
  if (!ran) return;  // a turn of this thread is under way; the next look comes 1.5 s later
  if (!found) {
    ShowStatus();
    return;
  }
  if (turned && options_.AlwaysHint != 0 && (!board.gameOver || board.autoPlay == 0) &&
      board.markers != before) {
    board.showHint = true;
    RefreshBoard();
    clock_->Start(DialogTimer::kHintEnd, board.extraPause + kHintDisplayMs);
  }
  RefreshBoard();
}

// --- Hints ---

void MainDialog::OnShowHint() {
  // Returns before touching the board, so a refused click leaves showHint, playFlag and the retry
  // count as they were.
  if (running_ || turnBusy_) return;
  Board& board = engine_.GetBoard();
  settleRetries_ = 0;
  board.showHint = true;
  board.playFlag = false;
  const std::optional<bool> result = InterfaceTurn();
  if (!result) return;
  if (*result) {
    RefreshBoard();
  } else {
    ShowStatus();
  }
  // Armed even when the turn found nothing, so that EndHintDisplay later resets showHint.
  clock_->Start(DialogTimer::kHintEnd, board.extraPause + kHintDisplayMs);
}

void MainDialog::OnPlayHint() {
  if (running_ || turnBusy_) return;
  Board& board = engine_.GetBoard();
  // Without a located game area the next search for the game starts afresh.
  if (!board.areaLocated) board.gameWindow = kNoWindow;
  settleRetries_ = 0;
  board.playFlag = true;
  const std::optional<bool> result = InterfaceTurn();
  if (!result) return;
  if (*result) {
    ClearMarkers(board);  // under the board's lock
    RefreshBoard();
    // Example: an extra pause of 400 ms gives a settle look 550 ms after the move.
    clock_->Start(DialogTimer::kSettle, board.extraPause + kSettleAfterPlayMs);
  } else {
    ShowStatus();
  }
}

// --- The view and the status lines ---

void MainDialog::RefreshBoard() {
  // One snapshot feeds both the picture and the status line, so the two agree.
  const BoardSnapshot snapshot = engine_.Snapshot();
  View().SetPicture(PictureOf(snapshot));
  View().update();
  SetStatistics(engine_.GamesPlayed(), engine_.GamesWon());
  ShowStatus(snapshot.statusText);
}

void MainDialog::ShowStatus() {
  ShowStatus(engine_.GetBoard().statusText.Text());
}

void MainDialog::ShowStatus(const std::string& text) {
  SetStatusText(0, FromUtf8(text), true);
  // Each status text is also kept for the recent-status list of a bug report.
  recentStatus_.Add(text);
}

// --- Window ---

void MainDialog::OnCollapse() {
  const bool expand = !IsExpanded();
  SetExpanded(expand);
  CollapseButton().setText(expand ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
  CConfig config = Config();
  // A failed write is only reported: the window has already toggled.
  if (const WriteResult written = WriteExpanded(config, expand); !written) {
    ShowStatus(SettingsNotSavedText(written));
  }
  update();
}

void MainDialog::OnRestore() {
  RestoreWindow(*this);
}

void MainDialog::showEvent(QShowEvent* event) {
  SkinDialog::showEvent(event);
  // The window system's window of the dialog exists from here on, and is made anew when the
  // always-on-top choice changes. The worker reads the engine's note of it: while it runs, the
  // note is renewed once it has stopped.
  if (!running_) RegisterOwnWindow();
}

void MainDialog::RegisterOwnWindow() {
  if (ownWindow_ && isVisible()) engine_.Reader().SetOwnWindow(ownWindow_(winId()));
}

void MainDialog::changeEvent(QEvent* event) {
  SkinDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  // Hiding the window from inside its own state change confuses some window managers: do it
  // once the change is through.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Checked again, because the window may have been restored before this queued call runs.
        if (!isMinimized()) return;
        const std::string status = MinimizeWindow(*this, tray_, options_.MinimizeToTray);
        if (!status.empty()) ShowStatus(status);
      },
      Qt::QueuedConnection);
}

void MainDialog::closeEvent(QCloseEvent* event) {
  if (turnBusy_) {
    // A turn of this thread is waiting inside this very call chain: ask it to stop, and close
    // once it has returned.
    event->ignore();
    closeWhenTurnEnds_ = true;
    engine_.GetBoard().stopRequest.Request();
    return;
  }
  StopAutoPlay();
  event->accept();
  // Closing the window ends the program, also when it is hidden in the tray.
  QCoreApplication::quit();
}

void MainDialog::reject() {
  // Escape calls reject; routing it through close() makes it quit through closeEvent, with the
  // turn guard, instead of only hiding the dialog.
  close();
}

// --- Options ---

void MainDialog::ApplyOptions(bool playSound) {
  if (isVisible()) {
    // Brings the window to the front only when it is already shown.
    raise();
    activateWindow();
  }
  const bool onTop = options_.AlwaysOnTop != 0;
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
    const bool shown = isVisible();
    // Changing window flags hides a visible widget in Qt, so it is shown again when it was
    // visible.
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown) show();
  }
  if (playSound) {
    if (const std::optional<std::string> sound = StartupSoundPath(options_, programFolder_)) {
      // A sound function given in the setup takes the place of the dialog's own player.
      if (playSound_) {
        playSound_(*sound);
      } else {
        Sound().Play(*sound);
      }
    }
  }
  RaisePlaySpeedToUsable(options_);
  Board& board = engine_.GetBoard();
  board.rankUp = options_.RankUp;
  board.alwaysPlayAgain = options_.AlwaysPlayAgain;
  board.newGameIfStuck = options_.NewGameIfStuck;
  board.useFreeColumn = options_.bUseBonusCol;
  board.useFreeCell = options_.bUseFreeCell;
  board.brainLevel = options_.nBrainLevel;
  tray_.ApplyMinimizeToTray(options_.MinimizeToTray);
}

void MainDialog::OnProgramOptions() {
  // The options dialog runs a modal event loop, so it waits until no turn is busy instead of
  // nesting inside one.
  WhenNoTurn([this] {
    CConfig config = Config();
    OptionsDlgServices services;
    services.programFolder = programFolder_;
    services.sound = &Sound();
    const OptionsCommandResult result =
        RunOptionsCommand(options_, config, std::move(services), this);
    // A cancelled dialog leaves everything as it was; an accepted one is applied without the
    // start-up sound.
    if (!result.accepted) return;
    if (!result.saved) ShowStatus(SettingsNotSavedText(result.saved));
    ApplyOptions(false);
  });
}

// --- Help ---

void MainDialog::OnAbout() {
  // exec() runs its own event loop, so it is put off until no turn is busy.
  WhenNoTurn([this] {
    AboutDialog about(this);
    about.exec();
  });
}

void MainDialog::OnWebsite() {
  // Only opens an address or file, so it runs at once, even during a turn.
  const OpenResult result = help_.Forum();
  if (!result.status.empty()) ShowStatus(result.status);
}

void MainDialog::OnInstructions() {
  const OpenResult result = help_.HelpFile();
  if (!result.status.empty()) ShowStatus(result.status);
}

void MainDialog::OnRequestFeature() {
  const OpenResult result = help_.RequestAFeature();
  if (!result.status.empty()) ShowStatus(result.status);
}

void MainDialog::OnBugReport() {
  WhenNoTurn([this] {
    const Board& board = engine_.GetBoard();
    const BoardSnapshot snapshot = engine_.Snapshot();
    BugReportInputs inputs;
    // The window the engine last used for the game describes the window and also gives the area to
    // capture.
    const WindowId game = board.lastGameWindow;
    inputs.gameWindow = DescribeWindow(platform_.windows, game);
    inputs.settingsFile = settingsFile_;
    // The board goes into the report only when the snapshot says one is shown.
    if (snapshot.boardShown) {
      inputs.board = FormatBoard(
          BoardLayout{snapshot.columns, snapshot.columnCount, snapshot.cells, snapshot.stockSlots});
    }
    // The capture the engine last read belongs to the thread of the turns; a fresh capture of
    // the game's window shows the same screen without reaching into it.
    if (const std::optional<Rect> rect = platform_.windows.WindowRect(game)) {
      // When the window's area or the capture cannot be had, the report is written without a
      // picture.
      if (auto capture = CaptureScreenRect(platform_.screen, *rect)) {
        inputs.capture = std::move(capture->image);
      }
    }
    inputs.recentStatus = recentStatus_.Texts();
    const OpenResult result = help_.BugReport(inputs);
    if (!result.status.empty()) ShowStatus(result.status);
  });
}

}  // namespace brovik::ui

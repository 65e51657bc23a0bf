// The main dialog driving the engine on the simulated desktop, beside the practice table: its
// timers run in virtual time on this thread (the dialog's thread) while the test waits, in the
// same order as the play worker's cycles and the table's animation.

#include "ui/main_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "input/tests/table_desk.h"
#include "play/engine.h"
#include "resources/embedded_resources.h"
#include "settings/config.h"
#include "table/sim_table_window.h"
#include "table/table_state_text.h"
#include "ui/art_library.h"
#include "ui/skin_layout.h"
#include "ui/tests/sim_dialog_clock.h"

namespace brovik::ui {
namespace {

using brovik::testing::kPositionWithMoves;
using testing::SimDialogClock;

// 10:00:00 on the first of March 2024 (UTC), when the dialog's wall clock starts.
constexpr WallSeconds kTenOClock = 1'709'287'200;
constexpr WallSeconds kSecondsPerHour = 3600;
// Virtual time the dialog's engine is given to find the table's game area.
constexpr Tick kAreaFoundMs = 15000;

// The last suit is one move from complete: the Ace of spades onto the run above it wins.
constexpr char kOneMoveFromWinning[] = R"(
screen playing
preset classic
completed 7
column 0: Ks Qs Js Ts 9s 8s 7s 6s 5s 4s 3s 2s
column 1: As
)";

// The dialog on a simulated desktop, with the practice table showing `position` (none: no game
// on screen) and the settings file holding `settings`.
class DialogDesk {
 public:
  explicit DialogDesk(std::optional<std::string> position, const std::string& settings = {})
      : settingsFile_(folder_.filePath(QStringLiteral("Solitaire.ini")).toStdString()) {
    std::ofstream(settingsFile_) << settings;
    if (position) HostTable(*position);
    OpenDialog();
  }
  ~DialogDesk() { dialog_.reset(); }

  MainDialog& Dialog() { return *dialog_; }
  Engine& GetEngine() { return engine_; }
  Board& GetBoard() { return engine_.GetBoard(); }
  SimDialogClock& Clock() { return *clock_; }
  sim::SimDesktop& Desk() { return desk_; }
  const table::HostedTable& Table() const { return table_; }
  const std::string& SettingsFile() const { return settingsFile_; }

  // Lets `ms` of virtual time pass: the dialog's timers, the worker and the table run.
  void Advance(Tick ms) { desk_.AdvanceTime(ms); }
  // Advances in steps of `step` until `done` holds or `limit` has passed; true when it held.
  template <typename Done>
  bool AdvanceUntil(const Done& done, Tick limit, Tick step = 100) {
    for (Tick waited = 0; !done() && waited < limit; waited += step) Advance(step);
    return done();
  }

  // A second dialog on the same engine and settings, as at the next start of the program.
  void Reopen() {
    dialog_.reset();
    OpenDialog();
  }

  std::vector<std::string> opened;  // web pages and folders handed to the desktop

 private:
  void HostTable(const std::string& position) {
    table_ =
        table::HostTable(desk_, table::TableOptions{.splash = false}, brovik::testing::kTableAt);
    std::string error;
    const auto state = table::ParseTableState(position, error);
    ASSERT_TRUE(state.has_value()) << error;
    table_.client->With([&](table::Table& t) { t = table::Table(*state); });
  }

  void OpenDialog() {
    auto clock = std::make_unique<SimDialogClock>(desk_, kTenOClock);
    clock_ = clock.get();
    MainDialogSetup setup;
    setup.clock = std::move(clock);
    setup.settingsFile = settingsFile_;
    setup.programFolder = folder_.path().toStdString();
    setup.opener = [this](const QUrl& url) {
      opened.push_back(url.toString().toStdString());
      return true;
    };
    setup.trayAvailable = [] { return false; };
    setup.playSound = [](const std::string&) {};
    setup.bugReportsFolder = folder_.filePath(QStringLiteral("reports")).toStdString();
    dialog_ = std::make_unique<MainDialog>(engine_, std::move(setup));
  }

  QTemporaryDir folder_;
  std::string settingsFile_;
  sim::SimDesktop desk_{brovik::testing::TableDesk::DeskOptions()};
  table::HostedTable table_{};
  // This thread is the dialog's: a user of the virtual clock from before the worker starts.
  const ClockThread self_ = desk_.GetPlatform().clock.RegisterThread();
  Engine engine_{desk_.GetPlatform(), brovik::testing::BuiltInImages(), EmbeddedGlyphTable()};
  SimDialogClock* clock_ = nullptr;  // owned by the dialog
  std::unique_ptr<MainDialog> dialog_;
};

QImage Picture(BitmapId id) {
  return LoadBitmap(id).convertToFormat(QImage::Format_RGB32);
}
QImage Shown(const BitmapButton& button) {
  return button.CurrentPicture().convertToFormat(QImage::Format_RGB32);
}

TEST(MainDialog, StartsAtOnceIgnoresAStartForTwoSecondsAfterAStopAndNeverDelaysAStop) {
  DialogDesk d(kPositionWithMoves);
  MainDialog& dialog = d.Dialog();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Brovik 4.3 - Pogo Version"));
  const Point pointer{600, 700};
  d.Desk().UserMoveCursor(pointer);

  dialog.OnStart();
  ASSERT_TRUE(dialog.IsRunning());
  EXPECT_TRUE(d.GetEngine().Worker().Running());
  EXPECT_EQ(d.GetBoard().autoPlay, 1);
  EXPECT_EQ(d.GetBoard().turnPeriod, 1000u);
  EXPECT_EQ(dialog.StartButton().text(), QStringLiteral("Stop"));
  EXPECT_EQ(Shown(dialog.StartButton()), Picture(BitmapId::kStopNormal));
  EXPECT_FALSE(dialog.ShowHintButton().isEnabled());
  EXPECT_FALSE(dialog.PlayHintButton().isEnabled());
  EXPECT_TRUE(d.Clock().IsRunning(DialogTimer::kProgress));
  EXPECT_TRUE(d.Clock().IsRunning(DialogTimer::kClock));
  EXPECT_EQ(dialog.StatusText(1), QStringLiteral("00:00:00"));
  const Point lifted = d.GetEngine().GetPlatform().input.CursorPosition();
  EXPECT_EQ(lifted.x, pointer.x);
  EXPECT_EQ(lifted.y, pointer.y - kPointerLiftAfterStart);

  d.Advance(3000);
  EXPECT_TRUE(dialog.IsRunning()) << "the table is on screen: play goes on";
  // The progress check showed what the worker read, without the hint markers of automatic play.
  EXPECT_TRUE(dialog.View().Picture().boardShown);
  EXPECT_TRUE(dialog.View().Picture().autoPlay);
  EXPECT_EQ(dialog.StatusText(1), QStringLiteral("00:00:03"));
  dialog.OnStart();
  EXPECT_FALSE(dialog.IsRunning());
  EXPECT_FALSE(d.GetEngine().Worker().Running());
  EXPECT_EQ(d.GetBoard().autoPlay, 0);
  EXPECT_EQ(dialog.StartButton().text(), QStringLiteral("Start"));
  EXPECT_EQ(Shown(dialog.StartButton()), Picture(BitmapId::kAutoPlayNormal));
  EXPECT_TRUE(dialog.ShowHintButton().isEnabled());
  EXPECT_TRUE(dialog.PlayHintButton().isEnabled());
  EXPECT_FALSE(d.Clock().IsRunning(DialogTimer::kProgress));
  EXPECT_FALSE(d.Clock().IsRunning(DialogTimer::kClock));
  EXPECT_EQ(dialog.StatusText(1), QString());

  d.Advance(kRestartGuardMs - 1);
  dialog.OnStart();
  EXPECT_FALSE(dialog.IsRunning()) << "a start within two seconds of a stop is ignored";
  d.Advance(1);
  dialog.OnStart();
  EXPECT_TRUE(dialog.IsRunning());
  dialog.OnStart();
  EXPECT_FALSE(dialog.IsRunning()) << "a stop right after a start is not delayed";
}

TEST(MainDialog, ProgressCheckStopsWhenTheGameWindowIsLost) {
  enum class Loss { kMinimised, kHidden, kDestroyed };
  for (const Loss loss : {Loss::kMinimised, Loss::kHidden, Loss::kDestroyed}) {
    SCOPED_TRACE(static_cast<int>(loss));
    DialogDesk d(kPositionWithMoves);
    d.Dialog().OnStart();
    d.Advance(3000);
    ASSERT_TRUE(d.Dialog().IsRunning());
    const WindowId table = d.Table().window;
    switch (loss) {
      case Loss::kMinimised:
        d.Desk().MinimizeWindow(table, true);
        break;
      case Loss::kHidden:
        d.Desk().ShowWindow(table, false);
        break;
      case Loss::kDestroyed:
        d.Desk().DestroyWindow(table);
        break;
    }
    // The worker's next cycle ends within a move (1.7 s) and a turn period (1 s); the check
    // follows within 200 ms.
    EXPECT_TRUE(d.AdvanceUntil([&] { return !d.Dialog().IsRunning(); }, 3000, 10));
    EXPECT_FALSE(d.GetEngine().Worker().Running());
    EXPECT_FALSE(d.GetBoard().gameOver);
    EXPECT_EQ(d.Dialog().StatusText(0).toStdString(), d.GetBoard().statusText.Text());
  }
}

TEST(MainDialog, AGameThatEndsStopsPlayUnlessPlayAgainIsOn) {
  for (const int playAgain : {0, 1}) {
    SCOPED_TRACE(playAgain);
    DialogDesk d(kOneMoveFromWinning, "[OPTIONS]\nAlwaysPlayAgain=" + std::to_string(playAgain));
    d.Dialog().OnStart();
    ASSERT_TRUE(d.AdvanceUntil([&] { return d.Table().client->State().gamesWon == 1; }, 20000));
    d.Advance(3000);
    EXPECT_EQ(d.Dialog().IsRunning(), playAgain == 1);
    EXPECT_FALSE(d.GetBoard().gameOver && playAgain == 0);
    EXPECT_EQ(d.Dialog().StatisticsText(), QStringLiteral("Games: 1          Won: 1"));
  }
}

TEST(MainDialog, PlayTimeLimitStopsAtTheFirstTickAtOrAfterTheDeadline) {
  DialogDesk d(kPositionWithMoves, "[OPTIONS]\nPlayTime=1\n");  // one hour
  MainDialog& dialog = d.Dialog();
  dialog.OnStart();
  const WallSeconds start = *d.Clock().Now();
  // The wall clock moves on to five seconds before the hour; virtual time (and the worker)
  // need not play the whole hour.
  d.Clock().JumpWall(kSecondsPerHour - 5);
  for (int tick = 1; tick <= 4; ++tick) {
    d.Advance(kClockTickMs);
    EXPECT_TRUE(dialog.IsRunning()) << tick;
  }
  EXPECT_EQ(dialog.StatusText(1), QStringLiteral("00:59:59"));
  // A wall clock that cannot be read checks no deadline.
  d.Clock().SetReadable(false);
  d.Advance(2 * kClockTickMs);
  EXPECT_TRUE(dialog.IsRunning());
  d.Clock().SetReadable(true);
  d.Advance(kClockTickMs);
  EXPECT_FALSE(dialog.IsRunning());
  EXPECT_GE(*d.Clock().Now(), start + kSecondsPerHour);
}

TEST(MainDialog, CollapsedStateIsKeptInTheSettingsFile) {
  DialogDesk d(kPositionWithMoves, "[WINDOW]\nEXPANDED=0\n");
  const auto expandedSetting = [&] {
    return CConfig(d.SettingsFile()).GetInt(kWindowSection, option_keys::kExpanded, -1);
  };
  EXPECT_FALSE(d.Dialog().IsExpanded());
  EXPECT_EQ(d.Dialog().SkinnedArea().height(), kSkinSize.height() - kCollapseOffset);
  EXPECT_EQ(d.Dialog().CollapseButton().text(), QStringLiteral("Expand"));
  EXPECT_EQ(Shown(d.Dialog().CollapseButton()), Picture(BitmapId::kExpandNormal));
  EXPECT_EQ(expandedSetting(), 0);

  d.Dialog().CollapseButton().click();
  EXPECT_TRUE(d.Dialog().IsExpanded());
  EXPECT_EQ(d.Dialog().SkinnedArea().height(), kSkinSize.height());
  EXPECT_EQ(d.Dialog().CollapseButton().text(), QStringLiteral("Collapse"));
  EXPECT_EQ(expandedSetting(), 1);

  d.Dialog().CollapseButton().click();
  EXPECT_EQ(expandedSetting(), 0);
  d.Reopen();
  EXPECT_FALSE(d.Dialog().IsExpanded());
}

TEST(MainDialog, AHintShowsForTheTurnsPauseAndTwoSecondsThenFollowsAlwaysHint) {
  for (const int alwaysHint : {0, 1}) {
    SCOPED_TRACE(alwaysHint);
    DialogDesk d(kPositionWithMoves, "[OPTIONS]\nAlwaysHint=" + std::to_string(alwaysHint));
    MainDialog& dialog = d.Dialog();
    // The idle monitor finds the game and reads it.
    ASSERT_TRUE(d.AdvanceUntil([&] { return d.GetBoard().areaLocated.load(); }, kAreaFoundMs,
                               kIdleMonitorMs));
    EXPECT_EQ(dialog.View().Picture().showHint && dialog.View().Picture().source.IsSet(),
              alwaysHint == 1)
        << "with Always hint the idle monitor shows the hint by itself";

    dialog.ShowHintButton().click();
    const Tick shown = d.Desk().Now();
    const BoardPicture picture = dialog.View().Picture();
    EXPECT_TRUE(picture.showHint);
    EXPECT_TRUE(picture.source.IsSet());
    EXPECT_TRUE(picture.destination.IsSet());
    ASSERT_TRUE(d.Clock().IsRunning(DialogTimer::kHintEnd));
    const Tick display = d.GetBoard().extraPause + kHintDisplayMs;
    d.Advance(display - 1);
    EXPECT_TRUE(d.Clock().IsRunning(DialogTimer::kHintEnd));
    d.Advance(1);
    EXPECT_EQ(d.Desk().Now() - shown, display);
    EXPECT_FALSE(d.Clock().IsRunning(DialogTimer::kHintEnd));
    EXPECT_EQ(d.GetBoard().showHint, alwaysHint == 1);
    EXPECT_EQ(dialog.View().Picture().showHint, alwaysHint == 1);
  }
}

TEST(MainDialog, ShowHintWithoutAGameShowsWhyAndStillEndsTheDisplay) {
  DialogDesk d(std::nullopt);
  d.Dialog().ShowHintButton().click();
  EXPECT_EQ(d.Dialog().StatusText(0), QStringLiteral("Game not found"));
  EXPECT_TRUE(d.Clock().IsRunning(DialogTimer::kHintEnd));
  d.Advance(kHintDisplayMs);
  EXPECT_FALSE(d.Clock().IsRunning(DialogTimer::kHintEnd));
}

// Counts the turns that run at once: a turn begins when it has read the board and ends with
// TurnEnds.
class OverlapWatch final : public TurnObserver {
 public:
  void BoardRead(const Board&) override {
    ++open;
    ++started;
    deepest = std::max(deepest, open);
    if (onFirstRead) std::exchange(onFirstRead, {})();
  }
  void TurnEnds(const Board&, const TurnRecord&) override {
    if (open > 0) --open;
  }

  int open = 0;
  int started = 0;
  int deepest = 0;
  std::function<void()> onFirstRead;
};

TEST(MainDialog, TurnsOnTheDialogsThreadNeverNestAndAStartWaitsForTheTurn) {
  DialogDesk d(kPositionWithMoves);
  MainDialog& dialog = d.Dialog();
  ASSERT_TRUE(d.AdvanceUntil([&] { return d.GetBoard().areaLocated.load(); }, kAreaFoundMs,
                             kIdleMonitorMs));
  OverlapWatch watch;
  d.GetEngine().Turns().SetObserver(&watch);
  bool busyInside = false;
  bool runningInside = true;
  // The user presses Show Hint and Start while Play Hint drags the card.
  watch.onFirstRead = [&] {
    busyInside = dialog.IsTurnBusy();
    dialog.ShowHintButton().click();
    dialog.StartButton().click();
    runningInside = dialog.IsRunning();
  };
  const int movesBefore = d.GetEngine().Executor().Counts().moves;
  const Tick before = d.Desk().Now();
  dialog.PlayHintButton().click();
  const Tick took = d.Desk().Now() - before;

  EXPECT_EQ(d.GetEngine().Executor().Counts().moves, movesBefore + 1);
  EXPECT_GT(took, kIdleMonitorMs) << "the idle monitor fell due during the move";
  EXPECT_TRUE(busyInside);
  EXPECT_FALSE(runningInside) << "the worker must not start beside the dialog's turn";
  EXPECT_EQ(watch.started, 1) << "neither the idle monitor nor Show Hint ran a turn inside";
  EXPECT_EQ(watch.deepest, 1);
  EXPECT_TRUE(dialog.IsRunning()) << "the Start pressed during the turn ran after it";
  EXPECT_FALSE(d.Clock().IsRunning(DialogTimer::kSettle)) << "no hint turn beside the worker";
  d.GetEngine().Turns().SetObserver(nullptr);
}

TEST(MainDialog, ClosingDuringATurnStopsTheTurnAndThenCloses) {
  DialogDesk d(kPositionWithMoves);
  MainDialog& dialog = d.Dialog();
  dialog.show();
  ASSERT_TRUE(d.AdvanceUntil([&] { return d.GetBoard().areaLocated.load(); }, kAreaFoundMs,
                             kIdleMonitorMs));
  OverlapWatch watch;
  d.GetEngine().Turns().SetObserver(&watch);
  bool closedInside = true;
  watch.onFirstRead = [&] {
    dialog.close();
    closedInside = !dialog.isVisible();
  };
  const Tick before = d.Desk().Now();
  dialog.PlayHintButton().click();
  EXPECT_FALSE(closedInside) << "the window stays while the turn is under way";
  EXPECT_LT(d.Desk().Now() - before, kIdleMonitorMs) << "the turn stopped early";
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(d.GetBoard().stopRequest.Requested()) << "the next turn may run";
  EXPECT_FALSE(d.GetEngine().GetPlatform().input.IsButtonDown(MouseButton::kLeft));
  d.GetEngine().Turns().SetObserver(nullptr);
}

// Waits until the dialog's engine has found the game area, then plays the hint: one move.
void PlayTheHintOnceTheAreaIsFound(DialogDesk& d) {
  ASSERT_TRUE(d.AdvanceUntil([&] { return d.GetBoard().areaLocated.load(); }, kAreaFoundMs,
                             kIdleMonitorMs));
  const int movesBefore = d.GetEngine().Executor().Counts().moves;
  d.Dialog().PlayHintButton().click();
  ASSERT_EQ(d.GetEngine().Executor().Counts().moves, movesBefore + 1);
}

TEST(MainDialog, PlayHintSettlesThenShowsTheNextHint) {
  DialogDesk d(kPositionWithMoves);
  MainDialog& dialog = d.Dialog();
  ASSERT_NO_FATAL_FAILURE(PlayTheHintOnceTheAreaIsFound(d));
  EXPECT_FALSE(dialog.View().Picture().source.IsSet()) << "the played hint's markers are cleared";
  ASSERT_TRUE(d.Clock().IsRunning(DialogTimer::kSettle));
  d.Advance(d.GetBoard().extraPause + kSettleAfterPlayMs);
  EXPECT_FALSE(d.Clock().IsRunning(DialogTimer::kSettle));
  EXPECT_TRUE(d.Clock().IsRunning(DialogTimer::kHintEnd)) << "Always hint shows the next hint";
}

TEST(MainDialog, SettlingLooksTenTimesMoreWhileTheGameAreaIsLostThenGivesUp) {
  DialogDesk d(kPositionWithMoves);
  MainDialog& dialog = d.Dialog();
  ASSERT_NO_FATAL_FAILURE(PlayTheHintOnceTheAreaIsFound(d));
  d.Desk().DestroyWindow(d.Table().window);

  d.Advance(d.GetBoard().extraPause + kSettleAfterPlayMs);  // the first look after the move
  for (int retry = 1; retry <= kMaxSettleRetries; ++retry) {
    ASSERT_TRUE(d.Clock().IsRunning(DialogTimer::kSettle)) << "retry " << retry;
    d.Advance(kSettleRetryMs);
  }
  EXPECT_FALSE(d.Clock().IsRunning(DialogTimer::kSettle)) << "ten retries, then it gives up";
  EXPECT_FALSE(d.Clock().IsRunning(DialogTimer::kHintEnd)) << "no hint without the game";
  EXPECT_EQ(dialog.StatusText(0).toStdString(), d.GetBoard().statusText.Text());
}

TEST(MainDialog, MinimisingToATrayThatIsMissingMinimisesNormallyAndSaysSo) {
  DialogDesk d(std::nullopt, "[OPTIONS]\nMinimizeToTray=1\n");
  MainDialog& dialog = d.Dialog();
  dialog.show();
  dialog.showMinimized();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.isVisible()) << "a hidden window without a tray icon has no way back";
  EXPECT_TRUE(dialog.isMinimized());
  EXPECT_EQ(dialog.StatusText(0).toStdString(), kNoNotificationAreaText);
  dialog.OnRestore();
  EXPECT_FALSE(dialog.isMinimized());
}

}  // namespace
}  // namespace brovik::ui

// The tray icon, its menu, and minimising with and without a notification area.

#include "desktop/system_tray.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

namespace brovik {
namespace {

// A solid 16 by 16 image, enough for CreateTrayIcon without any file on disk.
QIcon TestIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::blue);
  return QIcon(pixmap);
}

// The tray asks a lambda reading trayArea_ whether a notification area exists, so a test can take
// it away or bring it back between calls.
class SystemTrayTest : public ::testing::Test {
 protected:
  // A tray on a desktop whose notification area exists while `trayArea_` is true.
  SystemTrayTest() : tray_(nullptr, [this] { return trayArea_; }) {
    // The restore command really restores window_ and counts, while the exit command only counts,
    // so a test can tell which menu command ran.
    tray_.SetCommands(
        [this] {
          RestoreWindow(window_);
          ++restores_;
        },
        [this] { ++exits_; });
    // The window starts shown and not minimised, so each minimise test sees a change.
    window_.resize(200, 100);
    window_.show();
  }

  // Declared before tray_, so it already holds true whenever the tray's lambda reads it.
  bool trayArea_ = true;
  QWidget window_;
  CSystemTray tray_;
  int restores_ = 0;
  int exits_ = 0;
};

TEST_F(SystemTrayTest, TheMenuHasRestoreAsItsDefaultAndExit) {
  tray_.CreateTrayIcon(TestIcon());
  QStringList texts;
  // A separator has no text, so it is written as "-" to keep its place in the comparison.
  for (const QAction* action : tray_.Menu()->actions()) {
    texts << (action->isSeparator() ? QString("-") : action->text());
  }
  EXPECT_EQ(texts, QStringList({"&Restore", "-", "&Exit"}));
  EXPECT_EQ(tray_.Menu()->defaultAction(), tray_.RestoreAction());
  // Triggering Exit runs only the exit command, never the restore command.
  tray_.ExitAction()->trigger();
  EXPECT_EQ(exits_, 1);
  EXPECT_EQ(restores_, 0);
}

TEST_F(SystemTrayTest, TheOptionShowsAndHidesTheIcon) {
  EXPECT_TRUE(tray_.CreateTrayIcon(TestIcon()));
  EXPECT_FALSE(tray_.IsShown()) << "created hidden";
  // The option is an int: 1 and 2 show the icon, 0 hides it.
  tray_.ApplyMinimizeToTray(1);
  EXPECT_TRUE(tray_.IsShown()) << "present from start-up on, not only while minimised";
  tray_.ApplyMinimizeToTray(0);
  EXPECT_FALSE(tray_.IsShown());
  tray_.ApplyMinimizeToTray(2);
  EXPECT_TRUE(tray_.IsShown()) << "any non-zero value is on";
  tray_.DeleteTrayIcon();
  EXPECT_FALSE(tray_.IsShown());
  // Once the icon is deleted, the tray no longer offers hiding even though the option is still on.
  EXPECT_FALSE(tray_.CanHideToTray());
}

TEST_F(SystemTrayTest, MinimisingHidesToTheTrayAndADoubleClickBringsTheWindowBack) {
  tray_.CreateTrayIcon(TestIcon());
  tray_.ApplyMinimizeToTray(1);
  // An empty status means the window was hidden to the tray with nothing to tell.
  EXPECT_EQ(MinimizeWindow(window_, tray_, 1), "");
  EXPECT_FALSE(window_.isVisible());
  EXPECT_TRUE(tray_.IsShown());

  // Single click, middle click, context menu and unknown reasons must all leave the window hidden.
  for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::MiddleClick,
                            QSystemTrayIcon::Context, QSystemTrayIcon::Unknown}) {
    tray_.HandleActivation(reason);
  }
  EXPECT_EQ(restores_, 0) << "only the double click runs the default item";
  EXPECT_FALSE(window_.isVisible());

  tray_.HandleActivation(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(restores_, 1);
  EXPECT_TRUE(window_.isVisible());
  EXPECT_FALSE(window_.isMinimized());
  EXPECT_TRUE(tray_.IsShown()) << "the icon stays while the option is on";
}

TEST_F(SystemTrayTest, WithTheOptionOffMinimisingGoesToTheTaskbar) {
  tray_.CreateTrayIcon(TestIcon());
  tray_.ApplyMinimizeToTray(0);
  // With option 0 the window is minimised to the taskbar and the icon stays hidden.
  EXPECT_EQ(MinimizeWindow(window_, tray_, 0), "");
  EXPECT_TRUE(window_.isVisible());
  EXPECT_TRUE(window_.isMinimized());
  EXPECT_FALSE(tray_.IsShown());
}

TEST_F(SystemTrayTest, WithoutANotificationAreaTheWindowMinimisesNormallyAndSaysSo) {
  trayArea_ = false;
  EXPECT_FALSE(tray_.CreateTrayIcon(TestIcon()));
  tray_.ApplyMinimizeToTray(1);
  EXPECT_FALSE(tray_.CanHideToTray());
  // The window is still minimised, and the returned text is the status line's explanation.
  EXPECT_EQ(MinimizeWindow(window_, tray_, 1), kNoNotificationAreaText);
  EXPECT_TRUE(window_.isVisible()) << "never hidden with no way back";
  EXPECT_TRUE(window_.isMinimized());

  RestoreWindow(window_);
  EXPECT_FALSE(window_.isMinimized());
  // A notification area that appears later is used from then on.
  trayArea_ = true;
  // CreateTrayIcon failed above, yet the next minimise hides the window once the area is there.
  EXPECT_EQ(MinimizeWindow(window_, tray_, 1), "");
  EXPECT_FALSE(window_.isVisible());
}

// Hiding happens only for a non-zero option together with a notification area, so -1 counts as on.
// A status text appears only when the option asks for the tray and there is none.
TEST(MinimizeDecision, FollowsTheOptionAndTheNotificationArea) {
  struct Case {
    int option;
    bool canHide;
    MinimizeAction action;
    bool says;
  };
  const Case cases[] = {{0, true, MinimizeAction::kMinimize, false},
                        {0, false, MinimizeAction::kMinimize, false},
                        {1, true, MinimizeAction::kHideToTray, false},
                        {1, false, MinimizeAction::kMinimize, true},
                        {-1, true, MinimizeAction::kHideToTray, false}};
  for (const Case& c : cases) {
    const MinimizeDecision decision = DecideMinimize(c.option, c.canHide);
    EXPECT_EQ(decision.action, c.action) << c.option << " " << c.canHide;
    // A non-empty status is the decision's way of saying it fell back.
    EXPECT_EQ(!decision.status.empty(), c.says) << c.option << " " << c.canHide;
  }
}

}  // namespace
}  // namespace brovik

// Faults a real desktop has, while the engine plays the table's window automatically: another
// window raised over the game, the game's window minimised and restored, moved, and closed, and
// the user holding the mouse button. The engine waits and says why on its status line, goes on
// when it can, and sends no input to any other window: a decoy window of the test counts every
// button event it receives.

#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <cctype>
#include <set>

#include "e2e/play_desktop.h"
#include "table/app/table_window.h"

namespace brovik::e2e {
namespace {

constexpr char kTableTitle[] = "Brovik practice table";
// The classic game: its state changes only by input (a bonus card of the other game is taken
// away by the table's clock a while after its press).
constexpr table::TableOptions kDeal{
    .seed = 3, .preset = table::Preset::kClassic, .suits = 4, .popups = false, .splash = false};
// The table's window, and the decoy beside it on the screen (raised over the game's anchor and
// the points the engine clicks after a move when a case needs it).
constexpr QPoint kTableAt{0, 0};
constexpr QRect kDecoyBeside{QPoint{0, 1100}, QSize{600, 180}};
constexpr QRect kDecoyOverGame{QPoint{300, 350}, QSize{700, 450}};
constexpr int kProgressMs = 20000;  // the next move or press of automatic play
constexpr int kSettleMs =
    5000;  // a turn already under way (reading, search, move) when a fault comes
constexpr int kIdleMs = 3000;      // a fault held: several turns of the worker
constexpr int kStoppedMs = 30000;  // the worker noticing a closed window
constexpr QPoint kTableMovedBy{120, 60};

// A window that counts the button events it receives (the user's own would count too).
class DecoyWindow : public QWidget {
 public:
  DecoyWindow() { setWindowTitle("Notes"); }
  int buttonEvents = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++buttonEvents; }
  void mouseReleaseEvent(QMouseEvent*) override { ++buttonEvents; }
  void mouseDoubleClickEvent(QMouseEvent*) override { ++buttonEvents; }
};

class DesktopFaultsTest : public PlayDesktopTest {
 protected:
  void SetUp() override {
    PlayDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    table_ = std::make_unique<table::TableWindow>(OpenedDeal(kDeal));
    table_->move(kTableAt);
    table_->show();
    decoy_ = std::make_unique<DecoyWindow>();
    decoy_->setGeometry(kDecoyBeside);
    decoy_->show();
    ASSERT_TRUE(PumpUntil([&] { return WindowTitled(kTableTitle).has_value(); }, kWindowMs));
    table_->activateWindow();
    table_->raise();
    ASSERT_TRUE(PumpUntil(
        [&] { return GetPlatform().windows.ForegroundWindow() == TableWindowId(); }, kWindowMs));
    SetAutomaticPlay(true);
    GetEngine().Worker().StartWorker();
    ASSERT_TRUE(Progresses(kProgressMs)) << "automatic play made no move: " << Status();
  }
  void TearDown() override {
    if (HasEngine()) GetEngine().Worker().StopWorker();
    if (decoy_) {
      EXPECT_EQ(decoy_->buttonEvents, 0) << "the engine sent button events to another window";
    }
    decoy_.reset();
    table_.reset();
    PlayDesktopTest::TearDown();
  }

  WindowId TableWindowId() { return WindowTitled(kTableTitle).value_or(kNoWindow); }
  // The status line in lower case (a pending zoom reset shows it so).
  std::string Status() {
    std::string text = GetBoard().statusText.Text();
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  // What the table shows of the game (its cards and its counts of moves and opens).
  std::string Progress() const {
    const table::GameState& g = table_->GetTable().Game();
    return FormatBoard(TableLayout(table_->GetTable())) + " " + std::to_string(g.moves) + " " +
           std::to_string(g.opens);
  }
  // The game goes on within `ms`.
  bool Progresses(int ms) {
    const std::string before = Progress();
    return PumpUntil([&] { return Progress() != before; }, ms);
  }
  // Once what was under way has landed, the game does not change for kIdleMs; the status
  // texts shown meanwhile.
  std::set<std::string> StaysIdle(bool checkGameUnchanged = true) {
    QTest::qWait(kSettleMs);
    const std::string before = Progress();
    std::set<std::string> statuses;
    PumpUntil(
        [&] {
          statuses.insert(Status());
          if (checkGameUnchanged) {
            EXPECT_EQ(Progress(), before)
                << "input reached the game during the fault; minimised "
                << GetPlatform().windows.IsMinimized(TableWindowId()) << ", button held "
                << GetPlatform().input.IsButtonDown(MouseButton::kLeft);
          }
          return false;
        },
        kIdleMs);
    return statuses;
  }

  std::unique_ptr<table::TableWindow> table_;
  std::unique_ptr<DecoyWindow> decoy_;
};

TEST_F(DesktopFaultsTest, AWindowRaisedOverTheGameStopsInputUntilItGoes) {
  // Raised the moment a move has landed: the clicks after the move are still to come.
  ASSERT_TRUE(Progresses(kProgressMs));
  decoy_->setGeometry(kDecoyOverGame);
  decoy_->raise();
  decoy_->activateWindow();
  const std::set<std::string> statuses = StaysIdle();
  EXPECT_TRUE(statuses.contains("searching for game area") || statuses.contains("waiting"))
      << ::testing::PrintToString(statuses);
  decoy_->setGeometry(kDecoyBeside);
  EXPECT_TRUE(Progresses(kProgressMs)) << "play did not go on: " << Status();
}

TEST_F(DesktopFaultsTest, AMinimisedWindowIsWaitedForAndPlayedAgainWhenRestored) {
  ASSERT_TRUE(Progresses(kProgressMs));
  table_->showMinimized();
  const std::set<std::string> statuses = StaysIdle();
  EXPECT_TRUE(statuses.contains("searching for game area") || statuses.contains("waiting") ||
              statuses.contains("game not found"))
      << ::testing::PrintToString(statuses);
  table_->showNormal();
  table_->activateWindow();
  EXPECT_TRUE(Progresses(kProgressMs)) << "play did not go on: " << Status();
}

TEST_F(DesktopFaultsTest, AHeldMouseButtonHoldsPlayBack) {
  ASSERT_TRUE(Progresses(kProgressMs));
  // The user presses on the desktop's empty part, outside every window, and holds.
  Input& input = GetPlatform().input;
  const QPoint empty{kScreenWidth - 1, kScreenHeight / 2};
  GetEngine().Mouse().MoveMouseTo(empty.x(), empty.y());
  input.MouseButtonDown(MouseButton::kLeft);
  // The window system keeps one state per button: a press of the engine under way when the user
  // pressed ends with its release where it pressed, and takes the user's hold with it. The user
  // presses again, back at the empty place.
  QTest::qWait(kSettleMs);
  if (!input.IsButtonDown(MouseButton::kLeft)) {
    GetEngine().Mouse().MoveMouseTo(empty.x(), empty.y());
    input.MouseButtonDown(MouseButton::kLeft);
  }
  StaysIdle();
  EXPECT_TRUE(input.IsButtonDown(MouseButton::kLeft)) << "the engine released the user's button";
  input.MouseButtonUp(MouseButton::kLeft);
  EXPECT_TRUE(Progresses(kProgressMs)) << "play did not go on: " << Status();
}

TEST_F(DesktopFaultsTest, AMovedWindowIsFollowedAndAClosedOneEndsPlay) {
  ASSERT_TRUE(Progresses(kProgressMs));
  ASSERT_TRUE(
      RunTool("xdotool", {"search", "--name", kTableTitle, "windowmove",
                          QString::number(kTableMovedBy.x()), QString::number(kTableMovedBy.y())}));
  EXPECT_TRUE(Progresses(kProgressMs)) << "play did not go on at the new place: " << Status();
  EXPECT_TRUE(Progresses(kProgressMs)) << "play did not go on at the new place: " << Status();

  table_.reset();  // closed by its program while a turn may be under way
  EXPECT_TRUE(PumpUntil([&] { return Status() == "game not found"; }, kStoppedMs)) << Status();
}

}  // namespace
}  // namespace brovik::e2e

/*
 * Sets up the end-to-end fixture and its helpers for comparing what the engine reads and expects
 * with the practice table's own game. SetUp builds the stack in a fixed order: private X server,
 * DISPLAY, QApplication, desktop, engine. TearDown stops the worker and releases them in reverse.
 * Engine turns run through RunOffThread on their own thread while this thread pumps Qt events.
 * PlayCycle and HintTurn build on it, and PlayAndCompare and ReadsExactly use them to check each
 * reading against TableLayout.
 */
#include "e2e/play_desktop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "resources/embedded_resources.h"
#include "tools/recognition/table_fixture.h"

namespace brovik::e2e {

namespace {

constexpr int kToolMs = 10000;      // xdotool and its kin answering
constexpr int kHintPeriodMs = 500;  // Show Hint turns while a test waits for a reading
constexpr int kStoppedMs = 10000;   // a turn ending after the stop request

}  // namespace

BoardLayout TableLayout(const table::Table& table) {
  return ExpectedLayout(table.Game());
}

BoardLayout ReadLayout(const Board& board, const BoardLayout& truth) {
  BoardLayout read = LayoutOf(board);
  // The reading fills every column slot, but the table's layout counts only the tableau. When the
  // last slot (the free column) is empty, the count is cut back so both format alike. Once a card
  // sits there, the extra column stays in the reading.
  const bool emptyFreeColumn = read.columns[kColumnSlots - 1].Empty();
  if (read.columnCount == kColumnSlots && truth.columnCount == kTableauColumns && emptyFreeColumn)
    read.columnCount = kTableauColumns;
  return read;
}

BoardLayout ExpectedLayoutOf(const Board& board, const BoardLayout& truth) {
  BoardLayout expected = truth;
  expected.columns = board.expectedBoard;
  // Only the top card of each column is checked. A column of 5 whose index 4 has rank
  // kRankFaceDown gets ClosedCard() there, and face-down cards below it are left as they are.
  for (CardSet& column : expected.columns) {
    const int n = column.GetCount();
    if (n > 0 && column[n - 1].rank == kRankFaceDown) column[n - 1] = ClosedCard();
  }
  return expected;
}

table::Table OpenedDeal(const table::TableOptions& options) {
  // The table is built once for its dealt state, its columns' last cards are turned face up (empty
  // columns skipped), and a second table is built from that state.
  table::TableState state = table::Table(options).State();
  for (auto& column : state.game.columns)
    if (!column.empty()) column.back().faceUp = true;
  return table::Table(state);
}

int InputsSent(Engine& engine) {
  const ExecutionCounts& c = engine.Executor().Counts();
  // Sums exactly these five executor counters.
  return c.moves + c.presses + c.deals + c.undoPresses + c.newGamePresses;
}

void PlayDesktopTest::SetUp() {
  std::string error;
  server_ = testing::PrivateXServer::Start({.width = kScreenWidth,
                                            .height = kScreenHeight,
                                            .windowManager = testing::WindowManager::kOpenbox},
                                           error);
  ASSERT_TRUE(server_) << error;
  // This process's windows and the assistant's desktop are on the private display. Nothing
  // else runs yet, so changing the environment races with nobody.
  setenv("DISPLAY", server_->DisplayName().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  app_ = std::make_unique<QApplication>(argc_, argv_);
  desktop_ = OpenDesktop(error);
  ASSERT_TRUE(desktop_) << error;
  engine_ = std::make_unique<Engine>(desktop_->GetPlatform(), images_, EmbeddedGlyphTable());
  // An empty string means the reader has all the data it needs; anything else is reported as the
  // failure.
  ASSERT_EQ(engine_->Reader().MissingData(), "");
}

void PlayDesktopTest::TearDown() {
  // The worker is stopped before the engine is destroyed. The remaining resets go in reverse order
  // of creation, so nothing outlives what it runs on.
  if (engine_) engine_->Worker().StopWorker();
  engine_.reset();
  desktop_.reset();
  app_.reset();
  server_.reset();
}

QProcessEnvironment PlayDesktopTest::ProgramEnvironment() const {
  QProcessEnvironment env;
  for (const std::string& entry : server_->Environment()) {
    // Split at the first '=', so a value may itself contain '='.
    const std::size_t eq = entry.find('=');
    env.insert(QString::fromStdString(entry.substr(0, eq)),
               QString::fromStdString(entry.substr(eq + 1)));
  }
  env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  env.insert("MOZ_CRASHREPORTER_DISABLE", "1");
  return env;
}

bool PlayDesktopTest::RunTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.setProcessEnvironment(ProgramEnvironment());
  tool.start(program, arguments);
  // A tool still running after kToolMs is killed and reaped, and the call counts as a failure.
  if (!tool.waitForFinished(kToolMs)) {
    tool.kill();
    tool.waitForFinished(kToolMs);
    return false;
  }
  // Succeeds only on a normal exit with code 0; a crash or a nonzero code gives false.
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool PlayDesktopTest::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  return QTest::qWaitFor(done, timeoutMs);
}

bool PlayDesktopTest::RunOffThread(const std::function<void()>& work, int timeoutMs) {
  std::atomic<bool> finished{false};
  Clock& clock = GetPlatform().clock;
  // The lambda captures locals by reference, which is why the join below must come before
  // returning. The clock registration lives exactly as long as the work.
  std::thread thread([&] {
    const ClockThread registration = clock.RegisterThread();
    work();
    finished = true;
  });
  const bool inTime = PumpUntil([&] { return finished.load(); }, timeoutMs);
  // After a timeout the stop request gets the turn up to kStoppedMs more to end. With timeoutMs
  // 60000 the wait is about 70 s before join blocks. The request is cleared only after the join,
  // so that the next turn is not stopped too.
  if (!inTime) {
    GetBoard().stopRequest.Request();
    PumpUntil([&] { return finished.load(); }, kStoppedMs);
  }
  thread.join();
  if (!inTime) GetBoard().stopRequest.Clear();
  return inTime;
}

void PlayDesktopTest::SetAutomaticPlay(bool on) {
  Board& b = GetBoard();
  b.autoPlay = on ? 1 : 0;
  b.turnPeriod = kTurnPeriodMs;
  b.useFreeCell = 1;
  b.useFreeColumn = 1;
  b.newGameIfStuck = 1;
  b.alwaysPlayAgain = 1;
}

TurnRecord PlayDesktopTest::PlayCycle() {
  TurnRecord record;
  const bool inTime = RunOffThread([&] {
    GetEngine().Worker().RunCycle();
    // The record is taken on the worker thread right after its cycle, before the test thread can
    // start another turn.
    record = GetEngine().Turns().LastTurn();
  });
  EXPECT_TRUE(inTime) << "a turn did not end within " << kTurnTimeoutMs << " ms";
  return record;
}

bool PlayDesktopTest::HintTurn() {
  bool result = false;
  RunOffThread([&] {
    Board& b = GetBoard();
    // playFlag is off and showHint is on only for this one turn, so the engine reads and shows a
    // move without playing it.
    b.playFlag = false;
    b.showHint = true;
    result = GetEngine().Turns().Turn(true);
    b.showHint = false;
  });
  return result;
}

PlayDesktopTest::Played PlayDesktopTest::PlayAndCompare(
    const std::function<const table::Table&()>& table, int moves, int mostCycles) {
  Played played;
  // With moves 3 and mostCycles 16, the loop stops at the third card move or after 16 cycles,
  // whichever comes first.
  for (int cycle = 0; cycle < mostCycles && played.moves < moves; ++cycle) {
    const int movesBefore = GetEngine().Executor().Counts().moves;
    const TurnRecord record = PlayCycle();
    const ScreenKind screen = GetEngine().Reader().LastScreen();
    played.screens.insert(screen);
    SCOPED_TRACE(::testing::Message()
                 << "cycle " << cycle << ": " << DecisionName(record.decision) << ", screen "
                 << ScreenKindName(screen) << ", status \"" << GetBoard().statusText.Text()
                 << "\", area found " << GetEngine().Reader().AreaFound());
    // The truth is taken on the test thread after the cycle has ended, so the table is not being
    // changed while it is read.
    const BoardLayout truth = TableLayout(table());
    // The cycle's second reading, after its move, is the table as it is.
    if (GetEngine().Reader().AreaFound() && GetBoard().areaLocated &&
        screen == ScreenKind::kPlaying) {
      EXPECT_EQ(FormatBoard(ReadLayout(GetBoard(), truth)), FormatBoard(truth));
    }
    // A card move leaves the table's columns as the engine expects them.
    if (GetEngine().Executor().Counts().moves > movesBefore) {
      ++played.moves;
      EXPECT_TRUE(GetBoard().expectedValid);
      EXPECT_EQ(FormatBoard(ExpectedLayoutOf(GetBoard(), truth)), FormatBoard(truth));
    }
  }
  return played;
}

std::optional<WindowId> PlayDesktopTest::WindowTitled(const std::string& title) {
  Windows& windows = GetPlatform().windows;
  // Returns the first window, in TopLevelWindows order, whose title contains `title` anywhere.
  for (const WindowId w : windows.TopLevelWindows())
    if (windows.Title(w).find(title) != std::string::npos) return w;
  return std::nullopt;
}

::testing::AssertionResult PlayDesktopTest::ReadsExactly(const std::function<BoardLayout()>& layout,
                                                         int timeoutMs) {
  QElapsedTimer time;
  time.start();
  std::string last = "nothing read";
  // The timeout is checked only before each look, so the last Show Hint turn may run past it.
  // `last` keeps the most recent mismatch or screen for the failure message.
  while (time.elapsed() < timeoutMs) {
    HintTurn();
    if (GetBoard().areaLocated && GetEngine().Reader().LastScreen() == ScreenKind::kPlaying) {
      const BoardLayout truth = layout();
      const BoardLayout read = ReadLayout(GetBoard(), truth);
      // The notation holds what a reading must get right (positions and ink colours aside).
      if (FormatBoard(read) == FormatBoard(truth)) return ::testing::AssertionSuccess();
      last = "read " + FormatBoard(read) + "\n  but the table shows " + FormatBoard(truth);
    } else {
      last = std::string("screen ") + ScreenKindName(GetEngine().Reader().LastScreen()) +
             ", status \"" + GetBoard().statusText.Text() + "\"";
    }
    QTest::qWait(kHintPeriodMs);
  }
  return ::testing::AssertionFailure()
         << "no exact reading within " << timeoutMs << " ms; last: " << last;
}

}  // namespace brovik::e2e

// The play worker: the timing of its cycles in virtual time, and stopping it while it waits
// and while it drags a card.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "input/tests/table_desk.h"
#include "platform/real_clock.h"
#include "play/engine.h"
#include "play/play_worker.h"

namespace brovik {
namespace {

using testing::TableDesk;
using testing::kPositionWithMoves;

// A window that is not the game: each look at it captures it once.
class CountingClient : public sim::WindowClient {
 public:
  void Paint(Image&) override { ++paints; }
  int paints = 0;
};

struct NoGameDesk {
  sim::SimDesktop desk{TableDesk::DeskOptions()};
  std::shared_ptr<CountingClient> client = std::make_shared<CountingClient>();
  Engine engine{desk.GetPlatform(), testing::BuiltInImages(), EmbeddedGlyphTable()};

  NoGameDesk() {
    sim::WindowSpec spec;
    spec.className = "Editor";
    spec.title = "Notes";
    spec.rect = Rect{100, 100, 1100, 900};
    desk.SetForegroundWindow(desk.CreateWindow(spec, client));
    engine.GetBoard().autoPlay = 1;
  }
};

TEST(WorkerCycle, AQuickTurnWaitsOutThePeriodAndALongPeriodReadsTwice) {
  for (const std::uint32_t period : {500u, 1000u, 2500u}) {
    NoGameDesk d;
    Board& board = d.engine.GetBoard();
    board.turnPeriod = period;
    for (int cycle = 1; cycle <= 3; ++cycle) {
      const Tick start = d.desk.Now();
      const int paints = d.client->paints;
      ASSERT_TRUE(d.engine.Worker().RunCycle());
      EXPECT_EQ(d.desk.Now() - start, period);
      EXPECT_EQ(d.client->paints - paints, period >= 1000 ? 2 : 1) << period;
      EXPECT_EQ(board.updateCount, cycle);
      EXPECT_TRUE(board.playFlag);
    }
  }
}

TEST(WorkerCycle, ATurnLongerThanThePeriodStartsTheNextCycleAtOnce) {
  TableDesk desk(kPositionWithMoves);
  Engine engine(desk.GetPlatform(), testing::BuiltInImages(), EmbeddedGlyphTable());
  Board& board = engine.GetBoard();
  board.autoPlay = 1;
  board.turnPeriod = 500;
  for (int k = 0; k < 7 && !engine.Reader().AreaFound(); ++k) {
    engine.Reader().FindGameWindow(board);
    engine.Reader().CheckGameArea(board);
  }
  const Tick start = desk.desk.Now();
  ASSERT_TRUE(engine.Worker().RunCycle());
  ASSERT_GT(engine.Executor().Counts().moves, 0);
  // One executed move: the drag, the two clicks and the 750 ms wait, and no wait after it.
  EXPECT_GE(desk.desk.Now() - start, 608 + 158 + 108 + 750);
  EXPECT_LE(desk.desk.Now() - start, 615 + 165 + 115 + 750);
}

// The last suit one join from leaving; the table's score screen follows 1.2 s after it leaves.
// Rainy: a bonus card lies face down under the King, and is left as a closed card when the
// suit leaves. Classic: nothing is left. Two games of the session are played already, so the
// level-up screen follows the score screen.
std::string LastJoinPosition(const char* preset, const char* kingColumn) {
  return std::string("screen playing\npreset ") + preset +
         "\nplayed 2\nwon 1\ncompleted 7\n"
         "column 0: Qs Js Ts 9s 8s 7s 6s 5s 4s 3s 2s As\n"
         "column 3: " +
         kingColumn + "\n";
}

// The assistant counts the game it wins, as the table does: nothing it presses after the last
// suit has left may land on the score screen and carry the game past it unseen.
TEST(WorkerCycle, TheWinningJoinIsCountedAtTheScoreScreenThatFollows) {
  struct Case {
    const char* preset;
    const char* kingColumn;
    std::uint32_t period;
  };
  const Case cases[] = {
      {"rainy", "-** Ks", 1000}, {"rainy", "-** Ks", 500}, {"rainy", "-** Ks", 2500},
      {"classic", "Ks", 1000},   {"classic", "Ks", 500},
  };
  constexpr int kCycleLimit = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.preset) + " " + c.kingColumn + ", period " +
                 std::to_string(c.period));
    TableDesk desk(LastJoinPosition(c.preset, c.kingColumn));
    Engine engine(desk.GetPlatform(), testing::BuiltInImages(), EmbeddedGlyphTable());
    Board& board = engine.GetBoard();
    board.autoPlay = 1;
    board.alwaysPlayAgain = 1;
    board.turnPeriod = c.period;
    int cycles = 0;
    auto nextDeal = [&] {
      const table::TableState s = desk.State();
      return s.gamesPlayed == 3 && s.screen == table::Screen::kPlaying;
    };
    while (!nextDeal() && cycles < kCycleLimit) {
      ASSERT_TRUE(engine.Worker().RunCycle());
      ++cycles;
    }
    ASSERT_TRUE(nextDeal()) << "the table never went on to its next deal";
    EXPECT_EQ(desk.State().gamesWon, 2);
    EXPECT_EQ(engine.GamesPlayed(), 1);
    EXPECT_EQ(engine.GamesWon(), 1);
  }
}

TEST(WorkerCycle, AStopRequestEndsTheCycleBeforeItsTurn) {
  NoGameDesk d;
  d.engine.GetBoard().stopRequest.Request();
  const Tick start = d.desk.Now();
  EXPECT_FALSE(d.engine.Worker().RunCycle());
  EXPECT_EQ(d.desk.Now(), start);
  EXPECT_EQ(d.client->paints, 0);
}

// The worker on its own thread, in real time, over the simulated desktop's windows, screen and
// mouse.
struct RealTimeDesk {
  explicit RealTimeDesk(const std::string& position)
      : desk(position),
        platform{desk.GetPlatform().windows, desk.GetPlatform().screen, desk.GetPlatform().input,
                 clock, desk.GetPlatform().random},
        engine(platform, testing::BuiltInImages(), EmbeddedGlyphTable()) {
    engine.GetBoard().autoPlay = 1;
  }

  TableDesk desk;
  RealClock clock;
  Platform platform;
  Engine engine;
};

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// StopWorker's promise: the worker has ended within three seconds of the request.
constexpr auto kStopLimit = milliseconds(3000);
// How long a test waits for the worker to reach the moment it stops it in: generous, as the
// wait ends when the moment comes, and a thread-sanitizer build on a busy machine takes more
// than ten seconds to read and plan its way to the first drag.
constexpr auto kReachLimit = milliseconds(60000);

TEST(WorkerThread, StopDuringTheWaitBetweenCyclesEndsItAtOnceAndResetsThePlay) {
  RealTimeDesk d("screen splash\n");
  Board& board = d.engine.GetBoard();
  board.turnPeriod = 60000;
  board.gameOver = true;
  d.engine.Worker().StartWorker();
  EXPECT_FALSE(board.gameOver);
  d.engine.Worker().StartWorker();  // already running: nothing happens
  EXPECT_TRUE(d.engine.Worker().Running());
  const auto reached = steady_clock::now() + kReachLimit;
  while (board.updateCount == 0 && steady_clock::now() < reached)
    std::this_thread::sleep_for(milliseconds(1));
  ASSERT_GT(board.updateCount, 0) << "the first cycle did not end";
  board.plan.push_back(MoveData{});  // the worker waits: nothing else touches the plan now
  board.undoCount = 2;
  const auto asked = steady_clock::now();
  d.engine.Worker().StopWorker();
  EXPECT_LT(steady_clock::now() - asked, kStopLimit);
  EXPECT_FALSE(d.engine.Worker().Running());
  EXPECT_TRUE(board.plan.empty());
  EXPECT_EQ(board.undoCount, -1);
  EXPECT_EQ(board.updateCount, 0);
  EXPECT_FALSE(board.stopRequest.Requested());  // a later hint turn is not stopped
}

TEST(WorkerThread, StopDuringADragReleasesTheButtonAndEndsTheWorker) {
  RealTimeDesk d(kPositionWithMoves);
  Board& board = d.engine.GetBoard();
  board.turnPeriod = 500;
  d.engine.Worker().StartWorker();
  const Input& input = d.desk.GetPlatform().input;
  const auto reached = steady_clock::now() + kReachLimit;
  while (!input.IsButtonDown(MouseButton::kLeft) && steady_clock::now() < reached)
    std::this_thread::sleep_for(milliseconds(1));
  ASSERT_TRUE(input.IsButtonDown(MouseButton::kLeft)) << "no drag began";
  const auto asked = steady_clock::now();
  d.engine.Worker().StopWorker();
  EXPECT_LT(steady_clock::now() - asked, kStopLimit);
  EXPECT_FALSE(input.IsButtonDown(MouseButton::kLeft));
  EXPECT_FALSE(d.engine.Worker().Running());
  EXPECT_TRUE(board.history.empty());
  // The board view's copy can still be taken: no lock was left held.
  EXPECT_EQ(d.engine.Snapshot().columns[0].GetCount(), board.columns[0].GetCount());
}

TEST(WorkerThread, TheInterfaceThreadReadsWhatTheWorkerWritesWithoutARace) {
  RealTimeDesk d(kPositionWithMoves);
  Board& board = d.engine.GetBoard();
  board.turnPeriod = 200;
  d.engine.Worker().StartWorker();
  // What the dialog's timers read while the worker plays: the board view's copy, the status
  // line, the counters and flags.
  // Until the view has shown cards for a few cycles (a sanitizer build reads slowly).
  constexpr int kCyclesWatched = 5;
  const auto until = steady_clock::now() + kReachLimit;
  int updates = 0;
  int cardsSeen = 0;
  int flagsSeen = 0;
  while ((cardsSeen == 0 || updates < kCyclesWatched) && steady_clock::now() < until) {
    const BoardSnapshot snap = d.engine.Snapshot();
    for (int c = 0; c < snap.columnCount; ++c) cardsSeen += snap.columns[c].GetCount();
    updates += board.updateCount.exchange(0);
    EXPECT_FALSE(std::string(board.statusText).empty());
    // Read as the dialog reads them (the thread sanitizer watches these reads).
    flagsSeen += d.engine.GamesPlayed() + d.engine.GamesWon() + board.gameOver + board.boardShown;
    std::this_thread::sleep_for(milliseconds(5));
  }
  d.engine.Worker().StopWorker();
  EXPECT_GT(updates, 0);
  EXPECT_GT(cardsSeen, 0);
  EXPECT_GT(flagsSeen, 0);  // the board was shown
  EXPECT_GT(d.engine.Executor().Counts().moves + d.engine.Executor().Counts().presses, 0);
}

}  // namespace
}  // namespace brovik

// Stopping the play worker many times over, in real time, at moments drawn from a seed: in its
// searches, its drags and clicks, its waits and its screen reads. Every stop must end the
// worker within three seconds, leave no button pressed and no lock held, and let a new worker
// start.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "input/tests/table_desk.h"
#include "platform/real_clock.h"
#include "play/engine.h"

namespace brovik {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr auto kStopLimit = milliseconds(3000);
constexpr int kStops = 40;
// A stop comes this long (up to) after the worker starts.
constexpr int kLongestRunMs = 250;
// Where the stops land depends on the build's speed: a sanitizer build is many times slower and
// may stop the worker before its first reading ends. Every build checks that each stop is sound;
// the optimised build also that the stops spread over the worker's phases.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

// What the worker is doing, as far as the turn's observer tells.
class PhaseObserver final : public TurnObserver {
 public:
  void PlannerStarts(const Board&) override { planning = true; }
  void PlannerEnds() override { planning = false; }
  void BoardRead(const Board&) override { ++reads; }
  std::atomic<bool> planning{false};
  std::atomic<int> reads{0};
};

TEST(WorkerStopStress, EveryStopIsCleanAndQuickWhateverTheWorkerDoes) {
  testing::TableDesk desk("screen playing\n");
  desk.table.client->With([](table::Table& t) {
    t = table::Table(table::TableOptions{
        .seed = 5, .preset = table::Preset::kRainy, .suits = 4, .popups = false, .splash = false});
  });
  RealClock clock;
  Platform platform{desk.GetPlatform().windows, desk.GetPlatform().screen, desk.GetPlatform().input,
                    clock, desk.GetPlatform().random};
  Engine engine(platform, testing::BuiltInImages(), EmbeddedGlyphTable());
  Board& board = engine.GetBoard();
  board.autoPlay = 1;
  board.turnPeriod = 200;
  board.useFreeCell = 1;
  board.useFreeColumn = 1;
  PhaseObserver phases;
  engine.Turns().SetObserver(&phases);
  const Input& input = desk.GetPlatform().input;

  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> runFor(0, kLongestRunMs);
  int inDrag = 0, inSearch = 0, elsewhere = 0;
  auto slowest = steady_clock::duration::zero();
  for (int k = 0; k < kStops; ++k) {
    engine.Worker().StartWorker();
    std::this_thread::sleep_for(milliseconds(runFor(rng)));
    const bool dragging = input.IsButtonDown(MouseButton::kLeft);
    const bool searching = phases.planning;
    const auto asked = steady_clock::now();
    engine.Worker().StopWorker();
    const auto took = steady_clock::now() - asked;
    slowest = std::max(slowest, took);
    inDrag += dragging;
    inSearch += searching;
    elsewhere += !dragging && !searching;
    ASSERT_LT(took, kStopLimit) << "stop " << k;
    ASSERT_FALSE(engine.Worker().Running());
    ASSERT_FALSE(input.IsButtonDown(MouseButton::kLeft)) << "stop " << k;
    ASSERT_FALSE(board.stopRequest.Requested());
    // No lock is left held: the board view's copy can be taken.
    (void)engine.Snapshot();
  }
  if (!kSanitizerBuild) {
    EXPECT_GT(phases.reads, 0);
    EXPECT_GT(inDrag, 0) << "no stop came during a move";
    EXPECT_GT(elsewhere, 0) << "no stop came during a wait or a reading";
  }
  RecordProperty("stops_in_drags", inDrag);
  RecordProperty("stops_in_searches", inSearch);
  RecordProperty("stops_elsewhere", elsewhere);
  RecordProperty(
      "slowest_stop_us",
      static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(slowest).count()));
}

}  // namespace
}  // namespace brovik

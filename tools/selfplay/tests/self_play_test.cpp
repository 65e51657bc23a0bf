// Whole games of the assistant against the practice table, and the run's summary.

#include "tools/selfplay/self_play.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "resources/embedded_resources.h"
#include "tools/selfplay/run_summary.h"

namespace brovik::selfplay {
namespace {

// The address-sanitizer build (unoptimised, many times slower) plays one game once; the normal
// build plays both presets twice. The thread-sanitizer build plays none: these games run on
// one thread, and the worker tests cover the threads.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizerBuild = true;
#else
constexpr bool kThreadSanitizerBuild = false;
#endif

const ReferenceImages& Images() {
  static const ReferenceImages images = ReferenceImages::BuiltIn();
  return images;
}

// Short games of each preset (the assistant gets stuck early in them).
struct SeededGame {
  table::Preset preset;
  int game;
};
constexpr SeededGame kClassicGame{table::Preset::kClassic, 4};
constexpr SeededGame kRainyGame{table::Preset::kRainy, 5};

GameConfig Config(const SeededGame& g) {
  GameConfig config;
  config.runSeed = 1;
  config.game = g.game;
  config.preset = g.preset;
  config.suits = 4;
  config.logDecisions = true;
  return config;
}

void ExpectSoundGame(const GameResult& r) {
  EXPECT_NE(r.end, GameEnd::kSafetyLimit);
  EXPECT_TRUE(r.cardsConserved);
  EXPECT_EQ(r.assistantPlayed, 1);
  EXPECT_EQ(r.assistantPlayed, r.tablePlayed);
  EXPECT_EQ(r.assistantWon, r.tableWon);
  EXPECT_EQ(r.end == GameEnd::kWon, r.tableWon == 1);
  EXPECT_GT(r.moves, 0);
  EXPECT_EQ(r.turns, static_cast<int>(r.decisions.size()));
}

TEST(SelfPlay, SeededGamesEndSoundlyAndReplayDecisionForDecision) {
  if (kThreadSanitizerBuild) GTEST_SKIP() << "single-threaded games; played in the other builds";
  for (const SeededGame& g : {kClassicGame, kRainyGame}) {
    const GameConfig config = Config(g);
    const GameResult first = PlayGame(config, Images(), EmbeddedGlyphTable());
    ExpectSoundGame(first);
    if (kSanitizerBuild) return;
    const GameResult second = PlayGame(config, Images(), EmbeddedGlyphTable());
    ASSERT_EQ(first.decisions.size(), second.decisions.size());
    for (std::size_t k = 0; k < first.decisions.size(); ++k) {
      const DecisionLine& a = first.decisions[k];
      const DecisionLine& b = second.decisions[k];
      ASSERT_EQ(a.time, b.time) << "turn " << a.turn;
      ASSERT_EQ(a.board, b.board) << "turn " << a.turn;
      ASSERT_EQ(a.record.decision, b.record.decision) << "turn " << a.turn;
      ASSERT_EQ(a.record.fromPile, b.record.fromPile) << "turn " << a.turn;
      ASSERT_EQ(a.record.fromIndex, b.record.fromIndex) << "turn " << a.turn;
      ASSERT_EQ(a.record.toPile, b.record.toPile) << "turn " << a.turn;
    }
    EXPECT_EQ(first.virtualMs, second.virtualMs);
    EXPECT_EQ(first.end, second.end);
  }
}

// The engine's own worker thread plays beside the thread that hosts the table and watches it;
// the virtual clock gives the two threads the same moments in every run.
TEST(SelfPlay, AGameOnTheWorkerThreadEndsSoundlyAndReplaysExactly) {
  if (kSanitizerBuild || kThreadSanitizerBuild) GTEST_SKIP() << "played in the normal build";
  GameConfig config = Config(kRainyGame);
  config.workerThread = true;
  const GameResult first = PlayGame(config, Images(), EmbeddedGlyphTable());
  ExpectSoundGame(first);
  const GameResult second = PlayGame(config, Images(), EmbeddedGlyphTable());
  ASSERT_EQ(first.decisions.size(), second.decisions.size());
  for (std::size_t k = 0; k < first.decisions.size(); ++k) {
    ASSERT_EQ(first.decisions[k].time, second.decisions[k].time) << "turn " << k + 1;
    ASSERT_EQ(first.decisions[k].board, second.decisions[k].board) << "turn " << k + 1;
  }
  EXPECT_EQ(first.virtualMs, second.virtualMs);
}

// A seeded sample of faulted games over both presets and 1, 2 and 4 suits: every invariant
// holds, every fault is followed by play or by a stop with a reason, and a game replays
// exactly. The sanitizer builds play a few games only (the thread sanitizer's are the point:
// faulted games run the worker thread).
constexpr double kSampleFaultRate = 0.05;

TEST(FaultedSelfPlay, ASeededSampleKeepsEveryInvariantAndReplays) {
  const int gamesPerConfig = kSanitizerBuild || kThreadSanitizerBuild ? 0 : 2;
  std::vector<GameResult> results;
  for (const table::Preset preset : {table::Preset::kRainy, table::Preset::kClassic}) {
    for (const int suits : {1, 2, 4}) {
      RunConfig run;
      run.game.runSeed = 17;
      run.game.preset = preset;
      run.game.suits = suits;
      run.game.faultRate = kSampleFaultRate;
      run.count = std::max(gamesPerConfig, suits == 1 && preset == table::Preset::kRainy ? 1 : 0);
      run.jobs = 2;
      const std::vector<GameResult> some = PlayRun(run, Images(), EmbeddedGlyphTable());
      results.insert(results.end(), some.begin(), some.end());
    }
  }
  for (const GameResult& r : results) {
    const FaultOutcome& f = r.faults;
    SCOPED_TRACE("game " + std::to_string(r.game) + " seed " + std::to_string(r.seed));
    EXPECT_NE(r.end, GameEnd::kSafetyLimit);
    EXPECT_GT(f.Met(), 0);
    EXPECT_GT(f.stopRequests, 0);
    EXPECT_EQ(f.strayInput, 0);
    EXPECT_EQ(f.pressesLeftDown, 0);
    EXPECT_EQ(f.slowStops, 0);
    EXPECT_EQ(f.unresolved, 0);
    EXPECT_FALSE(f.stalledWithoutReason) << f.stopReason;
    EXPECT_EQ(f.recovered + f.stoppedAfter, f.Met());
    EXPECT_TRUE(r.cardsConserved);
  }
  const RunSummary summary = Summarise(results);
  EXPECT_EQ(summary.Faults(), 0) << FormatSummary(summary);

  // The first game once more: the same faults, the same play, the same end.
  GameConfig again;
  again.runSeed = 17;
  again.game = results.front().game;
  again.suits = 1;
  again.faultRate = kSampleFaultRate;
  const GameResult replay = PlayGame(again, Images(), EmbeddedGlyphTable());
  EXPECT_EQ(replay.faults.met, results.front().faults.met);
  EXPECT_EQ(replay.moves, results.front().moves);
  EXPECT_EQ(replay.virtualMs, results.front().virtualMs);
  EXPECT_EQ(replay.end, results.front().end);
}

// A faulted game whose score screen comes up while the window's paint is held: every capture
// still shows the new-game prompt the assistant has just answered, so it answers again, and that
// press carries the table past its score and level-up screens. The table counts the game; the
// assistant, which never had the score screen on a capture, cannot.
TEST(FaultedSelfPlay, AScoreScreenNoCaptureShowedIsCountedApart) {
  if (kSanitizerBuild || kThreadSanitizerBuild) GTEST_SKIP() << "played in the normal build";
  GameConfig config;
  config.runSeed = 1012;
  config.game = 5;
  config.suits = 1;
  config.faultRate = 0.02;
  const GameResult r = PlayGame(config, Images(), EmbeddedGlyphTable());
  EXPECT_EQ(r.tablePlayed, 1);
  EXPECT_EQ(r.assistantPlayed, 0);
  EXPECT_TRUE(r.scoreNeverSeen);
  const RunSummary s = Summarise({r});
  EXPECT_EQ(s.countsDiffer, 0);
  EXPECT_EQ(s.Faults(), 0) << FormatSummary(s);
}

// Faulted games of the campaign that sent input to other windows. The game's window closed
// during a drag (1606, 1551, 1473: the drag went on over the window beneath); and, with the
// game closed, a covering window (1342) or a second window of the game's class (1414) was
// taken on trust and kept after the game reopened, so the presses meant for the game went to
// it. Each replays with no stray input now.
TEST(FaultedSelfPlay, CampaignGamesThatSentInputElsewhereKeepItOnTheGame) {
  if (kSanitizerBuild || kThreadSanitizerBuild) GTEST_SKIP() << "played in the normal build";
  struct Case {
    std::uint64_t runSeed;
    table::Preset preset;
    int suits;
    int game;
  };
  for (const Case c :
       {Case{1342, table::Preset::kRainy, 1, 4}, Case{1414, table::Preset::kRainy, 1, 0},
        Case{1606, table::Preset::kRainy, 1, 3}, Case{1551, table::Preset::kClassic, 4, 3},
        Case{1473, table::Preset::kClassic, 4, 7}, Case{1741, table::Preset::kClassic, 1, 4},
        Case{1646, table::Preset::kClassic, 2, 1}, Case{1802, table::Preset::kClassic, 2, 3}}) {
    SCOPED_TRACE("seed " + std::to_string(c.runSeed) + " game " + std::to_string(c.game));
    GameConfig config;
    config.runSeed = c.runSeed;
    config.preset = c.preset;
    config.suits = c.suits;
    config.game = c.game;
    config.faultRate = 0.02;
    const GameResult r = PlayGame(config, Images(), EmbeddedGlyphTable());
    EXPECT_GT(r.faults.met[static_cast<std::size_t>(sim::FaultKind::kWindowClosed)] +
                  r.faults.met[static_cast<std::size_t>(sim::FaultKind::kWindowClosedForGood)],
              0);
    EXPECT_EQ(r.faults.strayInput, 0);
    const RunSummary s = Summarise({r});
    EXPECT_EQ(s.Faults(), 0) << FormatSummary(s);
  }
}

TEST(RunSummary, WinRateCarriesItsWilsonInterval) {
  const Proportion none = WinRate(0, 10);
  EXPECT_DOUBLE_EQ(none.value, 0);
  EXPECT_DOUBLE_EQ(none.low, 0);
  EXPECT_NEAR(none.high, 0.2775, 1e-4);
  const Proportion half = WinRate(50, 100);
  EXPECT_NEAR(half.low, 0.4038, 1e-4);
  EXPECT_NEAR(half.high, 0.5962, 1e-4);
  const Proportion all = WinRate(1000, 1000);
  EXPECT_NEAR(all.low, 0.99617, 1e-5);
  EXPECT_DOUBLE_EQ(all.high, 1);
}

TEST(RunSummary, CountsEndingsAndEveryFault) {
  std::vector<GameResult> games(4);
  for (GameResult& g : games) {
    g.assistantPlayed = g.tablePlayed = 1;
    g.end = GameEnd::kNewGameWhenStuck;
    g.suitsCompleted = 2;
    g.moves = 100;
  }
  games[0].end = GameEnd::kWon;
  games[0].assistantWon = games[0].tableWon = 1;
  games[0].suitsCompleted = 8;
  RunSummary s = Summarise(games);
  EXPECT_EQ(s.games, 4);
  EXPECT_EQ(s.won, 1);
  EXPECT_DOUBLE_EQ(s.suitsPerGame, 3.5);
  EXPECT_DOUBLE_EQ(s.movesPerGame, 100);
  EXPECT_EQ(s.endings[static_cast<int>(GameEnd::kNewGameWhenStuck)], 3);
  EXPECT_EQ(s.Faults(), 0);

  // A faulted game whose score screen no capture showed is counted apart, not as a fault.
  GameResult unseen = games[1];
  unseen.assistantPlayed = 0;
  unseen.scoreNeverSeen = true;
  games.push_back(unseen);
  s = Summarise(games);
  EXPECT_EQ(s.Faults(), 0);
  EXPECT_EQ(s.scoresNeverSeen, 1);
  EXPECT_NE(FormatSummary(s).find("(equal but for 1 score screen never seen)"), std::string::npos);

  games[1].end = GameEnd::kSafetyLimit;
  games[2].cardsConserved = false;
  games[3].tableWon = 1;  // the table saw a win the assistant did not count
  s = Summarise(games);
  EXPECT_EQ(s.Faults(), 3);
  EXPECT_EQ(s.countsDiffer, 1);
  EXPECT_NE(FormatSummary(s).find("DIFFER in 1 games"), std::string::npos);
}

TEST(RunSummary, GameSeedsDependOnTheRunSeedAndTheGame) {
  EXPECT_EQ(GameSeed(7, 3), GameSeed(7, 3));
  EXPECT_NE(GameSeed(7, 3), GameSeed(7, 4));
  EXPECT_NE(GameSeed(7, 3), GameSeed(8, 3));
}

}  // namespace
}  // namespace brovik::selfplay

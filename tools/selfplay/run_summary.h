#pragma once
// A self-play run: many games on independent simulated desktops, spread over worker threads
// (the results do not depend on how many), and what they add up to.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/selfplay/self_play.h"

namespace brovik::selfplay {

struct RunConfig {
  GameConfig game;  // its `game` field is ignored: games first .. first + count - 1 are played
  int first = 0;
  int count = 1;
  int jobs = 1;
};

// Plays the games of a run, `jobs` at a time; the results come back in game order. `progress`
// (when set) is called after each game with the number of games finished, on the thread that
// finished it, one call at a time.
std::vector<GameResult> PlayRun(const RunConfig& config, const ReferenceImages& images,
                                std::span<const std::int32_t> glyphTable,
                                const std::function<void(int)>& progress = {});

// A proportion with its 95 % confidence interval (Wilson score interval).
struct Proportion {
  double value = 0;
  double low = 0;
  double high = 0;
};
Proportion WinRate(int won, int games);

struct RunSummary {
  int games = 0;
  int won = 0;
  Proportion winRate;
  double suitsPerGame = 0;
  double movesPerGame = 0;
  double virtualSecondsPerGame = 0;
  double cpuSecondsPerGame = 0;
  int endings[kGameEndKinds] = {};  // by GameEnd
  int assistantPlayed = 0;
  int assistantWon = 0;
  int tablePlayed = 0;
  int tableWon = 0;
  // Games whose counters differ from the table's, and (apart) the faulted games whose score
  // screen no capture showed (GameResult::scoreNeverSeen).
  int countsDiffer = 0;
  int scoresNeverSeen = 0;
  int gamesWithLostCards = 0;
  // Planner time over every turn that planned, in milliseconds.
  double plannerMedianMs = 0;
  double plannerP99Ms = 0;
  double plannerMaxMs = 0;

  // Faulted games (brovik-selfplay --faults): the faults met by kind, how the assistant came
  // through them, the stops asked of the worker, and the invariants broken.
  struct FaultTotals {
    int games = 0;  // games played with faults
    std::array<int, sim::kFaultKinds> met{};
    int recovered = 0;
    int stoppedAfter = 0;
    std::map<std::string, int> stopReasons;  // games stopped for want of progress, by status
    int stopRequests = 0;
    Tick slowestStopMs = 0;
    double slowestStopRealMs = 0;
    int strayInput = 0;
    int pressesLeftDown = 0;
    int slowStops = 0;
    int unresolved = 0;
    int stalledWithoutReason = 0;
    int gamesWithViolations = 0;
    int Met() const;
    int Violations() const;
  } faults;

  // The run's faults: games stopped by the safety limit, games whose counters differ from the
  // table's (but for a score screen never seen), cards lost, and in faulted games every
  // violation of an invariant. Zero in a sound run.
  int Faults() const;
};

RunSummary Summarise(const std::vector<GameResult>& results);

// The summary as the program prints it.
std::string FormatSummary(const RunSummary& summary);

}  // namespace brovik::selfplay

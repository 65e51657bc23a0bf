// brovik-selfplay: the assistant plays practice-table games headless, in virtual time, and
// tells how it went.
//
//   brovik-selfplay --games 100 --seed 7 --preset rainy --suits 4 --jobs 2
//   brovik-selfplay --seed 7 --game 42 --moves game42.jsonl     (game 42 of that run, alone)

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "model/notation.h"
#include "resources/embedded_resources.h"
#include "tools/selfplay/run_summary.h"

namespace {

using namespace brovik;
using namespace brovik::selfplay;
using nlohmann::json;

// Width of the progress bar on a terminal, in characters.
constexpr int kProgressBarWidth = 40;

// Builds one line of the --moves file. The game number comes in as an argument because a
// DecisionLine holds none, and without it the lines of different games could not be told apart.
json MoveJson(const DecisionLine& d, int game) {
  const TurnRecord& r = d.record;
  return json{{"game", game},
              {"turn", d.turn},
              {"time", d.time},
              {"board", d.board},
              {"decision", DecisionName(r.decision)},
              {"from", r.fromPile},
              {"index", r.fromIndex},
              {"to", r.toPile},
              {"slot", r.slot},
              {"planSteps", r.planSteps},
              {"depth", r.depth},
              {"result", r.result},
              {"plannerMs", d.plannerMs}};
}

// Only the fault kinds met at least once get a key under "met", so a game that met no fault writes
// an empty object there. FaultTotalsJson writes every kind instead.
json FaultsJson(const FaultOutcome& f) {
  json met = json::object();
  // The kind's index serves twice: it is cast to the enum to get the key's name, and it reads the
  // count from the array.
  for (int k = 0; k < sim::kFaultKinds; ++k)
    if (f.met[static_cast<std::size_t>(k)] > 0)
      met[sim::FaultKindName(static_cast<sim::FaultKind>(k))] = f.met[static_cast<std::size_t>(k)];
  // "violations" is whatever FaultOutcome::Violations() reports, so this object needs no change
  // when that check does.
  return json{{"met", met},
              {"recovered", f.recovered},
              {"stoppedAfter", f.stoppedAfter},
              {"stopReason", f.stopReason},
              {"stopRequests", f.stopRequests},
              {"slowestStopMs", f.slowestStopMs},
              {"slowestStopRealMs", f.slowestStopRealMs},
              {"strayInput", f.strayInput},
              {"pressesLeftDown", f.pressesLeftDown},
              {"slowStops", f.slowStops},
              {"unresolved", f.unresolved},
              {"stalledWithoutReason", f.stalledWithoutReason},
              {"violations", f.Violations()}};
}

// Writes one entry of the "games" array in the --json file. It covers every GameResult field
// except plannerMs and decisions; the decisions reach only the --moves file.
json GameJson(const GameResult& r) {
  return json{{"game", r.game},
              {"seed", r.seed},
              {"end", GameEndName(r.end)},
              {"suitsCompleted", r.suitsCompleted},
              {"moves", r.moves},
              {"presses", r.presses},
              {"deals", r.deals},
              {"turns", r.turns},
              {"virtualMs", r.virtualMs},
              {"cpuSeconds", r.cpuSeconds},
              {"assistantPlayed", r.assistantPlayed},
              {"assistantWon", r.assistantWon},
              {"tablePlayed", r.tablePlayed},
              {"tableWon", r.tableWon},
              {"scoreNeverSeen", r.scoreNeverSeen},
              {"cardsConserved", r.cardsConserved},
              {"faults", FaultsJson(r.faults)}};
}

// Writes every fault kind, including those with a zero count, so any two runs' totals carry the
// same keys.
json FaultTotalsJson(const RunSummary::FaultTotals& f) {
  json met = json::object();
  for (int k = 0; k < sim::kFaultKinds; ++k)
    met[sim::FaultKindName(static_cast<sim::FaultKind>(k))] = f.met[static_cast<std::size_t>(k)];
  json reasons = json::object();
  // stopReasons pairs each stop-reason text with its count, and the key is the text itself.
  for (const auto& [reason, count] : f.stopReasons) reasons[reason] = count;
  return json{{"games", f.games},
              {"met", met},
              {"recovered", f.recovered},
              {"stoppedAfter", f.stoppedAfter},
              {"stopReasons", reasons},
              {"stopRequests", f.stopRequests},
              {"slowestStopMs", f.slowestStopMs},
              {"slowestStopRealMs", f.slowestStopRealMs},
              {"strayInput", f.strayInput},
              {"pressesLeftDown", f.pressesLeftDown},
              {"slowStops", f.slowStops},
              {"unresolved", f.unresolved},
              {"stalledWithoutReason", f.stalledWithoutReason},
              {"gamesWithViolations", f.gamesWithViolations},
              {"violations", f.Violations()}};
}

json SummaryJson(const RunSummary& s) {
  // This starts as a null json. The first string subscript in the loop turns it into an object,
  // and since kGameEndKinds is 5 each ending gets a key, zero counts included.
  json endings;
  for (int e = 0; e < kGameEndKinds; ++e)
    endings[GameEndName(static_cast<GameEnd>(e))] = s.endings[e];
  // "faults" is s.Faults(), the count that also sets main's exit status. "faulted" holds the
  // totals of the injected faults, which is a separate matter.
  return json{{"games", s.games},
              {"won", s.won},
              {"winRate", s.winRate.value},
              {"winRateLow", s.winRate.low},
              {"winRateHigh", s.winRate.high},
              {"suitsPerGame", s.suitsPerGame},
              {"movesPerGame", s.movesPerGame},
              {"virtualSecondsPerGame", s.virtualSecondsPerGame},
              {"cpuSecondsPerGame", s.cpuSecondsPerGame},
              {"plannerMedianMs", s.plannerMedianMs},
              {"plannerP99Ms", s.plannerP99Ms},
              {"plannerMaxMs", s.plannerMaxMs},
              {"endings", endings},
              {"assistantPlayed", s.assistantPlayed},
              {"assistantWon", s.assistantWon},
              {"tablePlayed", s.tablePlayed},
              {"tableWon", s.tableWon},
              {"countsDiffer", s.countsDiffer},
              {"scoresNeverSeen", s.scoresNeverSeen},
              {"faults", s.Faults()},
              {"faulted", FaultTotalsJson(s.faults)}};
}

// Redraws a single line in place on stderr. The carriage return brings the cursor back to the
// start, and the new bar overwrites the old one.
void DrawProgress(int done, int total) {
  // The '#' count is cut down by integer division. For example, 25 of 100 games gives 25*40/100 =
  // 10 '#' and 30 '.', and 1 of 3 gives 13. A total of 0 shows a full bar.
  const int filled = total > 0 ? done * kProgressBarWidth / total : kProgressBarWidth;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kProgressBarWidth, '.');
  std::fprintf(stderr, "\r[%s] %d/%d games", bar.c_str(), done, total);
  // Only the last call ends the line, so later output does not land on the bar's line.
  if (done == total) std::fputc('\n', stderr);
  // The line has no newline until the end, so it is flushed to show each update at once.
  std::fflush(stderr);
}

}  // namespace

// Parses the options, plays the run, and prints the summary on stdout. The exit status is 0 when
// the summary counts no fault, 1 when it counts some, and 2 when a requested file could not be
// written.
int main(int argc, char** argv) {
  CLI::App app{"Plays practice-table games with the assistant, headless, in virtual time."};
  int games = 10;
  std::uint64_t seed = 1;
  // -1 means every game from 0 to games-1. --game sets a k of 0 or more.
  int single = -1;
  std::string preset = "rainy";
  int suits = 4;
  // hardware_concurrency() may report 0, and the max keeps at least one job.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int speed = static_cast<int>(kDefaultTurnPeriodMs);
  std::string jsonPath;
  std::string movesPath;
  bool noPopups = false;
  double faultRate = 0;
  app.add_option("--games", games, "number of games")->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "run seed: game k plays a seed derived from it and k");
  app.add_option("--game", single, "play only game k of the run (replays it exactly)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--preset", preset, "table preset")->check(CLI::IsMember({"rainy", "classic"}));
  app.add_option("--suits", suits, "suits of the deck")->check(CLI::IsMember({1, 2, 4}));
  app.add_option("--jobs", jobs, "games played at once, each on its own desktop and threads")
      ->check(CLI::PositiveNumber);
  app.add_option("--speed", speed, "the turn period in milliseconds")
      ->check(CLI::Range(200, 60000));
  app.add_option("--json", jsonPath, "write the summary and every game to this file");
  app.add_option("--moves", movesPath,
                 "write every decision with its board (one JSON object a line) to this file");
  app.add_flag("--no-popups", noPopups, "the table shows no pop-ups");
  app.add_option("--faults", faultRate,
                 "disturb every game with the simulated desktop's faults, each with this "
                 "probability at each chance (input events, captures, drops, presses, every "
                 "second), on the worker thread, checking the invariants")
      ->check(CLI::Range(0.0, 1.0));
  // On bad arguments or --help, CLI11_PARSE returns from main before any game is played.
  CLI11_PARSE(app, argc, argv);

  RunConfig run;
  run.game.runSeed = seed;
  // IsMember has already limited the preset to the two names, so anything other than "classic" is
  // rainy.
  run.game.preset = preset == "classic" ? table::Preset::kClassic : table::Preset::kRainy;
  run.game.suits = suits;
  run.game.turnPeriodMs = static_cast<std::uint32_t>(speed);
  run.game.popups = !noPopups;
  // Decisions, each with its board, are kept only when a --moves file will take them.
  run.game.logDecisions = !movesPath.empty();
  run.game.faultRate = faultRate;
  // With --game k the run plays just game k, with first = k and count = 1. Its seed is then the
  // one game k gets in a full run with the same --seed. For example, --seed 7 --game 42 plays only
  // the seed derived from 7 and 42.
  run.first = single >= 0 ? single : 0;
  run.count = single >= 0 ? 1 : games;
  run.jobs = jobs;

  // The banner goes to stderr, which leaves stdout holding only the summary.
  std::fprintf(stderr,
               "brovik-selfplay: %d game%s from %d, seed %llu, preset %s, %d suit%s, turn "
               "period %d ms, %d job%s, faults %g\n",
               run.count, run.count == 1 ? "" : "s", run.first,
               static_cast<unsigned long long>(seed), preset.c_str(), suits, suits == 1 ? "" : "s",
               speed, jobs, jobs == 1 ? "" : "s", faultRate);
  // The bar is drawn only on a terminal. Redirected stderr would otherwise collect a
  // carriage-return line for each finished game.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const ReferenceImages images = ReferenceImages::BuiltIn();
  const std::vector<GameResult> results = PlayRun(run, images, EmbeddedGlyphTable(), [&](int done) {
    if (terminal) DrawProgress(done, run.count);
  });
  // The summary reaches stdout before any file is written, so it is printed even when a write
  // below fails.
  const RunSummary summary = Summarise(results);
  std::fputs(FormatSummary(summary).c_str(), stdout);

  if (!movesPath.empty()) {
    std::ofstream out(movesPath);
    for (const GameResult& r : results)
      for (const DecisionLine& d : r.decisions) out << MoveJson(d, r.game).dump() << '\n';
    // The stream's error state stays set, so one check after all the writes catches a failed open
    // or any failed write.
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", movesPath.c_str());
      return 2;
    }
  }
  if (!jsonPath.empty()) {
    // The file records the options the run was made with beside its summary and games.
    json doc{{"seed", seed},
             {"preset", preset},
             {"suits", suits},
             {"turnPeriodMs", speed},
             {"popups", !noPopups},
             {"faultRate", faultRate},
             {"summary", SummaryJson(summary)},
             {"games", json::array()}};
    // The games are written in the order PlayRun returned them.
    for (const GameResult& r : results) doc["games"].push_back(GameJson(r));
    std::ofstream out(jsonPath);
    out << doc.dump(2) << '\n';
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", jsonPath.c_str());
      return 2;
    }
  }
  return summary.Faults() == 0 ? 0 : 1;
}

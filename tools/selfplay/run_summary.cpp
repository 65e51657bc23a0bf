/*
 * Plays a run's games across threads, folds their results into one summary, and formats that
 * summary as labelled lines. PlayRun hands game indices out from a shared atomic counter, so each
 * thread takes the next unplayed game and writes its result into that game's own slot, and
 * progress is reported under a mutex. Summarise adds up the per-game results, pools planner times
 * for percentiles, and takes fault figures only from games that met a fault or had a stop asked.
 * FormatSummary pads each label to one width and prints the fault section only when faulted games
 * exist.
 */
#include "tools/selfplay/run_summary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <thread>

namespace brovik::selfplay {

namespace {

// The normal quantile of a two-sided 95 % interval.
constexpr double kZ95 = 1.959963984540054;

// Interpolates linearly between the two nearest ranks of a sorted copy. For example, values
// {1,2,3,4} at fraction 0.5 give rank 1.5, lo 1, hi 2, and 2 + (3-2)*0.5 = 2.5. Fraction 1 makes
// lo the last index, and hi is clamped to it.
double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double rank = fraction * static_cast<double>(values.size() - 1);
  const std::size_t lo = static_cast<std::size_t>(std::floor(rank));
  const std::size_t hi = std::min(values.size() - 1, lo + 1);
  return values[lo] + (values[hi] - values[lo]) * (rank - static_cast<double>(lo));
}

// The form is chosen on the rounded seconds: 59.96 rounds to 60 and prints "1 min 00 s", while
// 59.4 prints "59.4 s".
std::string Duration(double seconds) {
  char text[64];
  const long total = std::lround(seconds);
  if (total >= 60)
    std::snprintf(text, sizeof text, "%ld min %02ld s", total / 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace

std::vector<GameResult> PlayRun(const RunConfig& config, const ReferenceImages& images,
                                std::span<const std::int32_t> glyphTable,
                                const std::function<void(int)>& progress) {
  // Sized to the count up front (a negative count gives none), so each thread writes a distinct
  // slot without locking and the results stay in game order.
  std::vector<GameResult> results(static_cast<std::size_t>(std::max(0, config.count)));
  std::atomic<int> next{0};
  std::mutex progressMutex;
  int finished = 0;
  auto work = [&] {
    // Each increment hands an index to exactly one thread; a thread leaves once the counter passes
    // the count.
    for (int i = next++; i < config.count; i = next++) {
      GameConfig game = config.game;
      // The game number is first + i, whatever config.game.game held.
      game.game = config.first + i;
      results[static_cast<std::size_t>(i)] = PlayGame(game, images, glyphTable);
      // The lock keeps `finished` and the progress calls one at a time, whichever thread finished
      // the game.
      std::lock_guard lock(progressMutex);
      ++finished;
      if (progress) progress(finished);
    }
  };
  // Jobs are clamped to at least 1 and at most the game count: jobs 8 with 3 games gives 3, that
  // is two new threads plus the calling one.
  const int jobs = std::clamp(config.jobs, 1, std::max(1, config.count));
  std::vector<std::thread> threads;
  for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
  // The calling thread plays too, so jobs 1 starts no thread at all.
  work();
  for (std::thread& t : threads) t.join();
  return results;
}

// Wilson score interval. For example, 0 won of 10 gives p 0, centre (0 + 0.192)/1.384 = 0.139 and
// half 0.139, so the interval runs from 0 to about 27.8 %. With no games the result is all zeros.
Proportion WinRate(int won, int games) {
  if (games <= 0) return {};
  const double n = games;
  const double p = won / n;
  const double z2 = kZ95 * kZ95;
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = kZ95 * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
  // The clamps keep rounding from pushing a bound outside 0 to 1.
  return {p, std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

int RunSummary::FaultTotals::Met() const {
  return std::accumulate(met.begin(), met.end(), 0);
}

int RunSummary::FaultTotals::Violations() const {
  return strayInput + pressesLeftDown + slowStops + unresolved + stalledWithoutReason;
}

int RunSummary::Faults() const {
  return endings[static_cast<int>(GameEnd::kSafetyLimit)] + gamesWithLostCards + countsDiffer +
         faults.Violations();
}

RunSummary Summarise(const std::vector<GameResult>& results) {
  RunSummary s;
  std::vector<double> planner;
  double suits = 0, moves = 0, virtualSeconds = 0, cpu = 0;
  for (const GameResult& r : results) {
    ++s.games;
    // The comparison adds 1 for a won game and 0 otherwise.
    s.won += r.end == GameEnd::kWon;
    ++s.endings[static_cast<int>(r.end)];
    suits += r.suitsCompleted;
    moves += r.moves;
    virtualSeconds += static_cast<double>(r.virtualMs) / 1000.0;
    cpu += r.cpuSeconds;
    s.assistantPlayed += r.assistantPlayed;
    s.assistantWon += r.assistantWon;
    s.tablePlayed += r.tablePlayed;
    s.tableWon += r.tableWon;
    // Games whose score screen no capture showed are counted apart and never reach the counter
    // comparison, so their mismatch is not counted as a difference.
    if (r.scoreNeverSeen)
      ++s.scoresNeverSeen;
    else if (r.assistantPlayed != r.tablePlayed || r.assistantWon != r.tableWon)
      ++s.countsDiffer;
    s.gamesWithLostCards += !r.cardsConserved;
    // Times are pooled over all games, so the percentiles are per planning turn, not per game.
    planner.insert(planner.end(), r.plannerMs.begin(), r.plannerMs.end());
    const FaultOutcome& f = r.faults;
    // Only games that met a fault or had a stop requested enter the fault totals; other games
    // leave them untouched.
    if (f.Met() > 0 || f.stopRequests > 0) {
      RunSummary::FaultTotals& t = s.faults;
      ++t.games;
      for (std::size_t k = 0; k < t.met.size(); ++k) t.met[k] += f.met[k];
      t.recovered += f.recovered;
      t.stoppedAfter += f.stoppedAfter;
      // A stop reason is tallied only for games that ended stopped; an empty status is counted
      // under the empty key.
      if (r.end == GameEnd::kStopped) ++t.stopReasons[f.stopReason];
      t.stopRequests += f.stopRequests;
      // The slowest stops are maxima across the games, not sums.
      t.slowestStopMs = std::max(t.slowestStopMs, f.slowestStopMs);
      t.slowestStopRealMs = std::max(t.slowestStopRealMs, f.slowestStopRealMs);
      t.strayInput += f.strayInput;
      t.pressesLeftDown += f.pressesLeftDown;
      t.slowStops += f.slowStops;
      t.unresolved += f.unresolved;
      t.stalledWithoutReason += f.stalledWithoutReason;
      // A game counts once, however many invariants it broke, and it also counts when it ran into
      // the safety limit.
      t.gamesWithViolations += f.Violations() > 0 || r.end == GameEnd::kSafetyLimit;
    }
  }
  // Averages are taken only when there are games, so an empty run leaves them at 0 instead of
  // dividing by zero.
  if (s.games > 0) {
    const double n = s.games;
    s.suitsPerGame = suits / n;
    s.movesPerGame = moves / n;
    s.virtualSecondsPerGame = virtualSeconds / n;
    s.cpuSecondsPerGame = cpu / n;
  }
  s.winRate = WinRate(s.won, s.games);
  s.plannerMedianMs = Percentile(planner, 0.5);
  s.plannerP99Ms = Percentile(planner, 0.99);
  // The maximum is taken directly, because Percentile works on a sorted copy and returns only the
  // interpolated value.
  s.plannerMaxMs = planner.empty() ? 0 : *std::max_element(planner.begin(), planner.end());
  return s;
}

std::string FormatSummary(const RunSummary& s) {
  std::string out;
  constexpr std::size_t kLabelWidth = 26;
  // Labels shorter than 26 characters are padded with spaces; longer ones are kept whole, and a
  // single space still separates the value.
  auto add = [&](const char* label, const std::string& value) {
    std::string padded = label;
    padded.resize(std::max(padded.size(), kLabelWidth), ' ');
    out += padded + " " + value + "\n";
  };
  auto number = [](const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return std::string(text);
  };
  add("games", std::to_string(s.games));
  add("won", std::to_string(s.won));
  // %% prints a percent sign; each bound is scaled by 100 from its fraction.
  char rate[96];
  std::snprintf(rate, sizeof rate, "%.1f %%  (95 %% interval %.1f to %.1f %%)",
                100 * s.winRate.value, 100 * s.winRate.low, 100 * s.winRate.high);
  add("win rate", rate);
  add("suits completed per game", number("%.2f", s.suitsPerGame));
  add("moves per game", number("%.1f", s.movesPerGame));
  add("virtual time per game", Duration(s.virtualSecondsPerGame));
  add("CPU time per game", number("%.2f s", s.cpuSecondsPerGame));
  char planner[128];
  std::snprintf(planner, sizeof planner, "median %.2f ms, 99th percentile %.2f ms, max %.2f ms",
                s.plannerMedianMs, s.plannerP99Ms, s.plannerMaxMs);
  add("planner time per decision", planner);
  std::string endings;
  // Endings are listed in the order of the GameEnd values, including those with a count of 0.
  for (int e = 0; e < kGameEndKinds; ++e) {
    if (e) endings += ", ";
    endings += GameEndName(static_cast<GameEnd>(e));
    endings += " " + std::to_string(s.endings[e]);
  }
  add("how the games ended", endings);
  const bool equal = s.countsDiffer == 0;
  // Empty when every score screen was seen; the plural "s" is added only for more than one.
  const std::string unseen =
      s.scoresNeverSeen == 0 ? ""
                             : " but for " + std::to_string(s.scoresNeverSeen) + " score screen" +
                                   (s.scoresNeverSeen == 1 ? "" : "s") + " never seen";
  // When no counts differ, the note reads "equal"; otherwise it gives the number of differing
  // games, with the unseen note after a semicolon.
  add("games counted", "assistant " + std::to_string(s.assistantPlayed) + " played, " +
                           std::to_string(s.assistantWon) + " won; table " +
                           std::to_string(s.tablePlayed) + " played, " +
                           std::to_string(s.tableWon) + " won" +
                           (equal ? " (equal" + unseen + ")"
                                  : " (DIFFER in " + std::to_string(s.countsDiffer) + " games" +
                                        (unseen.empty() ? "" : ";" + unseen) + ")"));
  if (s.scoresNeverSeen > 0)
    add("score screens never seen",
        std::to_string(s.scoresNeverSeen) +
            " (faulted games the table counted while a fault kept their score screen from every "
            "capture: no reading can count them)");
  const RunSummary::FaultTotals& f = s.faults;
  // The fault section appears only when at least one game was faulted.
  if (f.games > 0) {
    add("faulted games", std::to_string(f.games));
    std::string met;
    for (int k = 0; k < sim::kFaultKinds; ++k) {
      // Kinds never met are left out of the breakdown.
      if (f.met[static_cast<std::size_t>(k)] == 0) continue;
      met += (met.empty() ? "" : ", ") +
             std::string(sim::FaultKindName(static_cast<sim::FaultKind>(k))) + " " +
             std::to_string(f.met[static_cast<std::size_t>(k)]);
    }
    add("faults met", std::to_string(f.Met()) + (met.empty() ? "" : " (" + met + ")"));
    add("after the faults", "recovered " + std::to_string(f.recovered) +
                                ", stopped with a reason " + std::to_string(f.stoppedAfter) +
                                ", neither " + std::to_string(f.unresolved));
    std::string reasons;
    for (const auto& [reason, count] : f.stopReasons)
      reasons += (reasons.empty() ? "" : ", ") + std::string("\"") + reason + "\" " +
                 std::to_string(count);
    add("games stopped, by status", reasons.empty() ? "none" : reasons);
    char stops[160];
    // The virtual time is cast to long long so it matches %lld whatever Tick's type.
    std::snprintf(stops, sizeof stops, "%d, slowest %lld ms virtual, %.0f ms real", f.stopRequests,
                  static_cast<long long>(f.slowestStopMs), f.slowestStopRealMs);
    add("stop requests", stops);
    add("invariants broken",
        f.Violations() == 0
            ? "none"
            : std::to_string(f.Violations()) + " in " + std::to_string(f.gamesWithViolations) +
                  " games (stray input " + std::to_string(f.strayInput) + ", presses left down " +
                  std::to_string(f.pressesLeftDown) + ", slow stops " +
                  std::to_string(f.slowStops) + ", faults without recovery or reason " +
                  std::to_string(f.unresolved) + ", stalls without a reason " +
                  std::to_string(f.stalledWithoutReason) + ")");
  }
  // Counter mismatches are named only when some games differ; the invariant violations that also
  // feed this total are broken down in the fault section above.
  add("faults",
      s.Faults() == 0
          ? "none"
          : std::to_string(s.Faults()) + " (safety limit " +
                std::to_string(s.endings[static_cast<int>(GameEnd::kSafetyLimit)]) +
                ", cards lost in " + std::to_string(s.gamesWithLostCards) + " games" +
                (equal ? "" : ", counters differ in " + std::to_string(s.countsDiffer) + " games") +
                ")");
  return out;
}

}  // namespace brovik::selfplay

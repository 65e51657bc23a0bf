/*
 * Runs the engine's play worker against a hosted practice table while a fault injector disturbs
 * the desktop. It also stops and restarts the worker at random intervals, timing each stop and
 * checking that no mouse button is left pressed. Play polls the table, records the times at which
 * play made progress, and ends on the caller's condition or on a stall. Finish then sorts each
 * injected fault into recovered, stopped after or unresolved, using those progress times. Call
 * Play before Finish.
 */
#include "tools/selfplay/fault_play.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <tuple>

#include "model/status_text.h"
#include "platform/random.h"
#include "play/engine.h"

namespace brovik::selfplay {

namespace {

// How often the host looks at the table.
constexpr Tick kPollMs = 100;
// The worker is asked to stop this often (uniformly between the two), and started again this
// long after.
constexpr Tick kStopEveryMinMs = 30'000;
// Stop intervals are drawn inclusively between the minimum and this maximum.
constexpr Tick kStopEveryMaxMs = 240'000;
constexpr Tick kRestartAfterMs = 2000;
// After a stop, queued input is given this long to be applied before the buttons are looked at.
constexpr Tick kSettleStepMs = 10;
// Together with the step this waits at most 5000 ms of clock time for queued input.
constexpr int kSettleSteps = 500;

// The fault injector and the stop schedule each take a sub-seed from the desktop under their own
// purpose name.
constexpr const char* kFaultSeedPurpose = "faults";
constexpr const char* kStopSeedPurpose = "stop requests";

// What changes on the table only when somebody plays: the game, its moves and openings, its
// completed suits, bonuses and the cards still in the stock.
using ProgressKey = std::tuple<int, int, int, int, int, int, int>;

// Any change in this tuple counts as progress; the stock term is the sum of cards across all
// slots.
ProgressKey KeyOf(const table::TableState& s) {
  int stock = 0;
  for (const table::StockSlot& slot : s.game.slots) stock += static_cast<int>(slot.cards.size());
  return {s.gamesPlayed,         s.gameNumber,          s.game.moves, s.game.opens,
          s.game.completedSuits, s.game.bonusesGranted, stock};
}

}  // namespace

int FaultOutcome::Met() const {
  return std::accumulate(met.begin(), met.end(), 0);
}

int FaultOutcome::Violations() const {
  // A stall without a reason counts as a single violation.
  return strayInput + pressesLeftDown + slowStops + unresolved + (stalledWithoutReason ? 1 : 0);
}

// A status gives a reason when it equals the text of one of these six statuses, either exactly or
// fully lowercased.
bool StatusGivesReason(const std::string& status) {
  for (const Status s :
       {Status::kGameNotFound, Status::kWaiting, Status::kNoMovesLeft, Status::k256Colours,
        Status::kSearchingGameArea, Status::kCannotFindNewDeal}) {
    std::string text(*StatusText(static_cast<int>(s)));
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (status == text || status == lower) return true;
  }
  return false;
}

FaultPlay::FaultPlay(sim::SimDesktop& desktop, table::HostedTable& table, Engine& engine,
                     double rate, std::function<WindowId(const Rect&)> reopen)
    : desktop_(desktop),
      table_(table),
      engine_(engine),
      reopen_(std::move(reopen)),
      injector_(std::make_unique<sim::FaultInjector>(desktop, *this, table.window, rate,
                                                     desktop.SubSeed(kFaultSeedPurpose))),
      stopSeed_(desktop.SubSeed(kStopSeedPurpose)) {}

FaultPlay::~FaultPlay() = default;

WindowId FaultPlay::ReopenGame(const Rect& rect) {
  // Stores the new window in the table, so later lookups of the game window use it.
  table_.window = reopen_(rect);
  return table_.window;
}

// Shows popup A for an even pick and B for an odd one. It acts only on the playing screen when no
// popup is up, and the return value tells whether it did.
bool FaultPlay::ShowPopup(std::uint64_t pick) {
  bool shown = false;
  table_.client->With([&](table::Table& t) {
    if (t.CurrentScreen() != table::Screen::kPlaying || t.State().popup != table::Popup::kNone)
      return;
    t.ShowPopup(pick % 2 == 0 ? table::Popup::kA : table::Popup::kB);
    shown = true;
  });
  return shown;
}

// Presses help for an even pick and pause for an odd one, only on the playing screen.
bool FaultPlay::ShowPage(std::uint64_t pick) {
  bool shown = false;
  table_.client->With([&](table::Table& t) {
    if (t.CurrentScreen() != table::Screen::kPlaying) return;
    t.KeyPress(pick % 2 == 0 ? table::Key::kHelp : table::Key::kPause);
    shown = true;
  });
  return shown;
}

void FaultPlay::CheckPressesReleased(Clock& clock) {
  // Queued input is given time to be applied first, so a press whose release is still queued is
  // not counted.
  for (int k = 0; k < kSettleSteps && desktop_.InputQueued(); ++k) clock.Sleep(kSettleStepMs);
  const Input& input = desktop_.GetPlatform().input;
  for (const MouseButton b : {MouseButton::kLeft, MouseButton::kRight, MouseButton::kMiddle}) {
    // Buttons held by the injected user are excluded, and at most one press is counted per check.
    if (input.IsButtonDown(b) && !injector_->UserHolds(b)) {
      ++outcome_.pressesLeftDown;
      return;
    }
  }
}

void FaultPlay::StopAndCheck(Clock& clock) {
  PlayWorker& worker = engine_.Worker();
  const Tick asked = clock.TickCount();
  // Both clock ticks and real time are measured, and either one going over kStopLimitMs counts as
  // a slow stop.
  const auto askedReal = std::chrono::steady_clock::now();
  worker.StopWorker();
  const Tick took = clock.TickCount() - asked;
  const double tookReal =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - askedReal)
          .count();
  ++outcome_.stopRequests;
  outcome_.slowestStopMs = std::max(outcome_.slowestStopMs, took);
  outcome_.slowestStopRealMs = std::max(outcome_.slowestStopRealMs, tookReal);
  if (took > kStopLimitMs || tookReal > static_cast<double>(kStopLimitMs)) ++outcome_.slowStops;
  CheckPressesReleased(clock);
}

void FaultPlay::Play(const std::function<bool()>& over) {
  Clock& clock = desktop_.GetPlatform().clock;
  const ClockThread registration = clock.RegisterThread();
  std::uint64_t stopState = stopSeed_;
  // Each call advances the state and maps the mixed bits to 30000 + r % 210001, so the result lies
  // in 30000..240000.
  auto nextStopIn = [&stopState] {
    const std::uint64_t r = MixBits(stopState += 0x9E3779B97F4A7C15ull);
    return kStopEveryMinMs +
           static_cast<Tick>(r % static_cast<std::uint64_t>(kStopEveryMaxMs - kStopEveryMinMs + 1));
  };
  PlayWorker& worker = engine_.Worker();
  worker.StartWorker();
  Tick nextStop = clock.TickCount() + nextStopIn();
  ProgressKey key = KeyOf(table_.client->State());
  Tick lastProgress = clock.TickCount();
  while (!over()) {
    clock.Sleep(kPollMs);
    const Tick now = clock.TickCount();
    const ProgressKey seen = KeyOf(table_.client->State());
    if (seen != key) {
      key = seen;
      lastProgress = now;
      // Times are appended in order, so progress_ stays sorted for the binary search in Finish.
      progress_.push_back(now);
    }
    // Play that has not moved for longer than kStallLimitMs ends the loop as a stall.
    if (now - lastProgress > kStallLimitMs) {
      stalled_ = true;
      break;
    }
    if (now >= nextStop) {
      StopAndCheck(clock);
      clock.Sleep(kRestartAfterMs);
      worker.StartWorker();
      nextStop = clock.TickCount() + nextStopIn();
    }
  }
  // The engine's status text is kept only for a stall; Finish checks whether it gives a reason.
  if (stalled_) outcome_.stopReason = engine_.GetBoard().statusText.Text();
  injector_->Quiet();
  // One last stop and press check ends every run, stalled or not.
  StopAndCheck(clock);
}

FaultOutcome FaultPlay::Finish(bool finished) {
  // The counts build up in outcome_, so calling Finish again would add each fault a second time.
  FaultOutcome& o = outcome_;
  const sim::InputWatch watch = injector_->Watch();
  o.strayInput = watch.strayEvents;
  o.stalledWithoutReason = stalled_ && !StatusGivesReason(o.stopReason);
  for (const sim::FaultRecord& f : injector_->Faults()) {
    ++o.met[static_cast<std::size_t>(f.kind)];
    const bool over = !f.Lasting();
    // upper_bound finds the first progress time strictly after the fault ended, and a fault that
    // still lasts never counts as played after.
    const bool playedAfter =
        over && std::upper_bound(progress_.begin(), progress_.end(), f.end) != progress_.end();
    // When the whole game finished without a stall, every fault counts as recovered; otherwise a
    // stall with a reason counts as stopped after.
    if (playedAfter || (finished && !stalled_))
      ++o.recovered;
    else if (stalled_ && StatusGivesReason(o.stopReason))
      ++o.stoppedAfter;
    else
      ++o.unresolved;
  }
  return o;
}

}  // namespace brovik::selfplay

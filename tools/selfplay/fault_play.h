#pragma once
// Self-play on a hostile desktop: the fault injector of the simulated desktop disturbs the game
// while the engine's worker thread plays it, the host asks the worker to stop now and then (as
// the user's Stop button does) and starts it again, and every invariant of a sound assistant
// is checked as the game goes:
//   - no hang: the game ends before the safety limit of virtual time;
//   - no synthesised input reaches any window but the game's (stray input);
//   - every press released: after each stop no button is down that the user does not hold;
//   - every stop honoured within kStopLimitMs, in virtual and in real time;
//   - after each fault the assistant either goes on playing (the table shows its progress
//     after the fault is over) or, when it cannot, stands still with a status text that says
//     why; the host stops a game that makes no progress for kStallLimitMs and keeps that text
//     as the reason of the stop.
// A crash or a sanitizer report ends the run itself.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sim/fault_injector.h"
#include "platform/sim/sim_desktop.h"
#include "table/sim_table_window.h"

namespace brovik {
class Engine;
}

namespace brovik::selfplay {

// A stop request must end the worker within this time.
inline constexpr Tick kStopLimitMs = 3000;
// A game that makes no progress for this long is stopped, as the user would stop it.
inline constexpr Tick kStallLimitMs = Tick{10} * 60 * 1000;

// What a faulted game met and how it went.
struct FaultOutcome {
  std::array<int, sim::kFaultKinds> met{};  // faults met, by kind
  int recovered = 0;                        // faults after which the assistant went on playing
  int stoppedAfter = 0;  // faults the game was stopped after, with a reason on the status line
  // The status text when the host stopped the game for want of progress; empty otherwise.
  std::string stopReason;
  int stopRequests = 0;          // stops asked of the worker
  Tick slowestStopMs = 0;        // the longest of them, virtual time
  double slowestStopRealMs = 0;  // ... and real time

  // Violations of the invariants.
  int strayInput = 0;                 // synthesised button and key events routed to other windows
  int pressesLeftDown = 0;            // stops after which a button stayed down
  int slowStops = 0;                  // stops that took longer than kStopLimitMs
  int unresolved = 0;                 // faults followed neither by play nor by a stop with a reason
  bool stalledWithoutReason = false;  // stopped for want of progress, the status saying nothing

  int Met() const;
  int Violations() const;
};

// The status texts that tell the user why the assistant does not play.
bool StatusGivesReason(const std::string& status);

// The host's part of one faulted game: the injector, the game's side of it, and the checks.
class FaultPlay final : public sim::FaultTarget {
 public:
  // `reopen` opens the game's window again at a rectangle (the table as it was) and returns it.
  FaultPlay(sim::SimDesktop& desktop, table::HostedTable& table, Engine& engine, double rate,
            std::function<WindowId(const Rect&)> reopen);
  ~FaultPlay() override;

  // Plays with the worker thread until `over` says the game is over, or the game stalls.
  // The calling thread must not be registered with the clock yet.
  void Play(const std::function<bool()>& over);
  // The outcome; `finished` tells whether the assistant went on to the next deal.
  FaultOutcome Finish(bool finished);
  // The game was stopped for want of progress.
  bool Stalled() const { return stalled_; }

  WindowId ReopenGame(const Rect& rect) override;
  bool ShowPopup(std::uint64_t pick) override;
  bool ShowPage(std::uint64_t pick) override;

 private:
  // Asks the worker to stop, checks how it stopped, and starts it again.
  void StopAndCheck(Clock& clock);
  void CheckPressesReleased(Clock& clock);

  sim::SimDesktop& desktop_;
  table::HostedTable& table_;
  Engine& engine_;
  std::function<WindowId(const Rect&)> reopen_;
  std::unique_ptr<sim::FaultInjector> injector_;
  std::uint64_t stopSeed_;
  FaultOutcome outcome_;
  std::vector<Tick> progress_;  // the ticks at which the table showed progress
  bool stalled_ = false;
};

}  // namespace brovik::selfplay

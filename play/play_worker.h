#pragma once
// Automatic play: a worker thread that runs one turn per turn period until it is asked to
// stop, and after each turn tells the user-interface thread (through the Board's updateCount)
// to repaint.
//
// Stopping is cooperative: StopWorker makes the Board's stop request, which ends the worker's
// waits at once and is asked between search nodes and mouse steps; the worker leaves what it
// is doing in a safe state (a pressed button released, no lock held) and ends. StopWorker
// waits for it. The worker is a thread of the platform clock (Clock::StartThread), so on a
// virtual clock time moves only while the worker (and every other thread of the clock) waits.

#include "model/board.h"
#include "platform/clock.h"
#include "play/turn_controller.h"
#include "recognition/screen_reader.h"

namespace brovik {

class PlayWorker {
 public:
  PlayWorker(Board& board, TurnController& turns, ScreenReader& reader, Clock& clock);
  // Stops a running worker.
  ~PlayWorker();
  PlayWorker(const PlayWorker&) = delete;
  PlayWorker& operator=(const PlayWorker&) = delete;

  // Starts the worker if none runs: withdraws an old stop request and clears gameOver.
  void StartWorker();
  // Stops the worker if one runs and waits for it; then forgets the plan, the history, the
  // undo point and the hint, and clears gameOver (whether or not a worker ran).
  void StopWorker();
  bool Running() const { return thread_.Joinable(); }

  // One cycle of the worker on the calling thread: the turn, its extra pause, a second
  // reading when the period is 1000 ms or more, the update count, and the wait for the rest of
  // the period. False when a stop request ended it (or came before it).
  bool RunCycle();

 private:
  void WorkerProc();

  Board& board_;
  TurnController& turns_;
  ScreenReader& reader_;
  Clock& clock_;
  StartedThread thread_;
};

// The period from which each cycle reads the screen once more after its turn.
inline constexpr std::uint32_t kRereadPeriodMs = 1000;

}  // namespace brovik

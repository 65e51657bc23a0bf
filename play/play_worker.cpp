/*
 * Runs automatic play on a clock thread that repeats RunCycle until a stop. StopWorker requests
 * the stop, joins, withdraws the request and clears the Board's plan, history, undo point and
 * hint.
 */
#include "play/play_worker.h"

#include <algorithm>

namespace brovik {

PlayWorker::PlayWorker(Board& board, TurnController& turns, ScreenReader& reader, Clock& clock)
    : board_(board), turns_(turns), reader_(reader), clock_(clock) {}

PlayWorker::~PlayWorker() {
  StopWorker();
}

void PlayWorker::StartWorker() {
  // A second start while a worker runs does nothing, so two workers never share the Board.
  if (thread_.Joinable()) return;
  board_.stopRequest.Clear();
  board_.gameOver = false;
  thread_ = clock_.StartThread([this] { WorkerProc(); });
}

void PlayWorker::StopWorker() {
  if (thread_.Joinable()) {
    board_.stopRequest.Request();
    thread_.Join();  // counted as waiting on the clock while the worker finishes
    board_.stopRequest.Clear();
  }
  Board& b = board_;
  b.plan.clear();
  b.planMisses = 0;
  b.history.clear();
  b.expectedValid = false;
  b.undoCount = -1;
  b.undoEmptyColumns = 1;
  b.hintPending = false;
  b.extraPause = 0;
  b.updateCount = 0;
  b.gameOver = false;
}

void PlayWorker::WorkerProc() {
  board_.ResetGameState();
  // A stop requested before the thread got here ends it without a cycle.
  if (board_.stopRequest.Requested()) return;
  while (RunCycle()) {
  }
}

bool PlayWorker::RunCycle() {
  StopRequest& stop = board_.stopRequest;
  const Tick start = clock_.TickCount();
  const std::uint32_t period = board_.turnPeriod;
  if (stop.Requested()) return false;
  board_.playFlag = true;
  turns_.Turn(true);
  if (!stop.Pause(clock_, board_.extraPause)) return false;
  if (period >= kRereadPeriodMs) {
    reader_.CheckGameArea(board_);
    if (stop.Requested()) return false;
  }
  ++board_.updateCount;
  // With a 500-tick period begun at tick 1000, a call at 1300 waits 200; past 1500 the wait is 0.
  const Tick wait = std::max<Tick>(0, start + period - clock_.TickCount());
  return stop.Pause(clock_, wait);
}

}  // namespace brovik

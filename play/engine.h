#pragma once
// The engine of the assistant on one desktop: the Board, the screen reader, the mouse, move
// execution, the turn controller and the play worker, wired together. The user interface and
// the headless tools drive it; it reaches the desktop only through the platform.
//
// The platform (and so a simulated desktop) must outlive the engine: the engine holds an event
// of its clock.

#include <cstdint>
#include <span>

#include "input/mouse_input.h"
#include "input/move_executor.h"
#include "model/board.h"
#include "platform/platform.h"
#include "play/play_worker.h"
#include "play/turn_controller.h"
#include "recognition/reference_images.h"
#include "recognition/screen_reader.h"

namespace brovik {

class Engine {
 public:
  Engine(Platform& platform, const ReferenceImages& images,
         std::span<const std::int32_t> glyphTable);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Board& GetBoard() { return board_; }
  const Board& GetBoard() const { return board_; }
  Platform& GetPlatform() { return platform_; }
  ScreenReader& Reader() { return reader_; }
  MouseInput& Mouse() { return mouse_; }
  MoveExecutor& Executor() { return executor_; }
  TurnController& Turns() { return turns_; }
  PlayWorker& Worker() { return worker_; }

  // A consistent copy of what the board view paints. Safe on any thread while the worker
  // runs, on a virtual clock too (the copy's lock is taken as a blocking call of the clock).
  BoardSnapshot Snapshot() const;
  // Games counted at the score screen.
  int GamesPlayed() const { return reader_.GamesPlayed(); }
  int GamesWon() const { return reader_.GamesWon(); }

 private:
  Platform& platform_;
  Board board_;
  MouseInput mouse_;
  MoveExecutor executor_;  // the reader's clicker
  ScreenReader reader_;
  TurnController turns_;
  PlayWorker worker_;
};

}  // namespace brovik

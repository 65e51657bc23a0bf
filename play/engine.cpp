#include "play/engine.h"

#include <mutex>

namespace brovik {

Engine::Engine(Platform& platform, const ReferenceImages& images,
               std::span<const std::int32_t> glyphTable)
    : platform_(platform),
      mouse_(platform, board_.stopRequest),
      executor_(board_, mouse_, reader_),
      reader_(platform, images, glyphTable, executor_),
      turns_(board_, reader_, executor_, mouse_),
      worker_(board_, turns_, reader_, platform.clock) {
  board_.stopRequest.SetWakeEvent(platform.clock.CreateEvent());
}

Engine::~Engine() {
  worker_.StopWorker();
}

BoardSnapshot Engine::Snapshot() const {
  // A free lock is taken at once. One that another thread holds (perhaps across a wait in
  // virtual time) is waited for as a blocking call of the clock, so the clock can move on.
  std::unique_lock lock(board_.captureLock, std::try_to_lock);
  if (!lock.owns_lock()) platform_.clock.RunBlocking([&lock] { lock.lock(); });
  return board_.SnapshotWhileLocked();
}

}  // namespace brovik

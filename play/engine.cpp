#include "play/engine.h"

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
  BoardSnapshot snap;
  platform_.clock.RunBlocking([&] { snap = board_.Snapshot(); });
  return snap;
}

}  // namespace brovik

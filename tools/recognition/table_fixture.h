#pragma once
// The practice table as the recognition tools and tests use it: random table states from a
// seed, what the assistant should read in them, and frames as a simulated desktop shows them.

#include <cstdint>
#include <optional>

#include "model/notation.h"
#include "platform/image.h"
#include "table/table.h"

namespace brovik {

// A table state drawn from `seed`: columns of every length (long ones compressed by the
// table), closed cards, bonus cards, stock slots and free cells in every state, and the free
// column when granted. The classic preset has no bonuses, cells or free column.
table::TableState RandomTableState(std::uint64_t seed, table::Preset preset);

// The board the assistant should read on the card table of `state`, in the engine's terms.
BoardLayout ExpectedLayout(const table::GameState& game);

// The frame of `state` as a capture of its window shows it on a display of that depth (a
// simulated display quantises the colours below 24 bits).
Image CaptureTableFrame(const table::TableState& state, int bitsPerPixel = 32);

}  // namespace brovik

#pragma once
// The practice table's busiest card table: the workload of the screen-read benchmarks.

#include "table/table.h"
#include "tools/recognition/table_fixture.h"

namespace brovik {

// Long columns over face-down cards everywhere, the free column, both cells and all slots.
inline table::TableState BusyTable() {
  table::TableState s = RandomTableState(2024, table::Preset::kRainy);
  s.game.bonusesGranted = table::kBonusCount;
  for (int c = 0; c < table::kPileCount; ++c) {
    auto& column = s.game.columns[static_cast<std::size_t>(c)];
    column.clear();
    const int faceDown = c < table::kColumnCount ? 5 : 0;
    const int faceUp = c < table::kColumnCount ? 12 + c : 8;
    for (int i = 0; i < faceDown + faceUp; ++i)
      column.push_back(table::TableCard{1 + (i * 7 + c) % 13, static_cast<table::Suit>((i + c) % 4),
                                        i >= faceDown, false});
  }
  for (int k = 0; k < table::kSlotCount; ++k) {
    auto& slot = s.game.slots[static_cast<std::size_t>(k)];
    slot.cards.assign(table::kCardsPerDeal,
                      table::TableCard{1 + k, table::Suit::kHearts, false, false});
    slot.open = true;
    slot.bonus = false;
  }
  s.game.cells = {table::TableCard{12, table::Suit::kClubs, true, false},
                  table::TableCard{10, table::Suit::kDiamonds, true, false}};
  return s;
}

}  // namespace brovik

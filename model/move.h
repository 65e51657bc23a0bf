#pragma once
// The record of a move carried out on the game, and one step of a plan or a search.

#include <cstdint>
#include <vector>

#include "model/card_set.h"

namespace brovik {

// History record of one move carried out on the game.
struct Move {
  std::int32_t fromPile = 0;
  std::int32_t fromIndex = 0;  // first moved card in the source column; 0 for a cell
  std::int32_t toPile = 0;
  std::int32_t toCount = 0;  // destination column's card count before the move; 0 for a cell
  CardSet sourceCards;       // the source pile before the move (one card for a cell)
  CardSet destCards;         // the destination pile before the move (one card for a cell)

  friend bool operator==(const Move&, const Move&) = default;
};

// Sentinel of minBlocks when no column counts.
inline constexpr int kNoBlocks = 1000;

// One step of a plan, a candidate of a search, or the marker of a deal.
struct MoveData {
  std::int32_t fromPile = 0;
  std::int32_t fromIndex = 0;
  std::int32_t toPile = 0;
  std::int32_t targetRunAfter = 0;  // 13 when the step completed a suit
  std::int32_t sourceRunAfter = 0;
  std::int32_t targetRunBefore = 0;
  std::int32_t sourceHidden = 0;
  std::int32_t targetHidden = 0;
  bool isDeal = false;
  std::int32_t uncovers = 0;  // this step or an earlier one of its sequence turns up a card
  std::int32_t sameSuit = 0;
  Card movedCard;
  std::int32_t minBlocks = 0;
  std::int32_t toIndex = 0;
  std::int32_t emptyAfter = 0;
  std::vector<int> runsAfter;
  Columns boardBefore;
  Cells cellsBefore{};

  // A zero step is a placeholder in candidate lists.
  bool IsZeroStep() const { return fromPile == 0 && fromIndex == 0 && toPile == 0; }
};

}  // namespace brovik

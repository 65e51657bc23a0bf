#pragma once
// Seeded random boards for invariant tests: columns of face-down cards under face-up cards
// that often form runs, some empty columns, cells and a free column now and then.

#include <random>

#include "model/board.h"
#include "model/notation.h"

namespace brovik::testing {

inline void RandomBoard(std::mt19937& rng, Board& board) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  BoardLayout layout;
  layout.columnCount = pick(3) == 0 ? kColumnSlots : kTableauColumns;
  const int emptyChance = pick(4);  // 0: no empty columns; otherwise one in 2 + emptyChance
  for (int c = 0; c < layout.columnCount; ++c) {
    CardSet& column = layout.columns[c];
    if ((emptyChance > 0 && pick(2 + emptyChance) == 0) || (c == kFreeColumn && pick(2) == 0))
      continue;
    for (int h = pick(5); h > 0; --h) column.Add(pick(8) == 0 ? ClosedCard() : FaceDownCard());
    int rank = kRankAce + pick(13);
    int suit = kSuitDiamonds + pick(4);
    for (int n = 1 + pick(7); n > 0; --n) {
      column.Add(FaceUpCard(rank, suit));
      if (pick(3) == 0 || rank == kRankAce) {
        rank = kRankAce + pick(13);
        suit = kSuitDiamonds + pick(4);
      } else {
        rank -= 1;
        if (pick(3) == 0) suit = kSuitDiamonds + pick(4);
      }
    }
  }
  for (Card& cell : layout.cells) {
    const int kind = pick(4);
    cell = kind == 0   ? Card{}
           : kind == 1 ? PlaceholderCard()
           : kind == 2 ? ClosedCard()
                       : FaceUpCard(kRankAce + pick(13), kSuitDiamonds + pick(4));
  }
  for (Card& slot : layout.stockSlots) slot = pick(2) ? ClosedCard() : Card{};
  SetLayout(board, layout);
  board.useFreeCell = pick(2);
  board.useFreeColumn = layout.columnCount == kColumnSlots || pick(4) == 0;
}

// Boards that reach the rarer paths of the searches: two suits only and runs up to a full suit
// (so sequences complete suits, at the first move or deeper), placeholders and face-down cards
// among the face-up cards, and open cells beside cells that hold cards.
inline void RandomBoardWithLongRuns(std::mt19937& rng, Board& board) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  BoardLayout layout;
  layout.columnCount = pick(2) == 0 ? kColumnSlots : kTableauColumns;
  const int emptyChance = pick(4);
  for (int c = 0; c < layout.columnCount; ++c) {
    CardSet& column = layout.columns[c];
    if ((emptyChance > 0 && pick(2 + emptyChance) == 0) || (c == kFreeColumn && pick(2) == 0))
      continue;
    for (int h = pick(4); h > 0; --h) column.Add(pick(6) == 0 ? ClosedCard() : FaceDownCard());
    int rank = kRankAce + pick(13);
    int suit = kSuitDiamonds + pick(2);
    for (int n = 1 + pick(13); n > 0; --n) {
      if (pick(40) == 0) {
        column.Add(pick(2) ? PlaceholderCard() : FaceDownCard());
        continue;
      }
      column.Add(FaceUpCard(rank, suit));
      if (pick(10) == 0 || rank == kRankAce) {
        rank = kRankAce + pick(13);
        suit = kSuitDiamonds + pick(2);
      } else {
        rank -= 1;
        if (pick(12) == 0) suit = kSuitDiamonds + pick(2);
      }
    }
  }
  for (Card& cell : layout.cells) {
    const int kind = pick(4);
    cell = kind == 0   ? Card{}
           : kind == 1 ? PlaceholderCard()
           : kind == 2 ? ClosedCard()
                       : FaceUpCard(kRankAce + pick(13), kSuitDiamonds + pick(2));
  }
  for (Card& slot : layout.stockSlots) slot = pick(2) ? ClosedCard() : Card{};
  SetLayout(board, layout);
  board.useFreeCell = pick(2);
  board.useFreeColumn = pick(2);
}

}  // namespace brovik::testing

#pragma once
// One card as the recogniser sees it, and the numbering of ranks, suits and piles.

#include <array>
#include <cstdint>

namespace brovik {

// Ranks. The Ace is 2 and the King 14; 0 and 1 are cards that cannot be moved.
inline constexpr int kRankFaceDown = 0;  // no card; in a column a face-down card
inline constexpr int kRankClosed = 1;    // a closed card that the game opens when pressed
inline constexpr int kRankAce = 2;
inline constexpr int kRankTen = 11;
inline constexpr int kRankJack = 12;
inline constexpr int kRankQueen = 13;
inline constexpr int kRankKing = 14;
inline constexpr int kRankPlaceholder = 100;  // an open, empty free cell or a card to press

// Suits as the recogniser assigns them; 0 for cards without a face.
inline constexpr int kSuitNone = 0;
inline constexpr int kSuitDiamonds = 1;
inline constexpr int kSuitHearts = 2;
inline constexpr int kSuitSpades = 3;
inline constexpr int kSuitClubs = 4;

// Number of ranks in a full suit (Ace to King).
inline constexpr int kRanksPerSuit = 13;

// What one game holds: two decks of four suits and the bonus cards that grant the two free
// cells and the free column. Each stock slot holds one deal, a card for every tableau column.
inline constexpr int kDeckCount = 2;
inline constexpr int kSuitsPerDeck = 4;
inline constexpr int kBonusCardCount = 3;
inline constexpr int kCardsInGame = kDeckCount * kSuitsPerDeck * kRanksPerSuit + kBonusCardCount;

// Ink colours (0x00BBGGRR) given to cards without a face.
inline constexpr std::int32_t kFaceDownColour = 0xDDBDAD;
inline constexpr std::int32_t kClosedColour = 0x00FF00;

// Piles: 0 to 9 tableau columns, 10 the free column, -1 and -2 the free cells.
inline constexpr int kTableauColumns = 10;
inline constexpr int kFreeColumn = 10;
inline constexpr int kColumnSlots = 11;  // tableau columns plus the free column
inline constexpr int kCellCount = 2;
inline constexpr int kStockSlotCount = 5;
inline constexpr int kCardsPerStockSlot = kTableauColumns;

// Pile number of free cell c (0 or 1) and back.
constexpr int CellPile(int c) {
  return -1 - c;
}
constexpr int CellIndex(int pile) {
  return -1 - pile;
}

// True for a rank that shows a card's face: Ace to King.
constexpr bool IsFaceRank(int rank) {
  return rank >= kRankAce && rank <= kRankKing;
}

struct Card {
  std::int32_t colour = 0;
  std::int32_t rank = 0;
  std::int32_t suit = 0;
  std::int32_t x = 0;  // position on the game window, used only to aim the mouse
  std::int32_t y = 0;

  // Sets the rank; faceless ranks also get their fixed colour.
  void SetRank(int r) {
    rank = r;
    if (r == kRankFaceDown) colour = kFaceDownColour;
    if (r == kRankClosed) colour = kClosedColour;
  }

  // Position is not part of a card's identity.
  friend bool operator==(const Card& a, const Card& b) {
    return a.colour == b.colour && a.rank == b.rank && a.suit == b.suit;
  }
};

using Cells = std::array<Card, kCellCount>;
using StockSlots = std::array<Card, kStockSlotCount>;

}  // namespace brovik

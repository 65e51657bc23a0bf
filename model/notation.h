#pragma once
// A one-line text notation for a board, used by tests, benchmarks, logs and bug reports.
//
//   <column 0>/<column 1>/.../<column 10> <column count> <cell 1>,<cell 2> <slot 0>,...,<slot 4>
//
// Columns list their cards bottom first, with no separator: `#` a face-down card, `*` a closed
// card, `+` a placeholder, and a face-up card as rank (A 2 3 4 5 6 7 8 9 T J Q K) and suit
// (d h s c). An empty column is `-`. The column count is 10 or 11. A cell or stock slot is `-`
// (no card), `*` (closed, face down), `+` (placeholder; an open, empty cell) or a face-up card.
// Positions and ink colours are not part of the notation. A board may hold no more cards than a
// game has (kCardsInGame, a non-empty stock slot counting as its deal of kCardsPerStockSlot).
// docs/board-notation.md has examples.

#include <string>
#include <string_view>

#include "model/board.h"

namespace brovik {

// The parts of a board the notation describes.
struct BoardLayout {
  Columns columns;
  int columnCount = kTableauColumns;
  Cells cells{};
  StockSlots stockSlots{};

  friend bool operator==(const BoardLayout&, const BoardLayout&) = default;
};

// The text of a layout. Cards the notation cannot express are written `?`, which no parser
// accepts.
std::string FormatBoard(const BoardLayout& layout);

// The token of one column card (`#`, `*`, `+`, `Kh`; `?` when it has none).
std::string FormatCard(const Card& card);

// Parses one board. On failure returns false and sets `error` to a message that names the
// 1-based character position; `out` is then unspecified.
bool ParseBoard(std::string_view text, BoardLayout& out, std::string& error);

// Parses the cards of one column in the same notation (`-` for an empty column).
bool ParseColumn(std::string_view text, CardSet& out, std::string& error);

// The card a token describes, as the parser builds it.
Card FaceUpCard(int rank, int suit);
Card FaceDownCard();
Card ClosedCard();
Card PlaceholderCard();

BoardLayout LayoutOf(const Board& board);
void SetLayout(Board& board, const BoardLayout& layout);

}  // namespace brovik

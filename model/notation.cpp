/*
 * Converts boards and single columns between the model and the one-line notation. Formatting
 * writes each card through AppendCard, which differs between piles only in how rank 0 is written.
 * Parsing runs a Parser, a cursor over the text that fills the caller's layout, writes any message
 * into the caller's error string and counts cards against kCardsInGame as it goes. Each parse
 * function first resets its output, because Column appends to the set it is given.
 */
#include "model/notation.h"

#include <string_view>

namespace brovik {

namespace {

// Indexed by rank - kRankAce, so rank 2 is 'A' and rank 11 is 'T'; the suit letters are indexed by
// suit - 1.
constexpr std::string_view kRankLetters = "A23456789TJQK";  // Ace (rank 2) to King
constexpr std::string_view kSuitLetters = "dhsc";           // suits 1 to 4
constexpr char kFaceDownMark = '#';
constexpr char kClosedMark = '*';
constexpr char kPlaceholderMark = '+';
constexpr char kNothingMark = '-';
constexpr char kUnknownMark = '?';

void AppendFace(std::string& out, const Card& card) {
  if (IsFaceRank(card.rank) && card.suit >= kSuitDiamonds && card.suit <= kSuitClubs) {
    out += kRankLetters[static_cast<std::size_t>(card.rank - kRankAce)];
    out += kSuitLetters[static_cast<std::size_t>(card.suit - kSuitDiamonds)];
  } else {
    // Any rank or suit outside these ranges comes out as '?', which neither Face nor Slot accepts.
    out += kUnknownMark;
  }
}

// A card of a column, or (with kNothingMark for rank 0) a cell or a stock slot.
void AppendCard(std::string& out, const Card& card, char rankZeroMark) {
  // Rank 0 is '#' in a column but '-' in a cell or slot; colour and position are never written.
  switch (card.rank) {
    case kRankFaceDown:
      out += rankZeroMark;
      break;
    case kRankClosed:
      out += kClosedMark;
      break;
    case kRankPlaceholder:
      out += kPlaceholderMark;
      break;
    default:
      AppendFace(out, card);
  }
}

void AppendColumnCard(std::string& out, const Card& card) {
  AppendCard(out, card, kFaceDownMark);
}
void AppendSlot(std::string& out, const Card& card) {
  AppendCard(out, card, kNothingMark);
}

class Parser {
 public:
  Parser(std::string_view text, std::string& error) : text_(text), error_(error) {}

  // The fields must come in this fixed order, each separator checked by Expect before the next
  // part is read.
  bool Board(BoardLayout& out) {
    for (int c = 0; c < kColumnSlots; ++c) {
      if (c > 0 && !Expect('/', "'/' between columns (a board has 11 columns)")) return false;
      if (!Column(c, out.columns[c])) return false;
    }
    if (!Expect(' ', "a space before the column count")) return false;
    if (!ColumnCount(out.columnCount)) return false;
    if (!Expect(' ', "a space before the free cells")) return false;
    for (int c = 0; c < kCellCount; ++c) {
      if (c > 0 && !Expect(',', "',' between the two free cells")) return false;
      const std::size_t start = pos_;
      if (!Slot("free cell", out.cells[c])) return false;
      // The count only rises for a face-up cell card, by short-circuit; '-', '*' and '+' cells add
      // nothing.
      if (IsFaceRank(out.cells[c].rank) && ++cards_ > kCardsInGame)
        return TooManyCards(start, "the board");
    }
    if (!Expect(' ', "a space before the stock slots")) return false;
    for (int s = 0; s < kStockSlotCount; ++s) {
      if (s > 0 && !Expect(',', "',' between stock slots (there are 5)")) return false;
      const std::size_t start = pos_;
      if (!Slot("stock slot", out.stockSlots[s])) return false;
      // Any slot other than '-' counts as a whole deal. Five such slots add 50 of the 107 cards (2
      // × 4 × 13 + 3), leaving 57 for columns and cells.
      if (out.stockSlots[s].rank != kRankFaceDown) {
        cards_ += kCardsPerStockSlot;
        if (cards_ > kCardsInGame) return TooManyCards(start, "the board with its stock");
      }
    }
    if (pos_ != text_.size()) return Fail("end of the board");
    return true;
  }

  bool SingleColumn(CardSet& out) {
    if (!Column(0, out)) return false;
    if (pos_ != text_.size()) return Fail("end of the column");
    return true;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }

  bool Fail(std::string_view expected) {
    // Returns false, so callers can return Fail directly; the position is 1-based, so a fault at
    // the first character reads "position 1".
    std::string found = AtEnd() ? std::string("end of text") : "'" + std::string(1, Peek()) + "'";
    error_ = "position " + std::to_string(pos_ + 1) + ": expected " + std::string(expected) +
             ", found " + found;
    return false;
  }

  // Refuses a board that holds more cards than a game has, naming the token at `at` that
  // exceeds it. Checked card by card, so no text can make the parser hold more.
  bool TooManyCards(std::size_t at, std::string_view where) {
    error_ =
        "position " + std::to_string(at + 1) + ": " + std::string(where) + " holds more than the " +
        std::to_string(kCardsInGame) +
        " cards of a game (two decks and the bonus cards; each stock slot stands for a deal of " +
        std::to_string(kCardsPerStockSlot) + ")";
    return false;
  }

  // Counts one more card of the board and of its column.
  bool AddCard(CardSet& column, const Card& card, std::size_t at, int index) {
    // Counted before checking, so the error names the token (at `at`) that goes over the limit.
    ++cards_;
    if (column.GetCount() >= kCardsInGame)
      return TooManyCards(at, "column " + std::to_string(index));
    if (cards_ > kCardsInGame) return TooManyCards(at, "the board");
    column.Add(card);
    return true;
  }

  bool Expect(char c, std::string_view what) {
    if (AtEnd() || Peek() != c) return Fail(what);
    ++pos_;
    return true;
  }

  // A face-up card: rank letter then suit letter.
  bool Face(Card& card) {
    // Returns false without moving or setting an error when the first character is no rank letter,
    // so the caller chooses the message; a rank without a suit fails here and has moved pos_.
    // Callers tell the two cases apart by comparing pos_ with its value before the call.
    const std::size_t rank = AtEnd() ? std::string_view::npos : kRankLetters.find(Peek());
    if (rank == std::string_view::npos) return false;
    ++pos_;
    const std::size_t suit = AtEnd() ? std::string_view::npos : kSuitLetters.find(Peek());
    if (suit == std::string_view::npos) return Fail("a suit letter (d, h, s or c) after the rank");
    ++pos_;
    card = FaceUpCard(static_cast<int>(rank) + kRankAce, static_cast<int>(suit) + kSuitDiamonds);
    return true;
  }

  bool Column(int index, CardSet& column) {
    const std::string what = "a card of column " + std::to_string(index) +
                             " (#, *, +, rank and suit such as Kh) or '-' for an empty column";
    // '-' is only an empty column when it comes first; anything after it other than '/', ' ' or
    // the end fails in the caller.
    if (!AtEnd() && Peek() == kNothingMark) {
      ++pos_;
      return true;
    }
    while (!AtEnd() && Peek() != '/' && Peek() != ' ') {
      const char c = Peek();
      const std::size_t before = pos_;
      Card card;
      if (c == kFaceDownMark || c == kClosedMark || c == kPlaceholderMark) {
        ++pos_;
        card = c == kFaceDownMark ? FaceDownCard()
               : c == kClosedMark ? ClosedCard()
                                  : PlaceholderCard();
      } else if (!Face(card)) {
        return pos_ == before ? Fail(what) : false;
      }
      if (!AddCard(column, card, before, index)) return false;
    }
    // A column with no tokens, as in "//", is refused: an empty column must be written '-'.
    if (column.Empty()) return Fail(what);
    return true;
  }

  bool ColumnCount(int& count) {
    // substr stops at the end of the text, so a short tail fails the match and text_[pos_ + 1] is
    // only read after two characters matched.
    if (text_.substr(pos_, 2) == "10" || text_.substr(pos_, 2) == "11") {
      count = text_[pos_ + 1] == '0' ? kTableauColumns : kColumnSlots;
      pos_ += 2;
      return true;
    }
    return Fail("the column count 10 or 11");
  }

  bool Slot(std::string_view name, Card& card) {
    const std::string what = "a " + std::string(name) + " (-, *, + or a card such as Kh)";
    if (AtEnd()) return Fail(what);
    switch (Peek()) {
      case kNothingMark:
        // Gives a card with colour 0, whereas the column token '#' gets the face-down colour
        // through SetRank. A slot has no '#' case, so '#' there fails in Face.
        card = Card{};
        ++pos_;
        return true;
      case kClosedMark:
        card = ClosedCard();
        ++pos_;
        return true;
      case kPlaceholderMark:
        card = PlaceholderCard();
        ++pos_;
        return true;
      default: {
        const std::size_t before = pos_;
        if (Face(card)) return true;
        return pos_ == before ? Fail(what) : false;
      }
    }
  }

  std::string_view text_;
  std::string& error_;
  std::size_t pos_ = 0;
  int cards_ = 0;  // cards of the board so far, a stock slot counting as its deal
};

}  // namespace

Card FaceUpCard(int rank, int suit) {
  return Card{0, rank, suit, 0, 0};
}
// SetRank gives faceless cards their fixed colour, which operator== compares.
Card FaceDownCard() {
  Card c;
  c.SetRank(kRankFaceDown);
  return c;
}
Card ClosedCard() {
  Card c;
  c.SetRank(kRankClosed);
  return c;
}
Card PlaceholderCard() {
  return Card{0, kRankPlaceholder, kSuitNone, 0, 0};
}

std::string FormatCard(const Card& card) {
  std::string out;
  AppendColumnCard(out, card);
  return out;
}

std::string FormatBoard(const BoardLayout& layout) {
  std::string out;
  for (int c = 0; c < kColumnSlots; ++c) {
    if (c > 0) out += '/';
    // An empty column gets '-' and the loop below adds nothing.
    if (layout.columns[c].Empty()) out += kNothingMark;
    for (const Card& card : layout.columns[c]) AppendColumnCard(out, card);
  }
  out += ' ';
  // Any number is written, but the parser reads back only 10 or 11.
  out += std::to_string(layout.columnCount);
  out += ' ';
  AppendSlot(out, layout.cells[0]);
  out += ',';
  AppendSlot(out, layout.cells[1]);
  out += ' ';
  for (int s = 0; s < kStockSlotCount; ++s) {
    if (s > 0) out += ',';
    AppendSlot(out, layout.stockSlots[s]);
  }
  return out;
}

bool ParseBoard(std::string_view text, BoardLayout& out, std::string& error) {
  // Needed because Column appends with Add; cards already in `out` would otherwise stay below the
  // parsed ones.
  out = BoardLayout{};
  return Parser(text, error).Board(out);
}

bool ParseColumn(std::string_view text, CardSet& out, std::string& error) {
  out = CardSet{};
  return Parser(text, error).SingleColumn(out);
}

BoardLayout LayoutOf(const Board& board) {
  // Only these four parts are copied; SetLayout below writes the same four back and leaves the
  // rest of the board as it was.
  return BoardLayout{board.columns, board.columnCount, board.cells, board.stockSlots};
}

void SetLayout(Board& board, const BoardLayout& layout) {
  board.columns = layout.columns;
  board.columnCount = layout.columnCount;
  board.cells = layout.cells;
  board.stockSlots = layout.stockSlots;
}

}  // namespace brovik

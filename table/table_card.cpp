/*
 * Converts table cards to and from short text tokens. RankChar and SuitChar index two character
 * tables and the FromChar functions search the same tables. CardToken and CardFromToken build on
 * both, with a leading '-' for a face-down card and "**" in place of rank and suit for a bonus
 * card.
 */
#include "table/table_card.h"

namespace brovik::table {

namespace {
constexpr char kRankChars[] = "A23456789TJQK";
constexpr char kSuitChars[] = "cdhs";
}  // namespace

char RankChar(int rank) {
  // Ranks outside 1 to 13 give '?' instead of reading outside the table.
  return rank >= kAce && rank <= kKing ? kRankChars[rank - 1] : '?';
}

char SuitChar(Suit suit) {
  return kSuitChars[static_cast<int>(suit)];
}

std::optional<int> RankFromChar(char c) {
  for (int i = 0; i < kKing; ++i) {
    if (kRankChars[i] == c) return i + 1;
  }
  return std::nullopt;
}

std::optional<Suit> SuitFromChar(char c) {
  for (int i = 0; i < 4; ++i) {
    if (kSuitChars[i] == c) return static_cast<Suit>(i);
  }
  return std::nullopt;
}

std::string CardToken(const TableCard& card) {
  std::string s = card.faceUp ? "" : "-";
  if (card.bonus) return s + "**";
  s += RankChar(card.rank);
  s += SuitChar(card.suit);
  return s;
}

std::optional<TableCard> CardFromToken(const std::string& token) {
  TableCard card;
  std::string body = token;
  card.faceUp = true;
  if (!body.empty() && body[0] == '-') {
    card.faceUp = false;
    body.erase(0, 1);
  }
  if (body == "**") {
    card.bonus = true;
    card.rank = 0;
    return card;
  }
  // Anything but exactly one rank character and one suit character is refused, e.g. "10h" or "T".
  if (body.size() != 2) return std::nullopt;
  const auto rank = RankFromChar(body[0]);
  const auto suit = SuitFromChar(body[1]);
  if (!rank || !suit) return std::nullopt;
  card.rank = *rank;
  card.suit = *suit;
  return card;
}

}  // namespace brovik::table

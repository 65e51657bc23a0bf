#pragma once
// The practice table's own cards. The table shares no types with the assistant: it is the world
// the assistant looks at, so its rules are written independently of the assistant's model.

#include <cstdint>
#include <optional>
#include <string>

namespace brovik::table {

enum class Suit : std::uint8_t { kClubs, kDiamonds, kHearts, kSpades };

inline constexpr int kAce = 1;
inline constexpr int kKing = 13;

struct TableCard {
  int rank = kAce;  // 1 ace to 13 king; unused for a bonus card
  Suit suit = Suit::kSpades;
  bool faceUp = false;
  bool bonus = false;  // a special card without a rank that grants a bonus when pressed

  // A face-up card that can be moved and built on.
  bool IsPlayable() const { return faceUp && !bonus; }
  bool IsRed() const { return suit == Suit::kDiamonds || suit == Suit::kHearts; }

  friend bool operator==(const TableCard&, const TableCard&) = default;
};

char RankChar(int rank);   // 'A', '2'..'9', 'T', 'J', 'Q', 'K'
char SuitChar(Suit suit);  // 'c', 'd', 'h', 's'
std::optional<int> RankFromChar(char c);
std::optional<Suit> SuitFromChar(char c);

// "Th", "-Kc" for a face-down king, "**" for a bonus card ("-**" face down).
std::string CardToken(const TableCard& card);
std::optional<TableCard> CardFromToken(const std::string& token);

}  // namespace brovik::table

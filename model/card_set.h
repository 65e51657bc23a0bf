#pragma once
// A pile of cards: index 0 is the bottom card, the last index the top card.

#include <array>
#include <vector>

#include "model/card.h"

namespace brovik {

class CardSet {
 public:
  CardSet() = default;
  CardSet(std::initializer_list<Card> cards) : cards_(cards) {}

  int GetCount() const { return static_cast<int>(cards_.size()); }
  bool Empty() const { return cards_.empty(); }
  // Appends a copy at the top and returns its index.
  int Add(const Card& card) {
    cards_.push_back(card);
    return GetCount() - 1;
  }
  // Keeps the bottom i cards.
  void Truncate(int i) {
    if (i < GetCount()) cards_.resize(static_cast<std::size_t>(i < 0 ? 0 : i));
  }
  void Reserve(int n) { cards_.reserve(static_cast<std::size_t>(n)); }

  // Unchecked: the caller keeps i within the set, and asks for Top only of a non-empty set.
  const Card& operator[](int i) const { return cards_[static_cast<std::size_t>(i)]; }
  Card& operator[](int i) { return cards_[static_cast<std::size_t>(i)]; }
  const Card& Top() const { return cards_.back(); }

  auto begin() const { return cards_.begin(); }
  auto end() const { return cards_.end(); }

  friend bool operator==(const CardSet& a, const CardSet& b) { return a.cards_ == b.cards_; }

  // Equal, except that this set's top card is skipped when it is face down.
  bool EqualsIgnoringBlankTop(const CardSet& other) const;
  // True when the cards from i to the top form a same-suit descending run, i's card not
  // face down. The top card alone is a run.
  bool IsRunFrom(int i) const;
  // Length of the same-suit descending run on top; 0 when the top card has no face.
  int TopRunLength() const;
  // The lowest card of the top run; the top card itself when it has no face.
  const Card& RunBottom() const;
  // Cards from the bottom up to the first card above rank 1.
  int CountHidden() const;
  // Hidden cards plus the number of runs the face-up part splits into.
  int CountBlocks() const;

 private:
  std::vector<Card> cards_;
};

using Columns = std::array<CardSet, kColumnSlots>;

// Top run length of cards[0, count): shared by the set and by search code working on spans.
int TopRunLengthOf(const Card* cards, int count);

}  // namespace brovik

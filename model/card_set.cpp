/*
 * Answers questions about one pile: whether it matches another, how long the same-suit descending
 * run on top is, and how many hidden cards and runs it holds. TopRunLengthOf does the run counting
 * on a plain array, so the member functions and CountBlocks, which peels runs off a shrinking
 * prefix, share one scan.
 */
#include "model/card_set.h"

namespace brovik {

namespace {
// True when `upper` continues a same-suit descending run that ends in `lower`.
bool Continues(const Card& lower, const Card& upper) {
  return lower.rank == upper.rank + 1 && lower.suit == upper.suit;
}
}  // namespace

int TopRunLengthOf(const Card* cards, int count) {
  // Ranks 0 and 1 (face-down, closed) end the run at once. Example: 9h, 8h, 7h with 7h on top
  // walks down through 8h and 9h and gives 3.
  if (count == 0 || cards[count - 1].rank < kRankAce) return 0;
  int length = 1;
  for (int j = count - 2; j >= 0 && Continues(cards[j], cards[j + 1]); --j) ++length;
  return length;
}

bool CardSet::EqualsIgnoringBlankTop(const CardSet& other) const {
  const int n = GetCount();
  if (n != other.GetCount()) return false;
  for (int i = 0; i < n; ++i) {
    // Only this set's top card is skipped, so a.EqualsIgnoringBlankTop(b) and
    // b.EqualsIgnoringBlankTop(a) can differ.
    if (i == n - 1 && (*this)[i].rank == kRankFaceDown) continue;
    if (!((*this)[i] == other[i])) return false;
  }
  return true;
}

bool CardSet::IsRunFrom(int i) const {
  const int n = GetCount();
  if (i < 0 || i > n - 1 || (*this)[i].rank == kRankFaceDown) return false;
  for (int j = i; j <= n - 2; ++j)
    if (!Continues((*this)[j], (*this)[j + 1])) return false;
  return true;
}

int CardSet::TopRunLength() const {
  return TopRunLengthOf(cards_.data(), GetCount());
}

const Card& CardSet::RunBottom() const {
  const int run = TopRunLength();
  // Needs a non-empty set, since Top() is read when the run is 0.
  return run == 0 ? Top() : (*this)[GetCount() - run];
}

int CardSet::CountHidden() const {
  int h = 0;
  while (h < GetCount() && (*this)[h].rank <= kRankClosed) ++h;
  return h;
}

int CardSet::CountBlocks() const {
  if (Empty()) return 0;
  const int hidden = CountHidden();
  int left = GetCount();
  int blocks = 0;
  // Example: #, #, Ks, 9h, 8h has 2 hidden cards, then peels [9h, 8h] and [Ks], giving 2 + 2 = 4;
  // a faceless card among the face-up ones stops the peeling.
  while (left > hidden) {
    const int run = TopRunLengthOf(cards_.data(), left);
    if (run == 0) break;
    left -= run;
    ++blocks;
  }
  return hidden + blocks;
}

}  // namespace brovik

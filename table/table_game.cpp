/*
 * Applies the Spider rules to a GameState. Deal shuffles a 104-card deck and lays it out into
 * columns, stock slots and, in the rainy preset, bonus cards; the TableGame methods then check and
 * apply moves, openings, bonus presses and stock deals. Piles share one numbering: 0 to 10 index
 * state_.columns directly, and the negative cell numbers go through CellIndex. Each move or
 * opening pushes a Snapshot of columns and cells onto undo_ before changing them. Dealing,
 * granting a bonus and removing a completed suit clear undo_, so Undo never reaches back past
 * them.
 */
#include "table/table_game.h"

#include <algorithm>
#include <utility>

#include "table/table_rng.h"

namespace brovik::table {

namespace {

// The suits of the 104 cards for 1, 2 or 4 suits.
std::vector<Suit> DeckSuits(int suitCount) {
  switch (suitCount) {
    case 1:
      return {Suit::kSpades};
    case 2:
      return {Suit::kHearts, Suit::kSpades};
    default:
      return {Suit::kClubs, Suit::kDiamonds, Suit::kHearts, Suit::kSpades};
  }
}

// A bonus card starts face down like the dealt column cards, so in a column it must be opened with
// OpenTop before PressBonus will take it.
TableCard BonusCard() {
  return TableCard{0, Suit::kSpades, false, true};
}

// True when cards [index, end) are face up, of one suit and descending by one.
bool IsRun(const std::vector<TableCard>& cards, std::size_t index) {
  // An empty range is not a run, so lifting at or past the top of a pile is refused.
  if (index >= cards.size()) return false;
  for (std::size_t i = index; i < cards.size(); ++i) {
    if (!cards[i].IsPlayable()) return false;
    // Each card must be one rank below the card under it and of the same suit, e.g. 9h on 10h.
    if (i > index && (cards[i].suit != cards[i - 1].suit || cards[i].rank + 1 != cards[i - 1].rank))
      return false;
  }
  return true;
}

}  // namespace

TableGame TableGame::Deal(std::uint64_t seed, Preset preset, int suitCount) {
  if (suitCount != 1 && suitCount != 2) suitCount = 4;
  GameState s;
  s.preset = preset;
  s.suitCount = suitCount;

  const std::vector<Suit> suits = DeckSuits(suitCount);
  // 104 cards split into 13-card suits: 1 suit gives 8 copies, 2 suits give 4, and 4 suits give 2.
  const int copies = kDeckCardCount / (kKing * static_cast<int>(suits.size()));
  std::vector<TableCard> deck;
  deck.reserve(kDeckCardCount);
  for (int copy = 0; copy < copies; ++copy) {
    for (Suit suit : suits) {
      for (int rank = kAce; rank <= kKing; ++rank)
        deck.push_back(TableCard{rank, suit, false, false});
    }
  }

  TableRng rng(seed);
  // A Fisher–Yates shuffle: i runs from 103 down to 1 and is swapped with a position drawn from 0
  // to i.
  for (std::size_t i = deck.size() - 1; i > 0; --i) {
    const std::size_t j = static_cast<std::size_t>(rng.Below(i + 1));
    std::swap(deck[i], deck[j]);
  }

  // 54 cards go to the columns and 5 × 10 to the slots, which uses all 104 cards of the deck.
  std::size_t next = 0;
  for (int c = 0; c < kColumnCount; ++c) {
    for (int k = 0; k < kDealtPerColumn[c]; ++k) s.columns[c].push_back(deck[next++]);
  }
  for (auto& slot : s.slots) {
    for (int k = 0; k < kCardsPerDeal; ++k) {
      TableCard card = deck[next++];
      card.faceUp = true;
      slot.cards.push_back(card);
    }
    // Slot cards are already face up; only the rainy preset starts with the slots open.
    slot.open = preset == Preset::kRainy;
  }

  if (preset == Preset::kRainy) {
    // Each bonus card goes among the face-down cards of a column or on top of a stock slot.
    for (int b = 0; b < kBonusCount; ++b) {
      // Values 0 to 9 mean a column and 10 to 14 a slot. A slot that already holds a bonus passes
      // the card on to column where % 10, so a second draw of 12 lands in column 2.
      const int where = static_cast<int>(rng.Below(kColumnCount + kSlotCount));
      if (where >= kColumnCount && !s.slots[where - kColumnCount].bonus) {
        s.slots[where - kColumnCount].bonus = true;
        continue;
      }
      auto& column = s.columns[where % kColumnCount];
      // The position runs from 0 to size inclusive, so the bonus card can also end up topmost,
      // where it is the next card to open.
      const auto at = static_cast<std::ptrdiff_t>(rng.Below(column.size() + 1));
      column.insert(column.begin() + at, BonusCard());
    }
  }
  return TableGame(std::move(s));
}

bool TableGame::PileInPlay(int pile) const {
  if (pile >= 0 && pile < kColumnCount) return true;
  // The free column and the cells count as piles only once the matching bonus is granted.
  if (pile == kFreeColumn) return state_.FreeColumnOpen();
  if (pile == kCellA || pile == kCellB) return state_.CellOpen(CellIndex(pile));
  return false;
}

std::vector<TableCard>* TableGame::Pile(int pile) {
  if (pile >= 0 && pile < kPileCount) return &state_.columns[pile];
  return nullptr;
}

bool TableGame::CanLift(int from, int index) const {
  if (!PileInPlay(from)) return false;
  // A cell gives up only its single card, at index 0, and only when it holds one.
  if (from < 0) return index == 0 && state_.cells[CellIndex(from)].has_value();
  if (index < 0) return false;
  return IsRun(state_.columns[from], static_cast<std::size_t>(index));
}

bool TableGame::CanMove(int from, int index, int to) const {
  // Dropping a pile onto itself is refused.
  if (from == to || !CanLift(from, index) || !PileInPlay(to)) return false;
  // Only the bottom card of the lifted run matters for the destination check.
  const TableCard moving = from < 0 ? *state_.cells[CellIndex(from)]
                                    : state_.columns[from][static_cast<std::size_t>(index)];
  const std::size_t count =
      from < 0 ? 1 : state_.columns[from].size() - static_cast<std::size_t>(index);
  // A cell takes exactly one card and only while it is empty.
  if (to < 0) return count == 1 && !state_.cells[CellIndex(to)].has_value();
  const auto& dest = state_.columns[to];
  // An empty column takes any liftable run, and this includes the free column.
  if (dest.empty()) return true;
  // The destination top must be face up and not a bonus, and exactly one rank higher; the suit
  // does not matter here, so 7h may go on 8s.
  return dest.back().IsPlayable() && dest.back().rank == moving.rank + 1;
}

bool TableGame::Move(int from, int index, int to) {
  if (!CanMove(from, index, to)) return false;
  // The snapshot is taken before any change, so Undo brings back the position as it was before
  // this move.
  PushUndo();
  std::vector<TableCard> moving;
  if (from < 0) {
    moving.push_back(*state_.cells[CellIndex(from)]);
    state_.cells[CellIndex(from)].reset();
  } else {
    auto& src = state_.columns[from];
    moving.assign(src.begin() + index, src.end());
    src.resize(static_cast<std::size_t>(index));
  }
  if (to < 0) {
    state_.cells[CellIndex(to)] = moving.front();
  } else {
    auto& dest = state_.columns[to];
    dest.insert(dest.end(), moving.begin(), moving.end());
    // Only a drop onto a column can complete a suit; a cell holds one card.
    RemoveCompletedRun(to);
  }
  ++state_.moves;
  return true;
}

bool TableGame::OpenTop(int column) {
  // The column < 0 test excludes cells but lets the granted free column through.
  if (!PileInPlay(column) || column < 0) return false;
  auto& cards = state_.columns[column];
  if (cards.empty() || cards.back().faceUp) return false;
  PushUndo();
  cards.back().faceUp = true;
  ++state_.opens;
  return true;
}

bool TableGame::PressBonus(int column) {
  if (!PileInPlay(column) || column < 0) return false;
  auto& cards = state_.columns[column];
  // The bonus card must already be opened and lie on top.
  if (cards.empty() || !cards.back().faceUp || !cards.back().bonus) return false;
  // No snapshot is pushed: Grant clears undo_, so the press cannot be taken back.
  cards.pop_back();
  Grant();
  return true;
}

// The checks run in a fixed order: nothing for an empty slot, a closed slot only opens, then a
// bonus on top is taken, and only after that is a deal tried, which an empty column refuses.
SlotPress TableGame::PressSlot(int slot) {
  if (slot < 0 || slot >= kSlotCount) return SlotPress::kNothing;
  StockSlot& s = state_.slots[slot];
  if (s.Empty()) return SlotPress::kNothing;
  if (!s.open) {
    s.open = true;
    return SlotPress::kOpened;
  }
  if (s.bonus) {
    s.bonus = false;
    Grant();
    return SlotPress::kBonusGranted;
  }
  if (AnyColumnEmpty()) return SlotPress::kRefusedEmptyColumn;
  // A slot holding fewer than ten cards deals only onto the first columns it reaches.
  for (int c = 0; c < kColumnCount && c < static_cast<int>(s.cards.size()); ++c) {
    TableCard card = s.cards[c];
    card.faceUp = true;
    state_.columns[c].push_back(card);
  }
  s.cards.clear();
  undo_.clear();
  // Every column received a card, so each one is checked for a completed suit.
  for (int c = 0; c < kColumnCount; ++c) RemoveCompletedRun(c);
  return SlotPress::kDealt;
}

bool TableGame::Undo() {
  if (undo_.empty()) return false;
  // Only columns and cells come back; slots, bonuses and the counters stay as they are.
  state_.columns = std::move(undo_.back().columns);
  state_.cells = std::move(undo_.back().cells);
  undo_.pop_back();
  return true;
}

bool TableGame::AnyColumnEmpty() const {
  // The free column (index 10) is left out of the check.
  return std::any_of(state_.columns.begin(), state_.columns.begin() + kColumnCount,
                     [](const auto& c) { return c.empty(); });
}

void TableGame::PushUndo() {
  undo_.push_back(Snapshot{state_.columns, state_.cells});
}

void TableGame::Grant() {
  // Grants stop at three, so a press past the last bonus only clears the undo history.
  if (state_.bonusesGranted < kBonusCount) ++state_.bonusesGranted;
  undo_.clear();
}

void TableGame::RemoveCompletedRun(int column) {
  auto& cards = state_.columns[column];
  if (cards.size() < static_cast<std::size_t>(kRunLength)) return;
  const std::size_t start = cards.size() - kRunLength;
  // Only the top 13 cards are checked: they must start with a king and form one run, e.g. K down
  // to A of spades.
  if (cards[start].rank != kKing || !IsRun(cards, start)) return;
  cards.resize(start);
  ++state_.completedSuits;
  undo_.clear();
}

}  // namespace brovik::table

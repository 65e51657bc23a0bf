#pragma once
// The rules of the practice table: two-deck Spider with closed cards that open when pressed, a
// stock of five slots of ten cards, and (in the rainy preset) bonus cards that grant two free
// cells and a free column. Pure state and rules: no screens, no pixels, no time.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "table/table_card.h"

namespace brovik::table {

enum class Preset : std::uint8_t {
  kRainy,    // bonuses, free cells, free column, stock slots open from the start
  kClassic,  // plain Spider: no bonuses, no cells, no free column, stock slots closed
};

// Pile numbers: 0 to 9 the columns, 10 the free column, -1 and -2 the free cells.
inline constexpr int kColumnCount = 10;
inline constexpr int kFreeColumn = 10;
inline constexpr int kPileCount = 11;
inline constexpr int kCellA = -1;
inline constexpr int kCellB = -2;
inline constexpr int kCellCount = 2;
inline constexpr int kSlotCount = 5;
inline constexpr int kCardsPerDeal = 10;
inline constexpr int kSuitsToWin = 8;
inline constexpr int kRunLength = 13;       // king down to ace
inline constexpr int kBonusCount = 3;       // free cell A, free cell B, the free column
inline constexpr int kDeckCardCount = 104;  // two decks

// Columns 0 to 3 get six cards, 4 to 9 five: 54 cards, all face down.
inline constexpr std::array<int, kColumnCount> kDealtPerColumn = {6, 6, 6, 6, 5, 5, 5, 5, 5, 5};

struct StockSlot {
  std::vector<TableCard> cards;  // cards[k] goes onto column k; cards[0] is the top card shown
  bool open = false;             // closed slots show a back and open when pressed
  bool bonus = false;            // a bonus card lies on top of the slot

  bool Empty() const { return cards.empty() && !bonus; }

  friend bool operator==(const StockSlot&, const StockSlot&) = default;
};

struct GameState {
  Preset preset = Preset::kRainy;
  int suitCount = 4;
  std::array<std::vector<TableCard>, kPileCount> columns;  // index 0 is the bottom card
  std::array<StockSlot, kSlotCount> slots;
  std::array<std::optional<TableCard>, kCellCount> cells;  // cell A, cell B
  int bonusesGranted = 0;                                  // 0 to 3, in the order A, B, column
  int completedSuits = 0;
  int moves = 0;  // card moves made this game
  int opens = 0;  // closed cards opened this game

  bool CellOpen(int cellIndex) const { return bonusesGranted > cellIndex; }
  bool FreeColumnOpen() const { return bonusesGranted >= kBonusCount; }
  bool Won() const { return completedSuits >= kSuitsToWin; }

  friend bool operator==(const GameState&, const GameState&) = default;
};

enum class SlotPress : std::uint8_t {
  kNothing,             // an empty slot
  kOpened,              // a closed slot opened
  kBonusGranted,        // the bonus card on the slot was taken
  kDealt,               // ten cards went onto columns 0 to 9
  kRefusedEmptyColumn,  // an open slot, but a column is empty
};

class TableGame {
 public:
  TableGame() = default;
  explicit TableGame(GameState state) : state_(std::move(state)) {}

  // A fresh shuffled game. `suitCount` is 1, 2 or 4 (other values are taken as 4).
  static TableGame Deal(std::uint64_t seed, Preset preset, int suitCount);

  const GameState& State() const { return state_; }

  // Whether the pile exists in this game: columns 0 to 9 always; column 10 and the cells once
  // granted.
  bool PileInPlay(int pile) const;

  // A move of the cards from `index` up of pile `from` onto pile `to` (for a cell, index 0).
  bool CanMove(int from, int index, int to) const;
  // Carries out a legal move and removes a completed suit; false and no change otherwise.
  bool Move(int from, int index, int to);
  // The run that a press at `index` of pile `from` would pick up: true when those cards may be
  // moved together (face up, one suit, descending).
  bool CanLift(int from, int index) const;

  // Opens the closed (face-down) top card of a column. False when the top is not closed.
  bool OpenTop(int column);
  // Takes a face-up bonus card off the top of a column and grants the next bonus.
  bool PressBonus(int column);
  SlotPress PressSlot(int slot);

  // Takes back the last card move or opening. Deals, completed suits and bonuses end what can
  // be taken back.
  bool Undo();
  bool CanUndo() const { return !undo_.empty(); }

  bool AnyColumnEmpty() const;  // among columns 0 to 9

 private:
  struct Snapshot {
    std::array<std::vector<TableCard>, kPileCount> columns;
    std::array<std::optional<TableCard>, kCellCount> cells;
  };
  std::vector<TableCard>* Pile(int pile);
  void PushUndo();
  void Grant();
  void RemoveCompletedRun(int column);

  GameState state_;
  std::vector<Snapshot> undo_;
};

// Index of a cell pile (-1 -> 0, -2 -> 1).
constexpr int CellIndex(int pile) {
  return -pile - 1;
}

}  // namespace brovik::table

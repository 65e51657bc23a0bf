/*
 * Implements the Board's queries and its reset. It counts empty columns, checks for stock cards,
 * empty tableau columns and fully visible suits, and compares the recognised cards with the board
 * kept when a hint was made or with a plan step's starting board. It also builds the copy the
 * board view paints from. Column comparisons all go through ColumnsMatch, which applies
 * EqualsIgnoringBlankTop to each of the kColumnSlots columns.
 */
#include "model/board.h"

namespace brovik {

namespace {
bool ColumnsMatch(const Columns& snapshot, const Columns& seen) {
  for (int i = 0; i < kColumnSlots; ++i)
    if (!snapshot[i].EqualsIgnoringBlankTop(seen[i])) return false;
  return true;
}
}  // namespace

int EmptyColumnCount(const Columns& columns, int columnCount) {
  int n = 0;
  // Bounded by both columnCount and kColumnSlots, so a columnCount above the array size never
  // reads past it.
  for (int i = 0; i < columnCount && i < kColumnSlots; ++i)
    if (columns[i].Empty()) ++n;
  return n;
}

bool Board::HasStock() const {
  for (const Card& slot : stockSlots)
    if (slot.rank > 0) return true;
  return false;
}

bool Board::HasEmptyColumn() const {
  for (int i = 0; i < kTableauColumns; ++i)
    if (columns[i].Empty()) return true;
  return false;
}

bool Board::SuitFullyVisible() const {
  // One bit per rank, with the ace at bit 0; a suit counts only when all kRanksPerSuit bits are
  // set, whatever the order the cards appear in.
  constexpr int kAllRanks = (1 << kRanksPerSuit) - 1;
  int seen[kSuitClubs + 1] = {};
  for (int i = 0; i < columnCount && i < kColumnSlots; ++i)
    for (const Card& card : columns[i])
      if (IsFaceRank(card.rank) && card.suit >= kSuitDiamonds && card.suit <= kSuitClubs)
        seen[card.suit] |= 1 << (card.rank - kRankAce);
  for (int suit = kSuitDiamonds; suit <= kSuitClubs; ++suit)
    if (seen[suit] == kAllRanks) return true;
  return false;
}

bool Board::BoardUnchanged() const {
  return ColumnsMatch(hintBoard, columns) && hintCells == cells;
}

bool Board::SnapshotMatches(const MoveData& step) const {
  return ColumnsMatch(step.boardBefore, columns) && step.cellsBefore == cells;
}

void Board::ResetGameState() {
  boardShown = true;
  plan.clear();
  planMisses = 0;
  history.clear();
  expectedValid = false;
  undoCount = -1;
  undoEmptyColumns = 1;
  hintPending = false;
  extraPause = 0;
  updateCount.store(0);
}

BoardSnapshot Board::Snapshot() const {
  // Copies through SnapshotWhileLocked; a caller that already holds captureLock must call that
  // directly, since std::mutex cannot be locked twice by one thread.
  std::lock_guard lock(captureLock);
  return SnapshotWhileLocked();
}

BoardSnapshot Board::SnapshotWhileLocked() const {
  BoardSnapshot snap;
  snap.columns = columns;
  snap.columnCount = columnCount;
  snap.cells = cells;
  snap.stockSlots = stockSlots;
  snap.markers = markers;
  snap.viewHeight = viewHeight;
  snap.statusText = statusText.Text();
  snap.boardShown = boardShown;
  snap.areaLocated = areaLocated;
  snap.autoPlay = autoPlay != 0;
  snap.showHint = showHint;
  return snap;
}

}  // namespace brovik

#include "model/hint_markers.h"

#include <mutex>

namespace brovik {

namespace {

using namespace miniature;

// A marker on a cell sits on the cell's left edge; the destination one pixel further left, so
// that the two triangles of a cell-to-cell hint do not cover each other exactly.
constexpr int kCellSourceX = kCellLeft - kCellPitch;  // x = 27 - 25 * pile for pile -1, -2
constexpr int kCellDestinationX = kCellSourceX - 1;
// The destination marker on a non-empty column lands this far below its last card's top edge.
constexpr int kDropBelowTopCard = 7;
// Stock-slot markers: one pixel left of the slot's picture, four rows below its top.
constexpr int kSlotMarkerLeft = kSlotLeft - 1;
constexpr int kSlotMarkerFromBottom = kBottomRowFromBottom - 4;
// Undo markers: on the box's top row, the destination one pixel left of the source.
constexpr Point kUndoSourceOffset{12, -28};  // from (0, H)
constexpr Point kUndoDestinationOffset{11, -28};

int StackStep(const Card& card) {
  return card.rank <= kRankFaceDown ? kFaceDownStep : kFaceUpStep;
}

// The top edge of card `index` of column c in the miniature.
int CardTop(const CardSet& column, int index) {
  int y = kColumnTop;
  for (int k = 0; k < index && k < column.GetCount(); ++k) y += StackStep(column[k]);
  return y;
}

int ColumnX(int pile) {
  return kColumnLeft + kColumnPitch * pile;
}

bool IsColumnPile(int pile) {
  return pile >= 0 && pile < kColumnSlots;
}

}  // namespace

void SetMoveMarkers(Board& board, int s, int i, int d) {
  const int h = board.viewHeight;
  HintMarkers m;
  if (s < 0) {
    m.source = {kCellSourceX - kCellPitch * s, h - kBottomRowFromBottom};
  } else if (IsColumnPile(s)) {
    m.source = {ColumnX(s), CardTop(board.columns[static_cast<std::size_t>(s)], i)};
  }
  if (d < 0) {
    m.destination = {kCellDestinationX - kCellPitch * d, h - kBottomRowFromBottom};
  } else if (IsColumnPile(d)) {
    const CardSet& column = board.columns[static_cast<std::size_t>(d)];
    const int n = column.GetCount();
    m.destination = {ColumnX(d), n > 0 ? CardTop(column, n - 1) + kDropBelowTopCard : kColumnTop};
  }
  std::lock_guard lock(board.captureLock);
  board.markers = m;
}

void SetStockSlotMarkers(Board& board, int n) {
  const Point p{kSlotMarkerLeft + kSlotPitch * n, board.viewHeight - kSlotMarkerFromBottom};
  std::lock_guard lock(board.captureLock);
  board.markers = {p, p};
}

void SetUndoMarkers(Board& board) {
  const int h = board.viewHeight;
  std::lock_guard lock(board.captureLock);
  board.markers = {{kUndoSourceOffset.x, h + kUndoSourceOffset.y},
                   {kUndoDestinationOffset.x, h + kUndoDestinationOffset.y}};
}

void ClearMarkers(Board& board) {
  std::lock_guard lock(board.captureLock);
  board.markers = {};
}

}  // namespace brovik

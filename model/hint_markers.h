#pragma once
// Where the board view draws its two hint markers: computed in the miniature's own pixels from
// the recognised card sets, by the layout the view draws the cards with, so that a marker
// lands on the card it names. None of these repaints; the caller invalidates the view.

#include "model/board.h"

namespace brovik {

// The miniature's layout, shared with the painting of the board view.
namespace miniature {
inline constexpr int kColumnLeft = 8;
inline constexpr int kColumnPitch = 23;
inline constexpr int kColumnTop = 6;
inline constexpr int kFaceDownStep = 3;          // below a card of rank 0 or less
inline constexpr int kFaceUpStep = 12;           // below any other card
inline constexpr int kBottomRowFromBottom = 34;  // cells and slots: y = H - 34
inline constexpr int kCellLeft = 52;
inline constexpr int kCellPitch = 25;
inline constexpr int kSlotLeft = 128;
inline constexpr int kSlotPitch = 24;
// The Undo box (6, H - 27)-(36, H - 10).
inline constexpr int kUndoLeft = 6;
inline constexpr int kUndoRight = 36;
inline constexpr int kUndoTopFromBottom = 27;
inline constexpr int kUndoBottomFromBottom = 10;
}  // namespace miniature

// Both markers for the move of the cards from index i of pile s to pile d.
void SetMoveMarkers(Board& board, int s, int i, int d);
// Both markers on stock slot n (0 to 4).
void SetStockSlotMarkers(Board& board, int n);
// Both markers on the view's Undo box.
void SetUndoMarkers(Board& board);
// All four coordinates -1.
void ClearMarkers(Board& board);

}  // namespace brovik

#pragma once
// What the board view shows: a plain copy of the board's cards and flags, taken in one piece, so
// that painting never meets a card set that another thread is changing.

#include "model/board.h"
#include "model/card.h"
#include "model/card_set.h"
#include "model/notation.h"

namespace brovik::ui {

// A hint marker in board-view pixels; -1 when unset.
struct MarkerPoint {
  int x = -1;
  int y = -1;

  bool IsSet() const { return x >= 0 && y >= 0; }
  friend bool operator==(const MarkerPoint&, const MarkerPoint&) = default;
};

struct BoardPicture {
  bool boardShown = false;  // nothing but the background is shown while clear
  int columnCount = kTableauColumns;
  Columns columns;
  Cells cells{};
  StockSlots stockSlots{};
  bool areaLocated = false;  // the Undo box is shown while set
  bool autoPlay = false;     // no markers during automatic play
  bool showHint = false;     // the markers are shown while set
  MarkerPoint source;
  MarkerPoint destination;

  friend bool operator==(const BoardPicture&, const BoardPicture&) = default;
};

// A shown board with the cards of `layout`, no Undo box and no hint.
inline BoardPicture ShownPicture(const BoardLayout& layout) {
  BoardPicture picture;
  picture.boardShown = true;
  picture.columnCount = layout.columnCount;
  picture.columns = layout.columns;
  picture.cells = layout.cells;
  picture.stockSlots = layout.stockSlots;
  return picture;
}

// What the board view shows of a snapshot of the engine's board.
inline BoardPicture PictureOf(const BoardSnapshot& snapshot) {
  BoardPicture picture;
  picture.boardShown = snapshot.boardShown;
  picture.columnCount = snapshot.columnCount;
  picture.columns = snapshot.columns;
  picture.cells = snapshot.cells;
  picture.stockSlots = snapshot.stockSlots;
  picture.areaLocated = snapshot.areaLocated;
  picture.autoPlay = snapshot.autoPlay;
  picture.showHint = snapshot.showHint;
  picture.source = {snapshot.markers.source.x, snapshot.markers.source.y};
  picture.destination = {snapshot.markers.destination.x, snapshot.markers.destination.y};
  return picture;
}

}  // namespace brovik::ui

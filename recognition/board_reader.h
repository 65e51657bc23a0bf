#pragma once
// Reading the card table: the columns, stock slots and free cells of the capture of the game
// window, into the Board.

#include "model/board.h"
#include "recognition/card_readers.h"
#include "recognition/window_capture.h"

namespace brovik {

class BoardReader {
 public:
  // Reads `capture` with `readers`; both outlive the reader.
  BoardReader(const WindowCapture& capture, const CardReaders& readers)
      : capture_(capture), readers_(readers) {}

  // Reads the card table into `board` (its columns, column count, stock slots, free cells and
  // cards read), with the game's anchor at `anchor` and its board origin at `origin`, window
  // coordinates; `freeColumnShown` tells whether the free column's marker shows. A card whose
  // rank is hidden under the next card is taken from `board`'s expected board when it has the
  // card. Nothing read sets "No moves left" and clears `areaLocated`; otherwise it is set.
  void Read(Board& board, Point anchor, Point origin, bool freeColumnShown) const;

 private:
  void ReadColumn(Board& board, int column, Point origin) const;
  void ReadStockSlots(Board& board, Point anchor) const;
  void ReadCells(Board& board, Point anchor) const;

  const WindowCapture& capture_;
  const CardReaders& readers_;
};

}  // namespace brovik

#pragma once
// The readers of the cards' corners: the rank and suit glyphs of column cards, stock slots and
// free cells, read from the capture of the game window with the glyph recognizer, and the
// height of the strip a column card shows above the next one.

#include <cstdint>
#include <span>

#include "recognition/text_recog.h"
#include "recognition/window_capture.h"

namespace brovik {

// A rank as read from a card: rank code (0 none, 2 ace ... 14 king, 100 a face without a
// readable rank) and whether its glyphs were red.
struct RankReading {
  int rank = 0;
  bool red = false;
};

class CardReaders {
 public:
  // The readers read `capture` (which outlives them) with the glyph sets of `glyphTable`.
  CardReaders(const WindowCapture& capture, std::span<const std::int32_t> glyphTable)
      : capture_(capture), glyphs_(glyphTable) {}

  // Rows from the top of the rectangle down to the face of the next card, or 0 when no next
  // face is seen in it.
  int StripHeight(const Rect& rect) const;

  // A column card's rank: a lone "T" glyph there is a jack, any two glyphs a ten.
  RankReading ReadColumnRank(const Rect& rect) const;
  RankReading ReadSlotRank(const Rect& rect) const;
  RankReading ReadCellRank(const Rect& rect) const;
  // Suit codes (1 diamonds, 2 hearts, 3 spades, 4 clubs; 0 none read) in red or dark ink.
  int ReadColumnSuit(const Rect& rect, bool red) const;
  int ReadSlotSuit(const Rect& rect, bool red) const;
  int ReadCellSuit(const Rect& rect, bool red) const;

  const TextRecog& Glyphs() const { return glyphs_; }

 private:
  struct RankReader;
  RankReading ReadRank(const Rect& rect, const RankReader& reader) const;
  int ReadSuit(const Rect& rect, int glyphSet, bool red) const;

  const WindowCapture& capture_;
  TextRecog glyphs_;
};

}  // namespace brovik

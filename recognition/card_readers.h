#pragma once
// The readers of the cards' corners: the rank and suit glyphs of column cards, stock slots and
// free cells, read from the capture of the game window with the glyph recognizer, and the
// height of the strip a column card shows above the next one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "recognition/region_memo.h"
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
  // The same, worked out from the capture.
  RankReading RecognizeRank(const Rect& rect, const RankReader& reader) const;
  int RecognizeSuit(const Rect& rect, int glyphSet, bool red) const;
  int MeasureStripHeight(const Rect& rect) const;

  // What a reader makes of its rectangle follows from the rectangle's pixels alone, so the
  // readings are remembered, keyed by what was read (ReadingKind), the glyph set and the
  // rectangle: most cards look the same from one turn to the next.
  enum class ReadingKind { kRank, kRedSuit, kDarkSuit, kStrip };
  using ReadingKey = std::array<int, 6>;
  static ReadingKey KeyOf(ReadingKind kind, int glyphSet, const Rect& rect);
  static constexpr std::size_t kRememberedReadings = 2048;

  const WindowCapture& capture_;
  TextRecog glyphs_;
  mutable RegionMemo<ReadingKey, RankReading> ranks_{kRememberedReadings};
  mutable RegionMemo<ReadingKey, int> numbers_{kRememberedReadings};  // suits and strip heights
};

}  // namespace brovik

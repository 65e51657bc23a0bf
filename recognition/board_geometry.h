#pragma once
// Where the card table is read: the sampling points of the columns and the rectangles of the
// rank and suit glyphs, relative to the board origin or the anchor (window coordinates), and
// the glyph sets and ink colours the readers use.

#include <array>
#include <cstdint>

#include "platform/geometry.h"
#include "platform/image.h"
#include "recognition/bitmap_toolkit.h"

namespace brovik {

// The board origin, the reference point of the card columns, relative to the anchor.
inline constexpr Point kBoardOriginFromAnchor{-723, -570};
constexpr Point BoardOriginOf(Point anchor) {
  return anchor + kBoardOriginFromAnchor;
}

inline constexpr int kColumnPitch = 72;

// The x at which column `column` is sampled: one pixel left of the pitch for column 0, one
// pixel right of it for columns 5 to 10.
constexpr int ColumnSampleX(int originX, int column) {
  return originX + kColumnPitch * column + (column == 0 ? -1 : 0) + (column >= 5 ? 1 : 0);
}

// A column card whose visible strip (down to the next card's face) is shorter than this shows
// too little of its rank to read: the expected board supplies the card when it has one.
inline constexpr int kMinReadableStrip = 14;

// Glyph rectangles of a column card sampled at (x, y).
constexpr Rect ColumnRankRect(int x, int y) {
  return InclusiveRect(x - 45, y, x - 25, y + 12);
}
constexpr Rect ColumnSuitRect(int x, int y) {
  return InclusiveRect(x - 25, y, x - 8, y + 12);
}

// Stock slot and free cell rectangles relative to the anchor.
struct SlotGeometry {
  Rect rank;
  Rect suit;
};
inline constexpr std::array<SlotGeometry, 5> kSlotGeometry = {{
    {InclusiveRect(-176, -195, -158, -177), InclusiveRect(-159, -193, -145, -180)},
    {InclusiveRect(-110, -194, -92, -178), InclusiveRect(-93, -192, -79, -181)},
    {InclusiveRect(-43, -194, -25, -177), InclusiveRect(-26, -192, -12, -180)},
    {InclusiveRect(-176, -108, -158, -90), InclusiveRect(-159, -106, -145, -93)},
    {InclusiveRect(-110, -108, -92, -90), InclusiveRect(-93, -106, -79, -93)},
}};

struct CellGeometry {
  Point position;  // the cell's recognised position
  // Where an open, empty cell shows its pale colour: near its top, and lower down, below the
  // new-deal bar, which hides the top of cell B when it shows over a fresh deal.
  Rect pale;
  Rect paleBelowBar;
  Rect white;  // where a card in the cell shows its face
  Rect rank;
  Rect suit;
};
inline constexpr std::array<CellGeometry, 2> kCellGeometry = {{
    {{-442, -100},
     InclusiveRect(-489, -121, -471, -103),
     InclusiveRect(-482, -90, -464, -72),
     InclusiveRect(-445, -116, -427, -98),
     InclusiveRect(-482, -118, -462, -100),
     InclusiveRect(-462, -117, -446, -101)},
    {{-367, -94},
     InclusiveRect(-411, -121, -393, -103),
     InclusiveRect(-406, -90, -388, -72),
     InclusiveRect(-368, -119, -350, -101),
     InclusiveRect(-406, -118, -385, -100),
     InclusiveRect(-385, -117, -369, -101)},
}};

// Glyph sets of the readers.
inline constexpr int kSetColumnRanks = 2004;
inline constexpr int kSetColumnRedSuits = 2006;
inline constexpr int kSetSlotRanks = 2007;
inline constexpr int kSetCellRanks = 2008;
inline constexpr int kSetColumnBlackSuits = 2009;
inline constexpr int kSetSlotSuits = 2011;
inline constexpr int kSetCellSuits = 2012;
// Every glyph set the readers use.
inline constexpr std::array<int, 7> kReaderGlyphSets = {
    kSetColumnRanks,      kSetColumnRedSuits, kSetSlotRanks, kSetCellRanks,
    kSetColumnBlackSuits, kSetSlotSuits,      kSetCellSuits};
// The lowest score that counts as a match, in every set.
inline constexpr int kGlyphThreshold = 65;

// The colour (0x00BBGGRR) a face-up card is given after the ink of its rank.
inline constexpr std::int32_t kRedCardColour = 0x0000E7;
inline constexpr std::int32_t kBlackCardColour = 0;

// Ink and paper of the card faces, and how glyphs are read from them.
inline constexpr Rgb kRedInk{180, 0, 0};
inline constexpr Rgb kDarkInk{51, 51, 51};
inline constexpr Rgb kCardPaper{255, 255, 255};
inline constexpr int kInkTolerance = 25;
inline constexpr int kGlyphGap = 1;
inline constexpr bool kTrimGlyphs = true;

}  // namespace brovik

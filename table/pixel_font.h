#pragma once
// Pixel-art glyphs defined in code: a 5 x 7 capital font for captions and texts, the 7 x 9 rank
// figures and the 9 x 9 suit symbols of the card corners. No system fonts, so every frame has
// the same bytes on every machine.

#include <string_view>

#include "platform/image.h"
#include "table/layout.h"
#include "table/table_card.h"

namespace brovik::table {

inline constexpr int kFontWidth = 5;
inline constexpr int kFontHeight = 7;
inline constexpr int kFontAdvance = 6;  // one blank column between characters

// Draws text in the 5 x 7 font, each font pixel a scale x scale square. Lower case is drawn as
// upper case; characters without a glyph are drawn as blanks.
void DrawText(Image& image, Point topLeft, std::string_view text, Rgb colour, int scale = 1);
int TextWidth(std::string_view text, int scale = 1);
// Text centred on a rectangle.
void DrawTextCentred(Image& image, Rect box, std::string_view text, Rgb colour, int scale = 1);

inline constexpr int kRankGlyphHeight = 9;
// Draws a card's rank figure; a ten is the figures 1 and 0 with one blank column between them.
void DrawRank(Image& image, Point topLeft, int rank, Rgb colour);
int RankWidth(int rank);

inline constexpr int kSuitGlyphSize = 9;
void DrawSuit(Image& image, Point topLeft, Suit suit, Rgb colour, int scale = 1);

// A five-pointed star of the bonus cards, 11 x 11 at scale 1.
inline constexpr int kStarSize = 11;
void DrawStar(Image& image, Point topLeft, Rgb colour, int scale = 1);

}  // namespace brovik::table

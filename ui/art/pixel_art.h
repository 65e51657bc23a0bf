#pragma once
// Pixel drawings of the card miniature's rank glyphs and suit symbols, one string per row:
// '#' is ink, '.' is the card's white face.

#include <array>
#include <string_view>

namespace brovik::ui::art {

using PixelRows = std::array<std::string_view, 9>;

// Ace, 2 to 10, Jack, Queen, King: nine rows each, as wide as their longest row.
extern const std::array<PixelRows, 13> kRankGlyphs;

// Diamond, heart, spade, club: nine by nine.
extern const PixelRows kDiamond;
extern const PixelRows kHeart;
extern const PixelRows kSpade;
extern const PixelRows kClub;

}  // namespace brovik::ui::art

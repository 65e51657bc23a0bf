#pragma once
// The game's reference images and glyph table, built into the program.
//
// reference_bitmaps.cpp and glyph_table.cpp are generated from the practice table by
// brovik-capture-references (see tools/recognition/README.md); do not edit them by hand.

#include <cstdint>
#include <span>

namespace brovik {

// One reference image as the bytes of a 24-bit BMP file.
struct EmbeddedBitmap {
  int number = 0;
  std::span<const std::uint8_t> bmp;
};

// Every reference image, by number.
std::span<const EmbeddedBitmap> EmbeddedReferenceBitmaps();

// The glyph table of the card readers (format: recognition/text_recog.h).
std::span<const std::int32_t> EmbeddedGlyphTable();

}  // namespace brovik

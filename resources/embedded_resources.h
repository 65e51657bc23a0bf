#pragma once
// The game's reference images and glyph table, built into the program from the files of
// resources/ (references/*.bmp and glyphs.txt), which brovik-capture-references writes from
// the practice table (see tools/recognition/README.md).

#include <cstdint>
#include <span>

namespace brovik {

// One reference image as the bytes of its BMP file.
struct EmbeddedBitmap {
  int number = 0;
  std::span<const std::uint8_t> bmp;
};

// Every reference image, by number.
std::span<const EmbeddedBitmap> EmbeddedReferenceBitmaps();

// The glyph table of the card readers (format: resources/glyph_text.h), read from its text
// once; empty when the text is not a glyph table, so that readers lack every glyph set.
std::span<const std::int32_t> EmbeddedGlyphTable();

// The text of the glyph table as built in.
std::span<const std::uint8_t> EmbeddedGlyphText();

}  // namespace brovik

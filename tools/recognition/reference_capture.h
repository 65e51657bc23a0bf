#pragma once
// Captures the reference images and glyph sets of the recognisers from the practice table,
// and writes them as the C++ sources of the resources library.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"

namespace brovik {

struct CapturedImage {
  int number = 0;
  Image image;
};

// Every reference image, in number order.
std::vector<CapturedImage> CaptureReferenceImages();

// The glyph table: every set the card readers use, each with the distinct glyphs the table's
// card faces produce in that reader's rectangles.
std::vector<std::int32_t> CaptureGlyphTable();

// The sources resources/reference_bitmaps.cpp and resources/glyph_table.cpp.
std::string ReferenceBitmapsSource(const std::vector<CapturedImage>& images);
std::string GlyphTableSource(const std::vector<std::int32_t>& table);

}  // namespace brovik

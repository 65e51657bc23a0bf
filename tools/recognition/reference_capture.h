#pragma once
// Captures the reference images and glyph sets of the recognisers from the practice table, as
// the files of resources/ that the program is built with.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"

namespace brovik {

struct CapturedImage {
  int number = 0;
  Image image;
};

// The folder of resources/ that holds the reference images.
inline constexpr const char* kReferenceFolder = "references";
// The file of resources/ that holds the glyph table.
inline constexpr const char* kGlyphFile = "glyphs.txt";

// The file name of a reference image in kReferenceFolder: its number and what it shows
// ("187-help-button.bmp").
std::string ReferenceFileName(int number);

// Every reference image, in number order.
std::vector<CapturedImage> CaptureReferenceImages();

// The glyph table: every set the card readers use, each with the distinct glyphs the table's
// card faces produce in that reader's rectangles.
std::vector<std::int32_t> CaptureGlyphTable();

// The glyph table as the text of kGlyphFile.
std::string GlyphTableText(const std::vector<std::int32_t>& table);

}  // namespace brovik

/*
 * Decodes each embedded BMP into an image kept under its number, records an error message for each
 * entry that fails, and looks images up by number.
 */
#include "recognition/reference_images.h"

namespace brovik {

ReferenceImages::ReferenceImages(std::span<const EmbeddedBitmap> bitmaps) {
  for (const EmbeddedBitmap& entry : bitmaps) {
    std::string error;
    if (auto image = DecodeBmp(entry.bmp, error))
      images_[entry.number] = std::move(*image);
    else
      errors_.push_back("reference image " + std::to_string(entry.number) + ": " + error);
  }
}

const Image* ReferenceImages::LoadReferenceBitmap(int number) const {
  const auto it = images_.find(number);
  // A stored but empty image answers null, as a missing number does.
  return it == images_.end() || it->second.Empty() ? nullptr : &it->second;
}

}  // namespace brovik

#pragma once
// Brovik's pictures, built into the program by the art generator (ui/art), loaded by number.

#include <QIcon>
#include <QImage>
#include <span>

#include "ui/resource_ids.h"

namespace brovik::ui {

// One picture as the bytes of a PNG file. Icons come in several sizes under one number;
// bitmaps have iconSize 0.
struct EmbeddedPicture {
  int number = 0;
  int iconSize = 0;
  std::span<const unsigned char> png;
};

// Every picture the art generator drew (defined in the generated art_pictures.cpp).
std::span<const EmbeddedPicture> EmbeddedPictures();

// The bitmap with that number; a null image when the program holds none.
QImage LoadBitmap(BitmapId id);

// The icon with that number, in every size the program holds.
QIcon LoadIcon(IconId id);

}  // namespace brovik::ui

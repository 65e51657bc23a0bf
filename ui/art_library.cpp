/*
 * Finds embedded PNG pictures by number and decodes them. A bitmap is the first entry under its
 * number with iconSize 0, and an icon gathers every entry under its number with a positive
 * iconSize.
 */
#include "ui/art_library.h"

#include <QPixmap>

namespace brovik::ui {
namespace {

QImage Decode(const EmbeddedPicture& picture) {
  return QImage::fromData(picture.png.data(), static_cast<int>(picture.png.size()), "PNG");
}

}  // namespace

QImage LoadBitmap(BitmapId id) {
  for (const EmbeddedPicture& picture : EmbeddedPictures()) {
    if (picture.number == static_cast<int>(id) && picture.iconSize == 0) return Decode(picture);
  }
  // No bitmap entry under that number gives a null image.
  return {};
}

QIcon LoadIcon(IconId id) {
  QIcon icon;
  for (const EmbeddedPicture& picture : EmbeddedPictures()) {
    if (picture.number == static_cast<int>(id) && picture.iconSize > 0) {
      icon.addPixmap(QPixmap::fromImage(Decode(picture)));
    }
  }
  return icon;
}

}  // namespace brovik::ui

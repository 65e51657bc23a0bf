/*
 * Keeps an RGB32 copy of the bitmap for plain drawing and an ARGB32 copy in which each pixel
 * matching the top-left colour is fully transparent; the mask is built on demand from the opaque
 * copy.
 */
#include "ui/transparent_bitmap.h"

#include <QPainter>

namespace brovik::ui {
namespace {

constexpr QRgb kColourBits = 0x00FFFFFF;

bool IsKey(QRgb pixel, QRgb key) {
  // Alpha bits are masked off, so only red, green and blue decide a match.
  return (pixel & kColourBits) == (key & kColourBits);
}

}  // namespace

TransparentBitmap::TransparentBitmap(const QImage& bitmap)
    : opaque_(bitmap.convertToFormat(QImage::Format_RGB32)) {
  if (opaque_.isNull()) return;
  keyed_ = opaque_.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = opaque_.pixel(0, 0);
  for (int y = 0; y < keyed_.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(keyed_.scanLine(y));
    for (int x = 0; x < keyed_.width(); ++x) {
      // Zero clears alpha along with the colour.
      if (IsKey(row[x], key)) row[x] = 0;
    }
  }
}

void TransparentBitmap::Draw(QPainter& painter, QPoint at) const {
  if (!IsNull()) painter.drawImage(at, opaque_);
}

void TransparentBitmap::DrawTransparent(QPainter& painter, QPoint at) const {
  if (!IsNull()) painter.drawImage(at, keyed_);
}

QImage TransparentBitmap::CreateMask() const {
  if (IsNull()) return {};
  return opaque_.createMaskFromColor(opaque_.pixel(0, 0), Qt::MaskInColor);
}

}  // namespace brovik::ui

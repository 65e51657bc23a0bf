#pragma once
// A bitmap drawn either whole or with its key colour left out: the pixels that have the colour
// of its top-left pixel leave the background visible.

#include <QImage>
#include <QPoint>

class QPainter;

namespace brovik::ui {

class TransparentBitmap {
 public:
  TransparentBitmap() = default;
  explicit TransparentBitmap(const QImage& bitmap);

  bool IsNull() const { return opaque_.isNull(); }
  QSize Size() const { return opaque_.size(); }

  // Copies the whole bitmap to `at`.
  void Draw(QPainter& painter, QPoint at) const;
  // Draws the bitmap at `at`, leaving the background visible where it has the key colour.
  void DrawTransparent(QPainter& painter, QPoint at) const;
  // The mask of the key colour: 1 where the bitmap has it, 0 elsewhere.
  QImage CreateMask() const;

 private:
  QImage opaque_;  // RGB32
  QImage keyed_;   // ARGB32, the key colour fully transparent
};

}  // namespace brovik::ui

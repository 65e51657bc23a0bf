/*
 * Builds the window's fonts. Statistics and small print are sized by cell height through
 * WithCellHeight, while status and Undo get a fixed pixel size.
 */
#include "ui/fonts.h"

#include <QApplication>
#include <QFontMetrics>

namespace brovik::ui {
namespace {

constexpr int kStatisticsCellHeight = 18;
constexpr int kStatusPixelSize = 11;
constexpr int kUndoPixelSize = 9;
constexpr int kSmallPrintCellHeight = 11;

}  // namespace

QFont WithCellHeight(QFont base, int cellHeight) {
  // Pixel sizes are tried from cellHeight downward, and the first whose measured height fits is
  // returned; for example, if an 18-pixel font measures 21, size 17 is tried next.
  for (int size = cellHeight; size > 1; --size) {
    base.setPixelSize(size);
    if (QFontMetrics(base).height() <= cellHeight) return base;
  }
  // When even 2 pixels is too tall, 1 pixel is returned anyway.
  base.setPixelSize(1);
  return base;
}

QFont StatisticsFont() {
  QFont font;
  font.setFamilies(
      {QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(QFont::Bold);
  return WithCellHeight(font, kStatisticsCellHeight);
}

QFont StatusFont() {
  // The application's default face is kept; only its pixel size changes.
  QFont font = QApplication::font();
  font.setPixelSize(kStatusPixelSize);
  return font;
}

QFont UndoFont() {
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kUndoPixelSize);
  return font;
}

QFont SmallPrintFont() {
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(QFont::Light);
  return WithCellHeight(font, kSmallPrintCellHeight);
}

}  // namespace brovik::ui

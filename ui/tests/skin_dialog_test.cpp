// The skinned dialog: status lines, the statistics line, collapsing, the picture buttons, and
// the transparent drawing of keyed bitmaps.

#include "ui/skin_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include "ui/art_library.h"
#include "ui/skin_layout.h"
#include "ui/transparent_bitmap.h"

namespace brovik::ui {
namespace {

// Grabs the widget as drawn and converts it to RGB32, so that it compares pixel for pixel with
// Picture, which uses the same format.
QImage Shot(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Picture(BitmapId id) {
  return LoadBitmap(id).convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel where `a` and `b` differ; null when none does.
QRect Difference(const QImage& a, const QImage& b) {
  // Starts null and unions in a one-pixel rectangle for each pixel that differs, so it stays null
  // when the images match. Its size comes from `a`, so callers pass images of equal size.
  QRect box;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

class SkinDialogTest : public ::testing::Test {
 protected:
  // The dialog is shown before each test so that grab renders it.
  void SetUp() override { dialog_.show(); }

  QImage Area() { return Shot(dialog_.SkinnedArea()); }

  SkinDialog dialog_;
};

TEST_F(SkinDialogTest, StatusTextGoesToLinesZeroAndOneOnly) {
  const QImage before = Area();
  EXPECT_FALSE(dialog_.SetStatusText(2, QStringLiteral("lost"), true));
  EXPECT_EQ(Area(), before);
  EXPECT_EQ(dialog_.StatusText(2), QString());

  const int w = kSkinSize.width();
  const int h = kSkinSize.height();
  for (unsigned line : {0u, 1u}) {
    SCOPED_TRACE(line);
    const QImage empty = Area();
    ASSERT_TRUE(dialog_.SetStatusText(line, QStringLiteral("00:12:34 Searching"), true));
    EXPECT_EQ(dialog_.StatusText(line), QStringLiteral("00:12:34 Searching"));
    const QRect changed = Difference(empty, Area());
    ASSERT_FALSE(changed.isNull());
    // Every pixel the text changed must fall inside that line's rectangle for the skin's full
    // width and height.
    EXPECT_TRUE(StatusLineRect(static_cast<int>(line), w, h).contains(changed));
  }
  EXPECT_FALSE(dialog_.SetStatusText(7, QStringLiteral("x"), false));
  EXPECT_EQ(dialog_.StatusText(0), QStringLiteral("00:12:34 Searching"));
}

TEST_F(SkinDialogTest, StatisticsLineIsCentredOnTheGrass) {
  // With no games played, both counts read zero, with ten spaces between the two fields.
  EXPECT_EQ(dialog_.StatisticsText(), QStringLiteral("Games: 0          Won: 0"));
  const QImage skin = Picture(BitmapId::kSkin);
  dialog_.SetStatistics(12, 7);
  EXPECT_EQ(dialog_.StatisticsText(), QStringLiteral("Games: 12          Won: 7"));
  // Against the bare skin, ignoring the buttons and the (empty) status lines.
  QImage area = Area();
  QPainter painter(&area);
  // Painting the bare skin over the four button rectangles removes the buttons, so whatever still
  // differs from the skin is the statistics ink.
  for (const QRect& r : {kShowHintRect, kPlayHintRect, kStartRect, kCollapseRect}) {
    painter.drawImage(r.topLeft(), skin, r);
  }
  painter.end();
  const QRect ink = Difference(area, skin);
  ASSERT_FALSE(ink.isNull());
  const QRect box = StatisticsRect(kSkinSize.height());
  EXPECT_GE(ink.top(), box.top());
  EXPECT_LE(ink.bottom(), box.bottom());
  // The ink's horizontal centre must lie within two pixels of x 128.
  EXPECT_NEAR(ink.center().x(), 128, 2);
  EXPECT_GT(ink.width(), 100);  // far wider than its box, reaching out to both sides
  EXPECT_LT(ink.width(), 250);
}

TEST_F(SkinDialogTest, CollapsedDialogShowsTheSkinFromTheCollapseOffset) {
  const int expandedHeight = dialog_.height();
  dialog_.SetExpanded(false);
  EXPECT_FALSE(dialog_.IsExpanded());
  EXPECT_FALSE(dialog_.View().isVisible());
  // Collapsing shortens the dialog by exactly kCollapseOffset and moves each button up by the same
  // amount.
  EXPECT_EQ(dialog_.height(), expandedHeight - kCollapseOffset);
  EXPECT_EQ(dialog_.StartButton().geometry(), kStartRect.translated(0, -kCollapseOffset));
  EXPECT_EQ(dialog_.ShowHintButton().geometry(), kShowHintRect.translated(0, -kCollapseOffset));
  EXPECT_EQ(dialog_.CollapseButton().CurrentPicture(), LoadBitmap(BitmapId::kExpandNormal));

  const QImage skin = Picture(BitmapId::kSkin);
  // The collapsed dialog shows only the skin's rows from kCollapseOffset down to the bottom.
  const QImage lower =
      skin.copy(0, kCollapseOffset, kSkinSize.width(), kSkinSize.height() - kCollapseOffset);
  QImage area = Area();
  ASSERT_EQ(area.size(), lower.size());
  // The buttons' frames and the bars lie under the moved buttons: masking the buttons and the
  // statistics line leaves exactly the skin's lower part.
  QPainter painter(&area);
  for (const QRect& r : {kShowHintRect, kPlayHintRect, kStartRect, kCollapseRect}) {
    const QRect moved = r.translated(0, -kCollapseOffset);
    painter.drawImage(moved.topLeft(), lower, moved);
  }
  // The box is widened by 110 pixels on each side because the statistics text spills past it, as
  // the centring test shows.
  const QRect statistics = StatisticsRect(area.height()).adjusted(-110, 0, 110, 0);
  painter.drawImage(statistics.topLeft(), lower, statistics);
  painter.end();
  // On failure, the message gives the top row of the differing area.
  EXPECT_TRUE(Difference(area, lower).isNull()) << "differs in " << Difference(area, lower).y();

  // Expanding restores the height, the original button rectangles and the collapse picture.
  dialog_.SetExpanded(true);
  EXPECT_TRUE(dialog_.View().isVisible());
  EXPECT_EQ(dialog_.height(), expandedHeight);
  EXPECT_EQ(dialog_.StartButton().geometry(), kStartRect);
  EXPECT_EQ(dialog_.CollapseButton().CurrentPicture(), LoadBitmap(BitmapId::kCollapseNormal));
}

TEST_F(SkinDialogTest, ButtonsShowThePictureOfTheirState) {
  BitmapButton& button = dialog_.ShowHintButton();
  // The idle button shows its normal picture and a pointing-hand cursor.
  EXPECT_EQ(Shot(button), Picture(BitmapId::kShowHintNormal));
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

  // Loaded with the normal picture for hover, entering changes nothing visible.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&button, &enter);
  ASSERT_TRUE(button.IsHovered());
  EXPECT_EQ(Shot(button), Picture(BitmapId::kShowHintNormal));

  // Pressed shows the pressed picture, and disabled wins over hover.
  button.setDown(true);
  EXPECT_EQ(Shot(button), Picture(BitmapId::kShowHintPressed));
  button.setDown(false);
  button.setEnabled(false);
  EXPECT_EQ(Shot(button), Picture(BitmapId::kShowHintDisabled));  // even under the mouse
  button.setEnabled(true);

  // A distinct hover picture shows while the mouse is over the button; loading forgets hover.
  button.LoadBitmaps(BitmapId::kShowHintNormal, BitmapId::kPlayHintNormal,
                     BitmapId::kShowHintPressed, BitmapId::kShowHintDisabled);
  EXPECT_FALSE(button.IsHovered());
  QApplication::sendEvent(&button, &enter);
  EXPECT_EQ(Shot(button), Picture(BitmapId::kPlayHintNormal));
  // Leaving returns the button to its normal picture.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(Shot(button), Picture(BitmapId::kShowHintNormal));
}

TEST_F(SkinDialogTest, ButtonsStartWithTheirIdlePictures) {
  // Before any play, each button shows its idle picture and Start reads "Start".
  EXPECT_EQ(dialog_.StartButton().CurrentPicture(), LoadBitmap(BitmapId::kAutoPlayNormal));
  EXPECT_EQ(dialog_.PlayHintButton().CurrentPicture(), LoadBitmap(BitmapId::kPlayHintNormal));
  EXPECT_EQ(dialog_.ShowHintButton().CurrentPicture(), LoadBitmap(BitmapId::kShowHintNormal));
  EXPECT_EQ(dialog_.CollapseButton().CurrentPicture(), LoadBitmap(BitmapId::kCollapseNormal));
  EXPECT_EQ(dialog_.StartButton().text(), QStringLiteral("Start"));
}

TEST(TransparentBitmap, KeyColourLeavesTheBackgroundVisible) {
  // A 4 x 3 bitmap keyed on its top-left magenta, with magenta inside it too.
  const QRgb key = qRgb(255, 0, 255);
  const QRgb ink = qRgb(10, 20, 30);
  QImage bitmap(4, 3, QImage::Format_RGB32);
  bitmap.fill(ink);
  // Key-coloured pixels also sit at (2,1) and (3,2), inside the bitmap, to check that they turn
  // transparent too.
  for (QPoint p : {QPoint(0, 0), QPoint(2, 1), QPoint(3, 2)}) bitmap.setPixel(p, key);
  const TransparentBitmap keyed(bitmap);

  const QRgb ground = qRgb(0, 200, 0);
  QImage canvas(8, 6, QImage::Format_RGB32);
  canvas.fill(ground);
  QImage opaque = canvas;
  {
    // The painters live in their own block so that painting ends before the pixels are read.
    QPainter painter(&canvas);
    keyed.DrawTransparent(painter, QPoint(2, 1));
    QPainter whole(&opaque);
    keyed.Draw(whole, QPoint(2, 1));
  }
  // The mask marks the key-coloured pixels with index 1.
  const QImage mask = keyed.CreateMask();
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Canvas points map into the bitmap by subtracting the drawing origin (2,1). For example,
      // canvas (4,2) maps to bitmap (2,1), a key pixel, so the canvas keeps the green ground there
      // while the opaque copy gets magenta.
      const QPoint inBitmap(x - 2, y - 1);
      const bool inside = bitmap.rect().contains(inBitmap);
      const bool isKey = inside && bitmap.pixel(inBitmap) == key;
      EXPECT_EQ(canvas.pixel(x, y), inside && !isKey ? ink : ground) << x << "," << y;
      EXPECT_EQ(opaque.pixel(x, y), inside ? bitmap.pixel(inBitmap) : ground) << x << "," << y;
      if (inside) {
        // The mask's index is 1 at exactly the key pixels and nowhere else.
        EXPECT_EQ(mask.pixelIndex(inBitmap) == 1, isKey) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace brovik::ui

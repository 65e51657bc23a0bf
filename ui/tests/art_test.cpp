// The pictures built into the program: their sizes, their key-colour corners, their inks, and
// that the skin carries frames, bars and grass where the dialog puts its controls.

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <set>
#include <vector>

#include "ui/art_library.h"
#include "ui/skin_layout.h"

namespace brovik::ui {
namespace {

QImage Bitmap(BitmapId id) {
  // Converting to one format makes raw pixel values comparable across pictures and with the skin.
  return LoadBitmap(id).convertToFormat(QImage::Format_RGB32);
}

bool IsRed(QColor c) {
  return c.red() > 150 && c.green() < 90 && c.blue() < 90;
}
bool IsBlue(QColor c) {
  // For example, (30, 60, 200) counts as blue; IsReddish below is looser than IsRed, which needs
  // red over 150 and the other channels under 90.
  return c.blue() > c.red() + 40;
}
bool IsReddish(QColor c) {
  return c.red() > c.green() + 40 && c.red() > c.blue() + 40;
}
bool IsDark(QColor c) {
  return c.lightness() < 60;
}

// Every pixel of `image` in `rect`, as colours.
std::vector<QColor> Pixels(const QImage& image, QRect rect) {
  // Rows and columns run from top to bottom and from left to right with inclusive bounds; the
  // tests build shape strings from this order.
  std::vector<QColor> out;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) out.push_back(image.pixelColor(x, y));
  }
  return out;
}

double MeanLightness(const QImage& image, QRect rect) {
  // The lightness is Qt's HSL lightness, from 0 to 255.
  double sum = 0;
  const std::vector<QColor> pixels = Pixels(image, rect);
  for (const QColor& c : pixels) sum += c.lightness();
  return sum / static_cast<double>(pixels.size());
}

TEST(Art, EveryPictureHasItsSize) {
  struct Case {
    BitmapId id;
    QSize size;
  };
  std::vector<Case> cases = {{BitmapId::kSkin, {262, 388}},
                             {BitmapId::kSourceMarker, {23, 23}},
                             {BitmapId::kDestinationMarker, {23, 23}},
                             {BitmapId::kSuitClub, {11, 9}},
                             {BitmapId::kSuitDiamond, {11, 9}},
                             {BitmapId::kSuitHeart, {11, 9}},
                             {BitmapId::kSuitSpade, {11, 9}},
                             {BitmapId::kRanksBlack, {143, 14}},
                             {BitmapId::kRanksRed, {143, 14}}};
  // The ids from kShowHintDisabled to kStopPressed are walked as one integer range; the ASSERT
  // below pins that range at 18, three pictures for each of the six picture sets tested further
  // down.
  for (int id = static_cast<int>(BitmapId::kShowHintDisabled);
       id <= static_cast<int>(BitmapId::kStopPressed); ++id) {
    cases.push_back({static_cast<BitmapId>(id), {76, 24}});
  }
  ASSERT_EQ(cases.size(), 9u + 18u);
  for (const Case& c : cases) {
    // The id is streamed so a failure names the picture.
    EXPECT_EQ(LoadBitmap(c.id).size(), c.size) << static_cast<int>(c.id);
  }
}

TEST(Art, MarkersAreTrianglesOnAKeyColourThatFillsTheCorners) {
  struct Case {
    BitmapId id;
    bool pointsDown;
    bool (*ink)(QColor);
  };
  for (const Case& c : {Case{BitmapId::kSourceMarker, true, IsBlue},
                        Case{BitmapId::kDestinationMarker, false, IsReddish}}) {
    SCOPED_TRACE(static_cast<int>(c.id));
    const QImage marker = Bitmap(c.id);
    // The top-left pixel is taken as the key colour; the other three corners must match it.
    const QRgb key = marker.pixel(0, 0);
    for (QPoint corner : {QPoint(22, 0), QPoint(0, 22), QPoint(22, 22)}) {
      EXPECT_EQ(marker.pixel(corner), key);
    }
    // Width of the drawing in each row that has any: the base row is the widest, the tip row
    // the narrowest, and the fill has the marker's colour.
    std::vector<int> widths;
    int coloured = 0;
    int drawn = 0;
    for (int y = 0; y < 23; ++y) {
      int width = 0;
      for (int x = 0; x < 23; ++x) {
        // Every pixel that is not the key colour counts as drawing.
        if (marker.pixel(x, y) == key) continue;
        ++width;
        ++drawn;
        coloured += c.ink(marker.pixelColor(x, y)) ? 1 : 0;
      }
      if (width > 0) widths.push_back(width);
    }
    ASSERT_GE(widths.size(), 10u);
    // More than half the drawing must be in the marker's ink; edge pixels may have other colours.
    EXPECT_GT(coloured, drawn / 2);
    const int first = widths.front();
    const int last = widths.back();
    // For a marker that points down, the first drawn row, its base, must be wider than the last,
    // its tip; for one that points up, the reverse.
    EXPECT_TRUE(c.pointsDown ? first > last : last > first) << first << " " << last;
  }
}

TEST(Art, SuitSymbolsAreRedOrBlackOnWhiteCorners) {
  struct Case {
    BitmapId id;
    bool red;
  };
  std::set<QString> shapes;
  for (const Case& c : {Case{BitmapId::kSuitDiamond, true}, Case{BitmapId::kSuitHeart, true},
                        Case{BitmapId::kSuitSpade, false}, Case{BitmapId::kSuitClub, false}}) {
    SCOPED_TRACE(static_cast<int>(c.id));
    const QImage symbol = Bitmap(c.id);
    const QColor white(255, 255, 255);
    for (QPoint corner : {QPoint(0, 0), QPoint(10, 0), QPoint(0, 8), QPoint(10, 8)}) {
      EXPECT_EQ(symbol.pixelColor(corner), white);
    }
    QString shape;
    // Each symbol becomes a 99-character string of '.' for white and '#' for ink, row by row,
    // which is compared between the suits.
    for (const QColor& p : Pixels(symbol, symbol.rect())) {
      if (p == white) {
        shape += '.';
        continue;
      }
      shape += '#';
      EXPECT_TRUE(c.red ? IsRed(p) : IsDark(p)) << qPrintable(p.name());
    }
    EXPECT_GE(shape.count('#'), 25);
    shapes.insert(shape);
  }
  // Four distinct strings mean no two suits share a shape.
  EXPECT_EQ(shapes.size(), 4u);
}

TEST(Art, RankStripsHoldThirteenDistinctGlyphsInTheirInk) {
  const QImage red = Bitmap(BitmapId::kRanksRed);
  const QImage black = Bitmap(BitmapId::kRanksBlack);
  const QColor white(255, 255, 255);
  std::set<QString> glyphs;
  for (int i = 0; i < 13; ++i) {
    // Glyph i sits at x = i * 11 in the 143-pixel strip, 13 of its 14 rows being checked.
    const QRect cell(i * 11, 0, 11, 13);
    QString redShape;
    QString blackShape;
    for (const QColor& p : Pixels(red, cell)) {
      redShape += p == white ? '.' : '#';
      if (p != white) {
        EXPECT_TRUE(IsRed(p)) << i << " " << qPrintable(p.name());
      }
    }
    for (const QColor& p : Pixels(black, cell)) {
      blackShape += p == white ? '.' : '#';
      if (p != white) {
        EXPECT_TRUE(IsDark(p)) << i << " " << qPrintable(p.name());
      }
    }
    EXPECT_GE(redShape.count('#'), 15) << i;
    // Matching strings mean the two strips differ only in ink.
    EXPECT_EQ(redShape, blackShape) << "glyph " << i << " has the same shape in both inks";
    glyphs.insert(redShape);
  }
  // Thirteen distinct shapes mean no rank is drawn like another.
  EXPECT_EQ(glyphs.size(), 13u);
}

TEST(Art, ButtonPicturesDifferByLookAndCaptionAndFitTheirFrames) {
  const QImage skin = Bitmap(BitmapId::kSkin);
  struct Case {
    ButtonPictures pictures;
    QRect place;
  };
  const Case cases[] = {{kShowHintPictures, kShowHintRect}, {kPlayHintPictures, kPlayHintRect},
                        {kAutoPlayPictures, kStartRect},    {kStopPictures, kStartRect},
                        {kCollapsePictures, kCollapseRect}, {kExpandPictures, kCollapseRect}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.pictures.normal));
    const QImage normal = Bitmap(c.pictures.normal);
    const QImage pressed = Bitmap(c.pictures.pressed);
    const QImage disabled = Bitmap(c.pictures.disabled);
    // The normal, pressed and disabled pictures must all differ from one another.
    EXPECT_NE(normal, pressed);
    EXPECT_NE(normal, disabled);
    EXPECT_NE(pressed, disabled);
    // The picture's corner has the colour of the frame it sits in, so the rounded button blends
    // into the skin.
    EXPECT_EQ(normal.pixel(0, 0), skin.pixel(c.place.topLeft()));
    // place.bottomRight() is topLeft + (75, 23), the same corner as the picture's (75, 23).
    EXPECT_EQ(normal.pixel(75, 23), skin.pixel(c.place.bottomRight()));
  }
  // Every pair of normal pictures must differ, including those that share a rectangle, such as
  // Start and Stop.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (std::size_t j = i + 1; j < std::size(cases); ++j) {
      EXPECT_NE(Bitmap(cases[i].pictures.normal), Bitmap(cases[j].pictures.normal)) << i << j;
    }
  }
}

TEST(Art, SkinCarriesPaleStatusBarsAndGrassUnderTheStatistics) {
  const QImage skin = Bitmap(BitmapId::kSkin);
  const int w = kSkinSize.width();
  const int h = kSkinSize.height();
  // Black status text needs pale bars under both lines.
  EXPECT_GT(MeanLightness(skin, StatusLineRect(0, w, h)), 200);
  EXPECT_GT(MeanLightness(skin, StatusLineRect(1, w, h).adjusted(0, 0, -4, 0)), 200);
  // The statistics line sits on green grass, light enough for black text.
  const QRect statistics = StatisticsRect(h).adjusted(-80, 3, 80, -3);
  int green = 0;
  const std::vector<QColor> grass = Pixels(skin, statistics);
  // Each boolean adds 0 or 1.
  for (const QColor& c : grass) green += c.green() > c.red() + 30 && c.green() > c.blue() + 30;
  EXPECT_GT(green, static_cast<int>(grass.size()) * 9 / 10);
  EXPECT_GT(MeanLightness(skin, statistics), 100);
}

TEST(Art, ApplicationIconComesInDesktopSizes) {
  const QIcon icon = LoadIcon(IconId::kApplication);
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  for (int size : {16, 32, 48, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
  // Transparent outside its rounded square, opaque in the middle.
  const QImage big = icon.pixmap(256, 256).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(big.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(big.pixel(128, 128)), 255);
}

}  // namespace
}  // namespace brovik::ui

// The board view's miniature, pixel by pixel: what is drawn where for each kind of card, the
// column stacking, the cover below the sky, the cells, slots and Undo box, and the markers.

#include "ui/board_view.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <string>

#include "model/notation.h"
#include "ui/art_library.h"
#include "ui/skin_layout.h"

namespace brovik::ui {
namespace {

// The view is 262 x 292, so kH is 292, the height from which the bottom-measured rows are taken.
constexpr QSize kView = kBoardViewRect.size();
constexpr int kH = kBoardViewRect.height();
const QColor kBlack{0, 0, 0};
const QColor kWhite{255, 255, 255};
const QColor kFaceDownInside{173, 234, 251};
const QColor kClosedLeft{0, 206, 192};
const QColor kClosedRight{255, 130, 3};
const QColor kPlaceholderInside{195, 219, 227};

QColor At(const QImage& image, int x, int y) {
  return image.pixelColor(x, y);
}

QImage Skin() {
  // The skin is the reference wherever the view is expected to draw nothing over it.
  return LoadBitmap(BitmapId::kSkin).convertToFormat(QImage::Format_RGB32);
}

// A shown board from the text notation.
BoardPicture Shown(const std::string& notation) {
  BoardLayout layout;
  std::string error;
  // EXPECT rather than ASSERT: bad notation is reported with its error, and the test goes on with
  // whatever layout was parsed.
  EXPECT_TRUE(ParseBoard(notation, layout, error)) << error;
  return ShownPicture(layout);
}

::testing::AssertionResult SameIn(const QImage& a, const QImage& b, QRect rect) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        return ::testing::AssertionFailure()
               << "differs at (" << x << ", " << y << "): " << qPrintable(At(a, x, y).name())
               << " vs " << qPrintable(At(b, x, y).name());
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Going by the tests below, '-' is an empty column, cell or slot, '#' a face-down card, '+' and
// '*' the two kinds of card in a cell or slot, and the number the column count, 10 hiding the
// eleventh column.
const std::string kEmptyBoard = "-/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-";
const std::string kOpening =
    "#####5h/#####Jd/#####2s/#####9c/####Kh/####4d/####8s/####Qc/####3h/####7d/- 10 +,4c "
    "*,*,*,*,*";

class BoardViewTest : public ::testing::Test {
 protected:
  // Renders at the view's own size, so the results line up pixel for pixel with the skin.
  QImage Render(const BoardPicture& picture) const { return renderer_.Render(picture, kView); }

  BoardRenderer renderer_;
  QImage skin_ = Skin();
};

TEST_F(BoardViewTest, HiddenBoardShowsOnlyTheSkinEvenWithMarkersSet) {
  BoardPicture picture = Shown(kOpening);
  picture.boardShown = false;
  picture.areaLocated = true;
  picture.showHint = true;
  picture.source = {54, 24};
  picture.destination = {100, 6};
  // A hidden board must leave the whole view equal to the skin, even with the area located and
  // markers set.
  EXPECT_TRUE(SameIn(Render(picture), skin_, QRect(QPoint(0, 0), kView)));
}

TEST_F(BoardViewTest, FaceUpCardHasFrameRoundedFaceGlyphAndSymbol) {
  // Ace of hearts alone in column 1, King of clubs alone in column 2.
  const QImage view = Render(Shown("-/Ah/Kc/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"));
  const QImage red = LoadBitmap(BitmapId::kRanksRed).convertToFormat(QImage::Format_RGB32);
  const QImage black = LoadBitmap(BitmapId::kRanksBlack).convertToFormat(QImage::Format_RGB32);
  const QImage heart = LoadBitmap(BitmapId::kSuitHeart).convertToFormat(QImage::Format_RGB32);
  const QImage club = LoadBitmap(BitmapId::kSuitClub).convertToFormat(QImage::Format_RGB32);
  struct Case {
    int x;
    const QImage& strip;
    int glyph;
    const QImage& suit;
  };
  // Columns start at x 8 with a pitch of 23, so column 1 is at 31 and column 2 at 54; the Ace is
  // glyph 0 of the red strip and the King glyph 12 of the black strip.
  for (const Case& c : {Case{8 + 23, red, 0, heart}, Case{8 + 46, black, 12, club}}) {
    const int x = c.x;
    const int y = 6;
    // Black frame: two pixels left, top and bottom, one on the right; the face's corners black.
    for (QPoint p :
         {QPoint(x, y), QPoint(x + 1, y + 10), QPoint(x + 15, y + 10), QPoint(x + 8, y + 1),
          QPoint(x + 8, y + 26), QPoint(x + 8, y + 27), QPoint(x + 2, y + 2), QPoint(x + 14, y + 2),
          QPoint(x + 14, y + 25), QPoint(x + 2, y + 25)}) {
      EXPECT_EQ(At(view, p.x(), p.y()), kBlack) << p.x() << "," << p.y();
    }
    for (QPoint p : {QPoint(x + 3, y + 2), QPoint(x + 14, y + 3), QPoint(x + 2, y + 24),
                     QPoint(x + 13, y + 25)}) {
      EXPECT_EQ(At(view, p.x(), p.y()), kWhite) << p.x() << "," << p.y();
    }
    // The glyph copied whole at (x + 3, y + 3); the symbol on the white face at (x + 3, y + 16).
    const QImage glyph = c.strip.copy(c.glyph * 11, 0, 11, 13);
    // The glyph's cell is cut from the strip at glyph * 11, the same cells the art test checks.
    EXPECT_TRUE(SameIn(view.copy(x + 3, y + 3, 11, 13), glyph, glyph.rect()));
    EXPECT_TRUE(SameIn(view.copy(x + 3, y + 16, 11, 9), c.suit, c.suit.rect()));
  }
}

TEST_F(BoardViewTest, FaceWithoutAKnownSuitIsBlank) {
  BoardPicture picture = Shown(kEmptyBoard);
  Card odd;
  odd.rank = kRankKing;
  odd.suit = kSuitNone;
  picture.columns[0].Add(odd);
  const QImage view = Render(picture);
  // With the card at (8, 6), this covers its face from (10, 8) to (22, 31); only the four rounded
  // corners are black.
  for (int y = 8; y < 32; ++y) {
    for (int x = 10; x < 23; ++x) {
      const bool corner = (x == 10 || x == 22) && (y == 8 || y == 31);
      EXPECT_EQ(At(view, x, y), corner ? kBlack : kWhite) << x << "," << y;
    }
  }
}

TEST_F(BoardViewTest, FaceDownCardsStackThreePixelsApartAndFaceUpCardsTwelve) {
  const QImage view = Render(Shown("######5h4h/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"));
  const int x = 8;
  // The six face-down strips start at y 6, 9, 12, 15, 18 and 21.
  for (int k = 0; k < 6; ++k) {
    const int y = 6 + 3 * k;
    EXPECT_EQ(At(view, x + 8, y), kBlack) << "strip " << k;
    EXPECT_EQ(At(view, x, y + 1), kBlack) << "strip " << k;
    EXPECT_EQ(At(view, x + 15, y + 2), kBlack) << "strip " << k;
    EXPECT_EQ(At(view, x + 1, y + 1), kFaceDownInside) << "strip " << k;
    EXPECT_EQ(At(view, x + 14, y + 2), kFaceDownInside) << "strip " << k;
  }
  // The 5 of hearts starts right below the sixth strip, the 4 twelve pixels further down.
  for (int top : {6 + 18, 6 + 18 + 12}) {
    EXPECT_EQ(At(view, x + 8, top), kBlack) << top;
    EXPECT_EQ(At(view, x + 8, top + 1), kBlack) << top;
    EXPECT_EQ(At(view, x + 14, top + 3), kWhite) << top;
  }
  EXPECT_EQ(At(view, x + 13, 6 + 18 + 2), kWhite);
  // Nothing below the last card.
  EXPECT_EQ(view.pixel(x + 8, 36 + 28), skin_.pixel(x + 8, 36 + 28));
}

TEST_F(BoardViewTest, LongColumnIsCoveredByTheSkinFromTheBarDown) {
  // Twenty cards 12 apart put the last top at 6 + 19 * 12 = 234 and its bottom at 261, past
  // kBarTop.
  const std::string column = "KhQhJhTh9h8h7h6h5h4h3h2hAhKsQsJsTs9s8s7s";  // 20 face-up cards
  const QImage view = Render(Shown(column + "/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"));
  // The column reaches the bar: the card face is drawn just above it ...
  EXPECT_EQ(At(view, 8 + 14, kBarTop - 1), kWhite);
  // ... and from the bar down the skin is back, cells and slots being empty.
  EXPECT_TRUE(SameIn(view, skin_, QRect(0, kBarTop, kView.width(), kH - kBarTop)));
}

TEST_F(BoardViewTest, ColumnCountDecidesWhetherTheFreeColumnShows) {
  const std::string free = "-/-/-/-/-/-/-/-/-/-/Kh";
  // The eleventh column, index 10, sits at 8 + 230 = 238.
  const int x = 8 + 23 * 10;
  EXPECT_EQ(At(Render(Shown(free + " 11 -,- -,-,-,-,-")), x + 8, 6), kBlack);
  EXPECT_EQ(Render(Shown(free + " 10 -,- -,-,-,-,-")).pixel(x + 8, 6), skin_.pixel(x + 8, 6));
}

TEST_F(BoardViewTest, CellsAndSlotsShowCardsAboveRankZero) {
  struct Case {
    const char* token;
    QColor left, middle, right;  // pixels inside the card at x + 3, x + 7 and x + 12
  };
  const Case cases[] = {{"+", kPlaceholderInside, kPlaceholderInside, kPlaceholderInside},
                        {"*", kClosedLeft, kBlack, kClosedRight}};
  // The cells and slots row is at 292 - 34 = 258.
  const int y = kH - 34;
  for (const Case& c : cases) {
    const std::string cells = std::string(c.token) + "," + c.token;
    const std::string slots = std::string(c.token) + ",-,-,-," + c.token;
    const QImage view = Render(Shown("-/-/-/-/-/-/-/-/-/-/- 10 " + cells + " " + slots));
    // Cells at 52 and 52 + 25, the first slot at 128 and the fifth at 128 + 4 * 24 = 224.
    for (int x : {52, 77, 128, 128 + 4 * 24}) {
      EXPECT_EQ(At(view, x, y), kBlack) << c.token << " at " << x;
      EXPECT_EQ(At(view, x + 15, y + 27), kBlack) << c.token << " at " << x;
      EXPECT_EQ(At(view, x + 3, y + 10), c.left) << c.token << " at " << x;
      EXPECT_EQ(At(view, x + 7, y + 10), c.middle) << c.token << " at " << x;
      EXPECT_EQ(At(view, x + 12, y + 10), c.right) << c.token << " at " << x;
    }
    // Empty slots (rank 0) are not drawn.
    EXPECT_TRUE(SameIn(view, skin_, QRect(128 + 24, y, 3 * 24, 28))) << c.token;
  }
  // A cell of rank 0 is not drawn either.
  EXPECT_TRUE(SameIn(Render(Shown(kEmptyBoard)), skin_, QRect(0, kBarTop, 262, kH - kBarTop)));
}

TEST_F(BoardViewTest, UndoBoxOnlyWhileTheAreaIsLocated) {
  BoardPicture picture = Shown(kEmptyBoard);
  // Inclusive corners (6, 265) and (35, 281), matching the layout's exclusive right edge 36 and
  // bottom edge 282.
  const QRect box(QPoint(6, kH - 27), QPoint(35, kH - 11));
  EXPECT_TRUE(SameIn(Render(picture), skin_, box));
  picture.areaLocated = true;
  const QImage view = Render(picture);
  for (QPoint p : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight(),
                   QPoint(20, kH - 27), QPoint(20, kH - 11)}) {
    EXPECT_EQ(At(view, p.x(), p.y()), kBlack) << p.x() << "," << p.y();
  }
  // Inside the black outline the box is white.
  EXPECT_EQ(At(view, 7, kH - 26), kWhite);
  EXPECT_EQ(At(view, 34, kH - 12), kWhite);
  // The caption: some dark ink in the middle of the box.
  int ink = 0;
  for (int y = kH - 25; y < kH - 12; ++y) {
    // A pixel counts as ink when its lightness is under 128.
    for (int x = 9; x < 33; ++x) ink += At(view, x, y).lightness() < 128 ? 1 : 0;
  }
  EXPECT_GT(ink, 10);
}

TEST_F(BoardViewTest, MarkersAreDrawnTransparentAtTheirOffsets) {
  // Source (54, 24) draws the blue triangle's bitmap at (51, 20); destination (100, 6) draws the
  // red one at (98, 6).
  BoardPicture plain = Shown(kOpening);
  plain.areaLocated = true;
  BoardPicture hinted = plain;
  hinted.showHint = true;
  hinted.source = {54, 24};
  hinted.destination = {100, 6};
  const QImage without = Render(plain);
  const QImage with = Render(hinted);
  struct Case {
    BitmapId id;
    QPoint at;
  };
  for (const Case& c :
       {Case{BitmapId::kSourceMarker, {51, 20}}, Case{BitmapId::kDestinationMarker, {98, 6}}}) {
    const QImage marker = LoadBitmap(c.id).convertToFormat(QImage::Format_RGB32);
    const QRgb key = marker.pixel(0, 0);
    int drawn = 0;
    for (int y = 0; y < marker.height(); ++y) {
      for (int x = 0; x < marker.width(); ++x) {
        const QPoint p = c.at + QPoint(x, y);
        // Where the marker has its key colour, the picture beneath shows through; everywhere else
        // the marker's own pixel must appear.
        const QRgb expected = marker.pixel(x, y) == key ? without.pixel(p) : marker.pixel(x, y);
        ASSERT_EQ(with.pixel(p), expected)
            << "marker " << static_cast<int>(c.id) << " pixel " << x << "," << y;
        drawn += marker.pixel(x, y) == key ? 0 : 1;
      }
    }
    // More than 50 non-key pixels keeps this check from passing on a nearly empty marker.
    EXPECT_GT(drawn, 50);
  }
  // Nothing else changed.
  QImage masked = with;
  QPainter painter(&masked);
  // Pasting the unhinted pixels over both 23 x 23 marker squares leaves only any change outside
  // them to show up.
  painter.drawImage(QPoint(51, 20), without, QRect(51, 20, 23, 23));
  painter.drawImage(QPoint(98, 6), without, QRect(98, 6, 23, 23));
  painter.end();
  EXPECT_TRUE(SameIn(masked, without, QRect(QPoint(0, 0), kView)));
}

TEST_F(BoardViewTest, MarkersNeedAHintOutsideAutomaticPlayAndBothPoints) {
  BoardPicture base = Shown(kOpening);
  base.showHint = true;
  base.source = {54, 24};
  base.destination = {100, 6};
  BoardPicture none = base;
  none.showHint = false;
  const QImage without = Render(none);
  // The hinted render must differ first; otherwise the equalities below would prove nothing.
  ASSERT_FALSE(SameIn(Render(base), without, QRect(QPoint(0, 0), kView)));

  BoardPicture autoPlay = base;
  autoPlay.autoPlay = true;
  BoardPicture noSource = base;
  // A point with -1 as either coordinate counts as unset.
  noSource.source.x = -1;
  BoardPicture noDestination = base;
  noDestination.destination.y = -1;
  for (const BoardPicture* p : {&autoPlay, &noSource, &noDestination}) {
    EXPECT_TRUE(SameIn(Render(*p), without, QRect(QPoint(0, 0), kView)));
  }
}

TEST_F(BoardViewTest, WidgetShowsTheRenderedPictureOneToOne) {
  BoardView view;
  view.resize(kView);
  BoardPicture picture = Shown(kOpening);
  picture.areaLocated = true;
  view.SetPicture(picture);
  // The grabbed widget must equal the renderer's image pixel for pixel, with no scaling or offset.
  const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), kView);
  EXPECT_TRUE(SameIn(shot, Render(picture), QRect(QPoint(0, 0), kView)));
}

}  // namespace
}  // namespace brovik::ui

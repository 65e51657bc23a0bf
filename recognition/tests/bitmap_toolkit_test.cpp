#include "recognition/bitmap_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace brovik {
namespace {

constexpr Rgb kGround{10, 20, 30};
constexpr Rgb kMark{200, 100, 50};

// A w x h template with a distinctive pattern, so that it only matches where it was drawn.
Image Pattern(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.Set(x, y,
              Rgb{static_cast<std::uint8_t>(40 + 7 * x), static_cast<std::uint8_t>(90 + 5 * y),
                  static_cast<std::uint8_t>((x * y) % 200)});
  return img;
}

// Spoils `count` pixels of a copy of `templ` (row by row from the top left).
Image Spoil(const Image& templ, int count) {
  Image out = templ;
  for (int i = 0; i < count; ++i) {
    const int x = i % templ.Width();
    const int y = i / templ.Width();
    Rgb c = out.At(x, y);
    c.r = static_cast<std::uint8_t>(c.r ^ 0x80);
    out.Set(x, y, c);
  }
  return out;
}

TEST(FindImage, TemplateLargerThanTheRectangleIsNeverFound) {
  const Image templ = Pattern(5, 4);
  Image hay(20, 20, kGround);
  hay.Blit(templ, 3, 3);
  // The rectangle (3, 3, 8, 7) holds the template exactly.
  EXPECT_EQ(FindImage(hay, templ, {3, 3, 8, 7}, 0), (Point{5, 5}));
  EXPECT_FALSE(FindImage(hay, templ, {3, 3, 7, 7}, 0));  // one column short
  EXPECT_FALSE(FindImage(hay, templ, {3, 3, 8, 6}, 0));  // one row short
}

TEST(FindImage, UpperThenLeftMatchWinsEvenWithMoreDifferingPixels) {
  const Image templ = Pattern(6, 6);
  Image hay(60, 40, kGround);
  hay.Blit(Spoil(templ, 3), 40, 5);  // upper, spoiled
  hay.Blit(templ, 5, 20);            // lower and more to the left, perfect
  hay.Blit(Spoil(templ, 2), 20, 5);  // same row as the first, further left
  // 10 % of 36 pixels allows 3 differing pixels.
  const auto hit = FindImageLenient(hay, templ, {0, 0, 60, 40}, 10, 2);
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, (Point{23, 8}));
  // The strict search only accepts the perfect copy.
  EXPECT_EQ(FindImage(hay, templ, {0, 0, 60, 40}, 2), (Point{8, 23}));
}

TEST(FindImage, MatchCentreIsInHaystackCoordinates) {
  const Image templ = Pattern(19, 19);
  Image hay(200, 150, kGround);
  hay.Blit(templ, 120, 90);
  EXPECT_EQ(FindImage(hay, templ, {100, 75, 200, 150}, 2), (Point{129, 99}));
}

TEST(FindImage, LenientAllowanceIsTruncatedSinglePrecisionShare) {
  struct Case {
    int side, percent, spoiled;
    bool found;
  };
  // 10 % of 19 x 19 is 36.1 -> 36; 15 % of 23 x 23 is 79.35 -> 79.
  const Case cases[] = {{19, 10, 36, true},  {19, 10, 37, false}, {23, 15, 79, true},
                        {23, 15, 80, false}, {19, 0, 0, true},    {19, 0, 1, false}};
  for (const Case& c : cases) {
    const Image templ = Pattern(c.side, c.side);
    Image hay(40, 40, kGround);
    hay.Blit(Spoil(templ, c.spoiled), 7, 9);
    EXPECT_EQ(FindImageLenient(hay, templ, {0, 0, 40, 40}, c.percent, 2).has_value(), c.found)
        << c.side << " " << c.percent << " " << c.spoiled;
  }
}

TEST(FindImage, ToleranceIsInclusivePerChannel) {
  const Image templ = Pattern(4, 4);
  for (const int delta : {35, 36}) {
    Image shifted = templ;
    Rgb c = shifted.At(2, 1);
    c.g = static_cast<std::uint8_t>(c.g + delta);
    shifted.Set(2, 1, c);
    Image hay(10, 10, kGround);
    hay.Blit(shifted, 3, 3);
    EXPECT_EQ(FindImage(hay, templ, {0, 0, 10, 10}, 35).has_value(), delta == 35) << delta;
  }
}

TEST(FindImage, RectangleOffTheImageAndEmptyTemplateAreSafe) {
  const Image templ = Pattern(5, 5);
  Image hay(20, 20, kGround);
  hay.Blit(templ, 15, 15);  // touches the bottom-right corner
  EXPECT_EQ(FindImage(hay, templ, {10, 10, 41, 41}, 2), (Point{17, 17}));
  EXPECT_FALSE(FindImage(hay, templ, {-50, -50, -9, -9}, 2));
  EXPECT_FALSE(FindImage(hay, templ, {10, 10, 5, 5}, 2));
  EXPECT_FALSE(FindImage(hay, Image(), {0, 0, 20, 20}, 2));
  EXPECT_FALSE(FindImage(Image(), templ, {0, 0, 20, 20}, 2));
}

// The pixels of `image` beyond `tolerance` from `colour`.
int Standing(const Image& image, Rgb colour, int tolerance) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      n += ColourMatches(image.At(x, y), colour, tolerance) ? 0 : 1;
  return n;
}

// The first position at which at most `allowance` pixels differ, counted pixel by pixel, and
// whose window stands out from its main colour at least half as much as the template does
// from its own.
std::optional<Point> NaiveSearch(const Image& hay, const Image& templ, const Rect& region,
                                 int allowance, int tolerance) {
  std::map<std::uint32_t, int> counts;
  for (int y = 0; y < templ.Height(); ++y)
    for (int x = 0; x < templ.Width(); ++x) ++counts[PackRgb(templ.At(x, y))];
  std::uint32_t main = 0;
  int mainCount = 0;
  for (const auto& [colour, n] : counts)
    if (n > mainCount) std::tie(main, mainCount) = std::pair{colour, n};
  const int templateStanding = Standing(templ, UnpackRgb(main), tolerance);
  const Image area = CropBitmap(hay, region);
  for (int cy = 0; cy + templ.Height() <= area.Height(); ++cy)
    for (int cx = 0; cx + templ.Width() <= area.Width(); ++cx) {
      int differing = 0;
      for (int y = 0; y < templ.Height(); ++y)
        for (int x = 0; x < templ.Width(); ++x)
          if (!ColourMatches(area.At(cx + x, cy + y), templ.At(x, y), tolerance)) ++differing;
      if (differing > allowance) continue;
      std::array<std::vector<int>, 3> channels;
      for (int y = 0; y < templ.Height(); ++y)
        for (int x = 0; x < templ.Width(); ++x)
          if (PackRgb(templ.At(x, y)) == main) {
            const Rgb p = area.At(cx + x, cy + y);
            channels[0].push_back(p.r);
            channels[1].push_back(p.g);
            channels[2].push_back(p.b);
          }
      for (auto& c : channels) std::sort(c.begin(), c.end());
      const std::size_t middle = channels[0].size() / 2;
      const Rgb areaMain{static_cast<std::uint8_t>(channels[0][middle]),
                         static_cast<std::uint8_t>(channels[1][middle]),
                         static_cast<std::uint8_t>(channels[2][middle])};
      const Image window = area.Crop(cx, cy, cx + templ.Width(), cy + templ.Height());
      if (2 * Standing(window, areaMain, tolerance) < templateStanding) continue;
      return Point{region.left + cx + templ.Width() / 2, region.top + cy + templ.Height() / 2};
    }
  return std::nullopt;
}

std::uint8_t Shifted(std::uint8_t c, int delta) {
  return static_cast<std::uint8_t>(std::clamp(int{c} + delta, 0, 255));
}

// Flat button colours with their edges: the lenient search skips positions by counting colours
// near the template's main colours, which must never skip a position that matches.
TEST(FindImage, FlatTemplateMatchesUpToToleranceAndAllowanceEdges) {
  constexpr Rgb kButton{230, 180, 20};
  constexpr int kTolerance = 35;
  Image templ(30, 10, kButton);
  for (int x = 0; x < 30; x += 3) templ.Set(x, 4, Rgb{Shifted(kButton.r, -8), kButton.g, 28});
  // Each template pixel moved by the whole tolerance, away from the button colour where it
  // already differs from it.
  Image shifted = templ;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 30; ++x) {
      const Rgb c = templ.At(x, y);
      shifted.Set(x, y,
                  Rgb{Shifted(c.r, c.r < kButton.r ? -kTolerance : kTolerance),
                      Shifted(c.g, kTolerance), Shifted(c.b, c.b > kButton.b ? kTolerance : -1)});
    }
  struct Case {
    int spoiled;  // pixels of the copy moved one step beyond the tolerance
    int percent;
    bool found;
  };
  // 10 % of 300 pixels allows 30.
  const Case cases[] = {{0, 0, true}, {1, 0, false}, {30, 10, true}, {31, 10, false}};
  for (const Case& c : cases) {
    Image copy = shifted;
    for (int i = 0; i < c.spoiled; ++i) {
      Rgb p = copy.At(i % 30, i / 30);
      p.g = Shifted(templ.At(i % 30, i / 30).g, -kTolerance - 1);
      copy.Set(i % 30, i / 30, p);
    }
    Image hay(80, 40, Rgb{20, 120, 40});
    hay.Blit(copy, 33, 17);
    const auto hit = FindImageLenient(hay, templ, {0, 0, 80, 40}, c.percent, kTolerance);
    EXPECT_EQ(hit.has_value(), c.found) << c.spoiled << " " << c.percent;
    if (c.found && hit) {
      EXPECT_EQ(*hit, (Point{48, 22}));
    }
  }
}

// Haystacks of a few flat colours with noise and templates cut from them, partly spoiled:
// every search, on the image or on the prepared area, gives the position a pixel-by-pixel
// count gives.
TEST(FindImage, LenientSearchAgreesWithPixelByPixelCount) {
  const Rgb flats[] = {{250, 250, 250}, {20, 120, 40}, {230, 180, 20}, {0, 0, 0}};
  std::uint32_t seed = 12345;
  const auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int round = 0; round < 40; ++round) {
    Image hay(48, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) {
        const Rgb f = flats[((x / 6) + (y / 5) * 3 + round) % 4];
        const int noise = next(3) == 0 ? next(80) - 40 : 0;
        hay.Set(x, y, Rgb{Shifted(f.r, noise), Shifted(f.g, noise / 2), Shifted(f.b, -noise)});
      }
    const int w = 4 + next(14);
    const int h = 3 + next(10);
    Image templ = hay.Crop(next(48 - w), next(32 - h), 48, 32).Crop(0, 0, w, h);
    for (int i = next(w * h / 3); i > 0; --i) {
      const int x = next(w);
      const int y = next(h);
      const Rgb c = templ.At(x, y);
      templ.Set(x, y, Rgb{Shifted(c.r, next(120) - 60), c.g, Shifted(c.b, next(40) - 20)});
    }
    const Rect region{next(10) - 5, next(8) - 4, 31 + next(25), 21 + next(15)};
    const SearchArea area(hay, region);  // one preparation for every search below
    for (const int tolerance : {0, 2, 35, 55})
      for (const int percent : {0, 10, 20, 50}) {
        const int allowance = static_cast<int>(static_cast<float>(percent) / 100.0f *
                                               static_cast<float>(w) * static_cast<float>(h));
        const auto naive = NaiveSearch(hay, templ, region, allowance, tolerance);
        EXPECT_EQ(FindImageLenient(hay, templ, region, percent, tolerance), naive)
            << round << " " << tolerance << " " << percent;
        EXPECT_EQ(area.FindLenient(templ, percent, tolerance), naive)
            << round << " " << tolerance << " " << percent;
        if (percent == 0) {
          EXPECT_EQ(area.Find(templ, tolerance), naive) << round;
        }
      }
  }
}

// A low-contrast button (most of it within the tolerance of a plain ground) is not found on
// the plain ground, only where it is drawn.
TEST(FindImage, APlainAreaIsNoMatchForATemplateWithAPicture) {
  constexpr Rgb kButton{26, 60, 100};
  constexpr Rgb kRim{22, 29, 37};
  constexpr Rgb kQuestionMark{127, 127, 127};
  Image templ(19, 19, kButton);
  templ.FillRect(0, 0, 19, 4, kRim);
  templ.FillRect(8, 6, 12, 10, kQuestionMark);  // 16 pixels: fewer than the allowance of 36
  constexpr Rgb kPlain{8, 32, 72};              // within 35 of the button and of its rim
  Image hay(120, 60, kPlain);
  ASSERT_EQ(Standing(templ, kButton, 35), 76 + 16);
  EXPECT_FALSE(FindImageLenient(hay, templ, {0, 0, 120, 60}, 10, 35));
  hay.Blit(templ, 90, 30);
  const auto hit = FindImageLenient(hay, templ, {0, 0, 120, 60}, 10, 35);
  ASSERT_TRUE(hit);
  EXPECT_TRUE((Rect{98, 38, 101, 41}.Contains(*hit))) << hit->x << " " << hit->y;
  // A template without a picture still matches a plain area of its colour.
  EXPECT_EQ(FindImage(hay, Image(11, 11, kPlain), {0, 0, 120, 60}, 35), (Point{5, 5}));
}

TEST(CropBitmap, KeepsRequestedSizeAndFillsOutside) {
  Image src(4, 3, kMark);
  const Image cut = CropBitmap(src, {-2, 1, 6, 5});
  ASSERT_EQ(cut.Width(), 8);
  ASSERT_EQ(cut.Height(), 4);
  EXPECT_EQ(cut.At(0, 0), kOutsideColour);
  EXPECT_EQ(cut.At(2, 0), kMark);
  EXPECT_EQ(cut.At(5, 1), kMark);
  EXPECT_EQ(cut.At(6, 0), kOutsideColour);
  EXPECT_EQ(cut.At(3, 2), kOutsideColour);  // row 3 of the source does not exist
  EXPECT_TRUE(CropBitmap(src, {3, 3, 2, 4}).Empty());
  EXPECT_TRUE(CropBitmap(src, {3, 3, 3, 4}).Empty());
}

TEST(CountColour, ToleranceBoundaryAndClipping) {
  Image img(10, 10, kGround);
  img.Set(1, 1, Rgb{210, 100, 50});  // red exactly 10 away
  img.Set(2, 1, Rgb{200, 89, 50});   // green 11 away
  img.Set(3, 1, Rgb{190, 110, 40});  // every channel 10 away
  img.Set(9, 9, kMark);
  EXPECT_EQ(CountColour(img, kMark, {0, 0, 10, 10}, 10), 3);
  EXPECT_EQ(CountColour(img, kMark, {0, 0, 10, 10}, 11), 4);
  EXPECT_EQ(CountColour(img, kMark, {9, 9, 30, 30}, 0), 1);  // clipped to the image
  EXPECT_EQ(CountColour(img, kMark, {0, 0, 9, 9}, 0), 0);    // right and bottom exclusive
  EXPECT_EQ(CountColour(img, kGround, {-5, -5, 1, 1}, 0), 1);
  EXPECT_EQ(CountColour(img, kGround, {5, 5, 5, 5}, 0), 0);
}

TEST(ImageAtPosition, ExactColoursAtExactPlaceInsideTheCapture) {
  const Image ref = Pattern(6, 3);
  Image cap(30, 20, kGround);
  cap.Blit(ref, 10, 4);
  EXPECT_TRUE(ImageAtPosition(ref, cap, {10, 4}));
  EXPECT_FALSE(ImageAtPosition(ref, cap, {11, 4}));
  cap.Set(15, 6,
          Rgb{cap.At(15, 6).r, cap.At(15, 6).g, static_cast<std::uint8_t>(cap.At(15, 6).b + 1)});
  EXPECT_FALSE(ImageAtPosition(ref, cap, {10, 4}));
  Image edge(30, 20, kGround);
  edge.Blit(ref, 25, 18);  // clipped copy
  EXPECT_FALSE(ImageAtPosition(ref, edge, {25, 18}));
  EXPECT_TRUE(ImageAtPosition(ref.Crop(0, 0, 5, 2), edge, {25, 18}));
  EXPECT_FALSE(ImageAtPosition(ref, cap, {-1, 4}));
  EXPECT_FALSE(ImageAtPosition(Image(), cap, {0, 0}));
}

TEST(ImageAtPosition, OnAHighColourDisplayOnlyTheBitsItKeepsCount) {
  const Image ref = Pattern(6, 3);
  // The reference as 16-bit displays show it: 5-6-5 pixels widened by repeating their top
  // bits, or by filling with zeros.
  const auto widened = [&ref](bool repeat) {
    Image out = ref;
    for (int y = 0; y < ref.Height(); ++y)
      for (int x = 0; x < ref.Width(); ++x) {
        const Rgb c = ref.At(x, y);
        const auto keep = [repeat](std::uint8_t v, int bits) {
          const int top = v >> (8 - bits);
          const int low = repeat ? top >> (2 * bits - 8) : 0;
          return static_cast<std::uint8_t>((top << (8 - bits)) | low);
        };
        out.Set(x, y, Rgb{keep(c.r, 5), keep(c.g, 6), keep(c.b, 5)});
      }
    return out;
  };
  for (const bool repeat : {true, false}) {
    Image cap(30, 20, kGround);
    cap.Blit(widened(repeat), 10, 4);
    EXPECT_TRUE(ImageAtPosition(ref, cap, {10, 4}, ColourDepth::kHighColour)) << repeat;
    EXPECT_FALSE(ImageAtPosition(ref, cap, {10, 4}, ColourDepth::kTrueColour)) << repeat;
    EXPECT_FALSE(ImageAtPosition(ref, cap, {11, 4}, ColourDepth::kHighColour)) << repeat;
    // A difference a 16-bit display shows still tells the images apart: the lowest kept bit
    // of green.
    Rgb c = cap.At(12, 5);
    c.g = static_cast<std::uint8_t>(c.g ^ 0x04);
    cap.Set(12, 5, c);
    EXPECT_FALSE(ImageAtPosition(ref, cap, {10, 4}, ColourDepth::kHighColour)) << repeat;
  }
}

TEST(Binarise, EveryPixelBecomesExactlyInkOrPaper) {
  constexpr Rgb kInk{51, 51, 51};
  constexpr Rgb kPaper{255, 255, 255};
  Image img(3, 1);
  img.Set(0, 0, Rgb{76, 26, 51});  // 25 off: ink
  img.Set(1, 0, Rgb{77, 51, 51});  // 26 off: paper
  img.Set(2, 0, Rgb{250, 250, 250});
  const BinariseResult bin = Binarise(img, kInk, kPaper, 25);
  EXPECT_TRUE(bin.anyInk);
  EXPECT_EQ(bin.image.At(0, 0), kInk);
  EXPECT_EQ(bin.image.At(1, 0), kPaper);
  EXPECT_EQ(bin.image.At(2, 0), kPaper);
  EXPECT_EQ(img.At(0, 0), (Rgb{76, 26, 51}));  // source untouched
  EXPECT_FALSE(Binarise(Image(2, 2, kPaper), kInk, kPaper, 25).anyInk);
}

TEST(FindFirstPixel, ExclusiveEdgesDirectionAndClipping) {
  Image img(8, 8, kGround);
  img.Set(5, 2, kMark);
  img.Set(1, 2, kMark);
  img.Set(3, 6, kMark);
  EXPECT_EQ(FindFirstPixel(img, kMark, {0, 0, 8, 8}, ScanFrom::kTop, 2), (Point{1, 2}));
  EXPECT_EQ(FindFirstPixel(img, kMark, {0, 0, 8, 8}, ScanFrom::kBottom, 2), (Point{3, 6}));
  EXPECT_EQ(FindFirstPixel(img, kMark, {0, 0, 8, 6}, ScanFrom::kBottom, 2), (Point{1, 2}));
  EXPECT_EQ(FindFirstPixel(img, kMark, {2, 0, 5, 6}, ScanFrom::kTop, 2), std::nullopt);
  EXPECT_EQ(FindFirstPixel(img, kMark, {-10, -10, 100, 100}, ScanFrom::kTop, 2), (Point{1, 2}));
  EXPECT_EQ(FindFirstPixel(img, kMark, {6, 6, 2, 2}, ScanFrom::kTop, 2), std::nullopt);
}

}  // namespace
}  // namespace brovik

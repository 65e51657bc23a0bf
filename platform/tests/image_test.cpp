/*
 * Checks Image colour packing, filling, and the clipping done by crop and blit, then the BMP
 * encoder and decoder. The decoder is tested with round trips at padded widths, and with top-down
 * 32-bit and palette files made by patching the header of an encoded 24-bit file. It must refuse
 * truncated files and bad header fields with a message. A final sweep changes each header and
 * palette byte and requires either a non-empty image with no error or a refusal with one.
 */
#include "platform/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace brovik {
namespace {

// Channels wrap through the uint8_t casts, so pixel (3, 2) is {51, 58, 5}. Every pixel of the
// small images used here differs, so any misplaced pixel changes a comparison.
Image Gradient(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.Set(x, y,
              Rgb{static_cast<std::uint8_t>(x * 17), static_cast<std::uint8_t>(y * 29),
                  static_cast<std::uint8_t>(x + y)});
  return img;
}

// Writes v little-endian, as BMP fields are stored: 0x01020304 becomes bytes 04 03 02 01. The
// vector must already hold b[at..at+3].
void PutU32At(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(Image, ColourPackingPutsRedInTheLowByte) {
  EXPECT_EQ(PackRgb(Rgb{173, 189, 221}), 0xDDBDADu);
  EXPECT_EQ(UnpackRgb(0x00FF00), (Rgb{0, 255, 0}));
}

TEST(Image, FillReachesEveryPixel) {
  const Image filled(3, 5, Rgb{7, 8, 9});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) ASSERT_EQ(filled.At(x, y), (Rgb{7, 8, 9})) << x << "," << y;
  EXPECT_EQ(Image(2, 2).At(1, 1), Rgb{});
  EXPECT_TRUE(Image(-1, 4, Rgb{1, 1, 1}).Empty());
}

TEST(Image, CropAndBlitClipToTheImage) {
  Image img = Gradient(5, 4);
  // Crop takes left, top, right, bottom, and the kept part starts at image (0, 1), so part (2, 0)
  // is image (2, 1).
  Image part = img.Crop(-2, 1, 3, 10);  // clipped to [0,3) x [1,4)
  ASSERT_EQ(part.Width(), 3);
  ASSERT_EQ(part.Height(), 3);
  EXPECT_EQ(part.At(2, 0), img.At(2, 1));
  EXPECT_TRUE(img.Crop(4, 4, 2, 2).Empty());

  Image canvas(4, 4, Rgb{1, 2, 3});
  // Blit puts img (0, 0) at canvas (2, -1), so img (1, 1) lands on canvas (3, 0), and columns left
  // of 2 keep the fill.
  canvas.Blit(img, 2, -1);
  EXPECT_EQ(canvas.At(3, 0), img.At(1, 1));
  EXPECT_EQ(canvas.At(1, 0), (Rgb{1, 2, 3}));
}

// 24-bit rows of 3, 6, 9, 12 and 21 bytes are padded to 4, 8, 12, 12 and 24, covering every
// remainder modulo 4.
TEST(Bmp, RoundTripKeepsEveryPixelWithRowPadding) {
  for (int w : {1, 2, 3, 4, 7}) {
    Image img = Gradient(w, 3);
    std::string error;
    auto back = DecodeBmp(EncodeBmp(img), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, img) << "width " << w;
  }
}

TEST(Bmp, DecodesTopDown32BitAndPaletteImages) {
  // Top-down 32-bit: take a 24-bit file and rewrite its header and rows by hand.
  Image img = Gradient(2, 2);
  std::vector<std::uint8_t> b = EncodeBmp(img);
  // The first 54 bytes are the BMP file and info headers. Offset 22 holds the height, where a
  // negative value means rows stored top to bottom, and offset 28 holds bits per pixel.
  std::vector<std::uint8_t> file(b.begin(), b.begin() + 54);
  PutU32At(file, 22, static_cast<std::uint32_t>(-2));
  file[28] = 32;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      Rgb c = img.At(x, y);
      // Each 32-bit pixel is stored as blue, green, red and a fourth byte. Rows need no padding
      // and, being top-down, go in y order.
      file.insert(file.end(), {c.b, c.g, c.r, 0xFF});
    }
  std::string error;
  auto top = DecodeBmp(file, error);
  ASSERT_TRUE(top) << error;
  EXPECT_EQ(*top, img);

  // 8-bit palette with two entries, 3 x 1 pixels: indices 1, 0, 1.
  std::vector<std::uint8_t> pal(b.begin(), b.begin() + 54);
  // Pixel data follows two 4-byte palette entries. Offsets 18, 22 and 46 take the width, the
  // height and the palette entry count.
  PutU32At(pal, 10, 54 + 8);
  PutU32At(pal, 18, 3);
  PutU32At(pal, 22, 1);
  pal[28] = 8;
  PutU32At(pal, 46, 2);
  // Entries are stored blue, green, red, unused, so entry 0 is {10, 20, 30} and entry 1 is {1, 2,
  // 3}. The row 1, 0, 1 gets one padding byte to reach 4.
  pal.insert(pal.end(), {30, 20, 10, 0, 3, 2, 1, 0, 1, 0, 1, 0});
  auto paletted = DecodeBmp(pal, error);
  ASSERT_TRUE(paletted) << error;
  EXPECT_EQ(paletted->At(0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(paletted->At(1, 0), (Rgb{10, 20, 30}));

  pal[54 + 8] = 2;  // index beyond the two-entry palette
  EXPECT_FALSE(DecodeBmp(pal, error));
}

TEST(Bmp, RefusesEveryTruncationAndBadHeader) {
  const std::vector<std::uint8_t> good = EncodeBmp(Gradient(3, 3));
  std::string error;
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_FALSE(DecodeBmp(cut, error)) << "prefix of " << n << " bytes";
    EXPECT_FALSE(error.empty());
  }
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  // Offsets follow the BMP header layout: 18 is width, 22 height, 28 bits per pixel, 30
  // compression and 10 pixel data offset.
  for (const Case& c : {Case{"signature", 0, 0x0000'4141}, Case{"huge width", 18, 0x7FFF'FFFF},
                        Case{"zero height", 22, 0}, Case{"16-bit", 28, 0x0001'0010},
                        Case{"RLE", 30, 1}, Case{"pixel offset past end", 10, 0xFFFF'FFF0}}) {
    std::vector<std::uint8_t> bad = good;
    if (c.at == 28)
      bad[28] = 16;
    else if (c.at == 0)
      bad[0] = 'A';
    else
      PutU32At(bad, c.at, c.value);
    EXPECT_FALSE(DecodeBmp(bad, error)) << c.what;
  }
}

}  // namespace
// Every single-byte change of the headers and palette of valid files of each kind must give
// an image or a refusal with a message; under the address sanitizer this also shows that no
// corrupt header makes the decoder read outside the input.
TEST(Bmp, CorruptHeaderBytesGiveAnImageOrAnError) {
  // The second file is a 7 x 2, 4-bit image with 16 palette entries. Seven pixels take 3.5 bytes,
  // padded to 4 per row.
  std::vector<std::vector<std::uint8_t>> files;
  files.push_back(EncodeBmp(Gradient(5, 3)));
  std::vector<std::uint8_t> pal = EncodeBmp(Gradient(1, 1));
  pal.resize(54);
  PutU32At(pal, 10, 54 + 16 * 4);
  PutU32At(pal, 18, 7);
  PutU32At(pal, 22, 2);
  pal[28] = 4;
  PutU32At(pal, 46, 16);
  for (int i = 0; i < 16 * 4; ++i) pal.push_back(static_cast<std::uint8_t>(i * 3));
  for (int i = 0; i < 8; ++i) pal.push_back(0x21);  // two rows of 4 bytes
  files.push_back(pal);

  int refused = 0;
  for (const std::vector<std::uint8_t>& good : files) {
    std::string goodError;
    ASSERT_TRUE(DecodeBmp(good, goodError)) << goodError;
    // The sweep covers the headers plus a 16-entry palette, 118 bytes. The 5 x 3 24-bit file is
    // only 102 bytes (three 16-byte rows after the header), so its pixel bytes are swept too.
    const std::size_t headerEnd = std::min<std::size_t>(good.size(), 54 + 16 * 4);
    for (std::size_t at = 0; at < headerEnd; ++at)
      for (int v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        std::vector<std::uint8_t> bad = good;
        bad[at] = static_cast<std::uint8_t>(v);
        std::string error;
        const std::optional<Image> img = DecodeBmp(bad, error);
        if (img) {
          EXPECT_FALSE(img->Empty());
          EXPECT_TRUE(error.empty());
        } else {
          EXPECT_FALSE(error.empty()) << "byte " << at << " = " << v;
          ++refused;
        }
      }
  }
  // At least one change must be refused, so a decoder that accepts everything cannot pass.
  EXPECT_GT(refused, 0);
}

}  // namespace brovik

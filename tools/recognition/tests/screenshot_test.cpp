/*
 * Tests reading screenshot files and turning them into JSON descriptions. Helpers encode images as
 * PNG with libpng, write them to the test temp directory and paint synthetic tables from board
 * notation, and each test then goes through ReadScreenshot, DescribeScreenshot or DescribeError.
 * The remaining tests cover error text escaping, the check for widened 16-bit colours, BMP round
 * trips and refusal of malformed or unreadable files.
 */
#include "tools/recognition/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "model/notation.h"
#include "recognition/tests/synthetic_table.h"
#include "tools/recognition/screenshot_reader.h"

namespace brovik {
namespace {

// Uses libpng's simplified API: a first call with no buffer only reports the needed size, and a
// second call writes into a buffer of that size. Row stride 0 lets libpng compute it from the
// width and the RGB format, so Bytes() must hold packed 8-bit RGB rows.
std::vector<std::uint8_t> EncodePng(const Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width());
  png.height = static_cast<png_uint_32>(image.Height());
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&png, nullptr, &size, 0, image.Bytes().data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(
      png_image_write_to_memory(&png, out.data(), &size, 0, image.Bytes().data(), 0, nullptr));
  // The size reported on the second call is the actual encoded length.
  out.resize(size);
  return out;
}

// The file is closed when the temporary stream ends, before the path is returned.
std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

Image PaintedTable(const std::string& notation) {
  // The canvas is larger than the painted table, and the first test expects the anchor at the
  // {850, 600} passed to PaintTable.
  Image img(1100, 1000, testing::kFelt);
  BoardLayout layout;
  std::string error;
  EXPECT_TRUE(ParseBoard(notation, layout, error)) << error;
  testing::PaintTable(img, {850, 600}, layout);
  return img;
}

TEST(DescribeScreenshot, ReadsTheCardTableOfAPngScreenshot) {
  // The board string both paints the table and must come back unchanged in the JSON, so any
  // misread card shows up as a string difference.
  const std::string board = "###5hTs/##*/Kc/-/+/Ad9d/JsTh/-/Qh/2c/- 10 -,- 5h,*,+,-,Tc";
  const std::string path = WriteFile("table.png", EncodePng(PaintedTable(board)));
  std::string error;
  const auto image = ReadScreenshot(path, error);
  ASSERT_TRUE(image) << error;
  const ReferenceImages refs = testing::SyntheticReferences();
  const auto glyphs = testing::FontGlyphTable();
  const ScreenshotReading reading =
      DescribeScreenshot(*image, ScreenshotDepth::kTrueColour, refs, glyphs);
  EXPECT_FALSE(reading.error);
  EXPECT_EQ(reading.json,
            "{\"width\":1100,\"height\":1000,\"depth\":24,\"anchor\":{\"x\":850,\"y\":600},"
            "\"screen\":\"playing\",\"status\":\"Monitoring game\",\"board\":\"" +
                board + "\"}");
  std::remove(path.c_str());
}

TEST(DescribeScreenshot, ImagesWithoutAGameGiveNoAnchor) {
  const ReferenceImages refs = testing::SyntheticReferences();
  const auto glyphs = testing::FontGlyphTable();
  // Uniform dark images of a single pixel, a small size and a screen size must all give a null
  // anchor and board without being errors.
  for (const auto& [w, h] : {std::pair{1, 1}, {300, 200}, {1200, 900}}) {
    const ScreenshotReading reading =
        DescribeScreenshot(Image(w, h, Rgb{9, 9, 9}), ScreenshotDepth::kTrueColour, refs, glyphs);
    EXPECT_FALSE(reading.error);
    EXPECT_NE(reading.json.find("\"anchor\":null,\"screen\":\"none\""), std::string::npos)
        << reading.json;
    EXPECT_NE(reading.json.find("\"board\":null"), std::string::npos) << reading.json;
  }
  // No references at all: the reading is refused with what is missing.
  const ScreenshotReading blind =
      DescribeScreenshot(PaintedTable("Kd/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"),
                         ScreenshotDepth::kTrueColour, ReferenceImages(), {});
  // Empty reference images make the reading an error whose message lists the missing reference
  // numbers.
  EXPECT_TRUE(blind.error);
  EXPECT_NE(blind.json.find("{\"error\":\"Cannot read the game, its data is missing: reference "
                            "images 132, 133,"),
            std::string::npos);
  // An image with no pixels is refused outright with its own message.
  const ScreenshotReading empty =
      DescribeScreenshot(Image(), ScreenshotDepth::kTrueColour, refs, glyphs);
  EXPECT_TRUE(empty.error);
  EXPECT_EQ(empty.json, "{\"error\":\"empty image\"}");
}

TEST(DescribeError, EscapesEveryStringAndReplacesWhatIsNotUtf8) {
  // Quotes and newlines inside the message are escaped, so the JSON stays valid.
  EXPECT_EQ(DescribeError("bad \"x\"\n"), "{\"error\":\"bad \\\"x\\\"\\n\"}");
  // A byte that is not valid UTF-8 is replaced by the three bytes of the Unicode replacement
  // character.
  EXPECT_EQ(DescribeError("cannot open caf\xE9.png"),
            "{\"error\":\"cannot open caf\xEF\xBF\xBD.png\"}");
}

TEST(LooksHighColour, OnlyWhenEveryColourIsAWidened565Colour) {
  // An all-white image passes, because 255 is what every 565 channel widens to when the top bits
  // are repeated.
  Image image(4, 2, Rgb{255, 255, 255});
  EXPECT_TRUE(LooksHighColour(image));
  image.Set(1, 1, Rgb{0x84, 0x82, 0x10});  // repeated top bits
  EXPECT_TRUE(LooksHighColour(image));
  image.Set(2, 1, Rgb{0x80, 0x80, 0x10});  // zeros: not the same widening as the pixel before
  EXPECT_FALSE(LooksHighColour(image));
  // Here every pixel has zero low bits, the same widening as the pixel at (1, 0), so the pixel
  // that failed above now passes.
  Image zeros(3, 1, Rgb{0xF8, 0xFC, 0xF8});
  zeros.Set(1, 0, Rgb{0x80, 0x80, 0x10});
  EXPECT_TRUE(LooksHighColour(zeros));
  EXPECT_FALSE(LooksHighColour(Image(3, 3, Rgb{0, 90, 40})));  // 90 keeps more than 6 bits
  // An image with no pixels is not taken as high colour.
  EXPECT_FALSE(LooksHighColour(Image()));
}

TEST(ReadScreenshot, ReadsABmpFileAsWrittenAndAFailedWriteIsReported) {
  // Each pixel differs, with channels up to 180 and 200, so swapped channels or flipped rows would
  // fail the comparison.
  Image image(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      image.Set(x, y, Rgb{static_cast<std::uint8_t>(30 * x), static_cast<std::uint8_t>(50 * y), 9});
  const std::string path = ::testing::TempDir() + "written.bmp";
  std::string error;
  ASSERT_TRUE(WriteBmpFile(path, image, error)) << error;
  const auto back = ReadScreenshot(path, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, image);
  std::remove(path.c_str());
  // Writing into a directory that does not exist must fail and fill in the error text.
  EXPECT_FALSE(WriteBmpFile("/nonexistent-dir/x.bmp", image, error));
  EXPECT_FALSE(error.empty());
}

TEST(ReadScreenshot, MalformedFilesAreRefused) {
  const std::vector<std::uint8_t> png = EncodePng(Image(20, 10, Rgb{1, 2, 3}));
  std::vector<std::uint8_t> pngHuge = png;
  pngHuge[16] = 0x7F;  // width in the header far beyond the limit
  std::vector<std::uint8_t> bmpHuge = EncodeBmp(Image(4, 4));
  // These are the low two bytes of the width field in a standard BMP info header, which makes the
  // image far too wide.
  bmpHuge[18] = 0xFF;
  bmpHuge[19] = 0xFF;
  // The cases are an empty file, a bare BMP signature, a bare PNG signature, a PNG cut in half,
  // the two oversized headers and 1000 bytes of junk.
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},
      {'B', 'M'},
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
      std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
      pngHuge,
      bmpHuge,
      std::vector<std::uint8_t>(1000, 0xAB),
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The index in the file name and in each message tells which case failed.
    const std::string path = WriteFile("bad" + std::to_string(i), cases[i]);
    std::string error;
    EXPECT_FALSE(ReadScreenshot(path, error)) << i;
    EXPECT_FALSE(error.empty()) << i;
    std::remove(path.c_str());
  }
  std::string error;
  EXPECT_FALSE(ReadScreenshot("/nonexistent/file.png", error));
  // A directory path fails with a message that says so.
  EXPECT_FALSE(ReadScreenshot(::testing::TempDir(), error));
  EXPECT_NE(error.find("a directory"), std::string::npos) << error;
  // The unedited PNG still reads back exactly, so the refusals above come from the edits alone.
  const std::string good = WriteFile("good.png", png);
  const auto image = ReadScreenshot(good, error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(*image, Image(20, 10, Rgb{1, 2, 3}));
  std::remove(good.c_str());
}

}  // namespace
}  // namespace brovik

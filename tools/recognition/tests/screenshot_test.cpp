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
  out.resize(size);
  return out;
}

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

Image PaintedTable(const std::string& notation) {
  Image img(1100, 1000, testing::kFelt);
  BoardLayout layout;
  std::string error;
  EXPECT_TRUE(ParseBoard(notation, layout, error)) << error;
  testing::PaintTable(img, {850, 600}, layout);
  return img;
}

TEST(DescribeScreenshot, ReadsTheCardTableOfAPngScreenshot) {
  const std::string board = "###5hTs/##*/Kc/-/+/Ad9d/JsTh/-/Qh/2c/- 10 -,- 5h,*,+,-,Tc";
  const std::string path = WriteFile("table.png", EncodePng(PaintedTable(board)));
  std::string error;
  const auto image = ReadScreenshot(path, error);
  ASSERT_TRUE(image) << error;
  const ReferenceImages refs = testing::SyntheticReferences();
  const auto glyphs = testing::FontGlyphTable();
  EXPECT_EQ(DescribeScreenshot(*image, refs, glyphs),
            "{\"width\":1100,\"height\":1000,\"anchor\":{\"x\":850,\"y\":600},"
            "\"screen\":\"playing\",\"status\":\"Monitoring game\",\"board\":\"" +
                board + "\"}");
  std::remove(path.c_str());
}

TEST(DescribeScreenshot, ImagesWithoutAGameGiveNoAnchor) {
  const ReferenceImages refs = testing::SyntheticReferences();
  const auto glyphs = testing::FontGlyphTable();
  for (const auto& [w, h] : {std::pair{1, 1}, {300, 200}, {1200, 900}}) {
    const std::string json = DescribeScreenshot(Image(w, h, Rgb{9, 9, 9}), refs, glyphs);
    EXPECT_NE(json.find("\"anchor\":null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"board\":null"), std::string::npos) << json;
  }
  // No references at all: the reading is refused with what is missing.
  EXPECT_NE(DescribeScreenshot(PaintedTable("Kd/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-"),
                               ReferenceImages(), {})
                .find("{\"error\":\"Cannot read the game, its data is missing: reference images "
                      "132, 133,"),
            std::string::npos);
  EXPECT_EQ(DescribeScreenshot(Image(), refs, glyphs), "{\"error\":\"empty image\"}");
  EXPECT_EQ(DescribeError("bad \"x\"\n"), "{\"error\":\"bad \\\"x\\\"\\u000a\"}");
}

TEST(ReadScreenshot, MalformedFilesAreRefused) {
  const std::vector<std::uint8_t> png = EncodePng(Image(20, 10, Rgb{1, 2, 3}));
  std::vector<std::uint8_t> pngHuge = png;
  pngHuge[16] = 0x7F;  // width in the header far beyond the limit
  std::vector<std::uint8_t> bmpHuge = EncodeBmp(Image(4, 4));
  bmpHuge[18] = 0xFF;
  bmpHuge[19] = 0xFF;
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
    const std::string path = WriteFile("bad" + std::to_string(i), cases[i]);
    std::string error;
    EXPECT_FALSE(ReadScreenshot(path, error)) << i;
    EXPECT_FALSE(error.empty()) << i;
    std::remove(path.c_str());
  }
  std::string error;
  EXPECT_FALSE(ReadScreenshot("/nonexistent/file.png", error));
  const std::string good = WriteFile("good.png", png);
  const auto image = ReadScreenshot(good, error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(*image, Image(20, 10, Rgb{1, 2, 3}));
  std::remove(good.c_str());
}

}  // namespace
}  // namespace brovik

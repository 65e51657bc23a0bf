/*
 * Loads a screenshot file into an Image. ReadScreenshot first checks that the path names an
 * existing regular file and reads all of its bytes. It decodes them as PNG when they start with
 * the 8-byte PNG signature and as BMP otherwise. Both routes end in the same size check.
 */
#include "tools/recognition/screenshot.h"

#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace brovik {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

// Uses libpng's simplified API. The header is read first, so the size can be checked before any
// pixel buffer is allocated.
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = std::string("PNG: ") + png.message;
    return std::nullopt;
  }
  if (png.width == 0 || png.height == 0 || png.width > kMaxScreenshotSide ||
      png.height > kMaxScreenshotSide) {
    // After a successful begin-read, every early return frees the png_image.
    png_image_free(&png);
    error = "PNG: image size out of range";
    return std::nullopt;
  }
  // Asking for RGB makes libpng convert any colour type and bit depth to 8-bit RGB and drop alpha.
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
  // A row stride of 0 asks for tightly packed rows, which the row copy below relies on.
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    // The message is read out of the png_image before it is freed.
    error = std::string("PNG: ") + png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  const int width = static_cast<int>(png.width);
  const int height = static_cast<int>(png.height);
  Image image(width, height);
  // Each row is copied as width × kBytesPerPixel bytes, so the Image rows and the decoded buffer
  // must share that byte layout.
  const auto rowBytes = static_cast<std::size_t>(width) * Image::kBytesPerPixel;
  for (int y = 0; y < height; ++y)
    std::memcpy(image.Row(y), pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
  return image;
}

std::optional<Image> ReadScreenshot(const std::string& path, std::string& error) {
  std::error_code code;
  const auto status = std::filesystem::status(path, code);
  if (code || !std::filesystem::exists(status)) {
    error = "cannot open " + path + ": no such file";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = "cannot read " + path + ": " +
            (std::filesystem::is_directory(status) ? "a directory" : "not a regular file");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  std::optional<Image> image;
  // Files shorter than the signature go to the BMP decoder, which reports them.
  if (bytes.size() >= sizeof kPngSignature &&
      std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
    image = DecodePng(bytes, error);
  else
    image = DecodeBmp(bytes, error);
  // Applies to both decoders. For PNG, oversize images were already refused before decoding.
  if (image && (image->Width() > kMaxScreenshotSide || image->Height() > kMaxScreenshotSide)) {
    error = "image larger than " + std::to_string(kMaxScreenshotSide) + " pixels";
    return std::nullopt;
  }
  return image;
}

}  // namespace brovik

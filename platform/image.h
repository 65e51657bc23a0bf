#pragma once
// A 24-bit image: the unit of every capture and every reference picture.
//
// Pixels are stored row by row from the top, three bytes per pixel in the order red, green,
// blue, with no padding between rows (stride = 3 * width).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brovik {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend constexpr bool operator==(Rgb, Rgb) = default;
};

// A colour as one 32-bit value with red in the low byte (0x00BBGGRR).
constexpr std::uint32_t PackRgb(Rgb c) {
  return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16);
}
constexpr Rgb UnpackRgb(std::uint32_t v) {
  return Rgb{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
             static_cast<std::uint8_t>((v >> 16) & 0xFF)};
}

class Image {
 public:
  static constexpr int kBytesPerPixel = 3;

  Image() = default;
  // A width x height image filled with one colour; a negative size gives an empty image.
  Image(int width, int height, Rgb fill = {});

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Unchecked access: the caller keeps (x, y) inside the image.
  Rgb At(int x, int y) const {
    const std::uint8_t* p = PixelPtr(x, y);
    return Rgb{p[0], p[1], p[2]};
  }
  void Set(int x, int y, Rgb c) {
    std::uint8_t* p = PixelPtr(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }

  const std::uint8_t* Row(int y) const { return data_.data() + RowOffset(y); }
  std::uint8_t* Row(int y) { return data_.data() + RowOffset(y); }
  std::span<const std::uint8_t> Bytes() const { return data_; }

  // Fills the part of the rectangle [left, right) x [top, bottom) that lies inside the image.
  void FillRect(int left, int top, int right, int bottom, Rgb c);
  // Copies `src` with its top-left corner at (x, y), clipped to this image.
  void Blit(const Image& src, int x, int y);
  // The part of [left, right) x [top, bottom) inside the image, as a new image.
  Image Crop(int left, int top, int right, int bottom) const;

  friend bool operator==(const Image&, const Image&) = default;

 private:
  std::size_t RowOffset(int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * kBytesPerPixel;
  }
  const std::uint8_t* PixelPtr(int x, int y) const {
    return data_.data() + RowOffset(y) + static_cast<std::size_t>(x) * kBytesPerPixel;
  }
  std::uint8_t* PixelPtr(int x, int y) {
    return data_.data() + RowOffset(y) + static_cast<std::size_t>(x) * kBytesPerPixel;
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> data_;
};

// BMP files. Decoding accepts uncompressed 24- and 32-bit images (bottom-up or top-down) and
// 1-, 4- and 8-bit palette images; anything else, or any truncated or inconsistent file, is
// refused with a message in `error`. Encoding writes an uncompressed bottom-up 24-bit file.
std::optional<Image> DecodeBmp(std::span<const std::uint8_t> bytes, std::string& error);
std::vector<std::uint8_t> EncodeBmp(const Image& image);

std::optional<Image> ReadBmpFile(const std::string& path, std::string& error);
bool WriteBmpFile(const std::string& path, const Image& image, std::string& error);

}  // namespace brovik

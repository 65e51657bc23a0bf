#include "platform/image.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace brovik {

Image::Image(int width, int height, Rgb fill) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  data_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel);
  if (fill == Rgb{}) return;  // resize already zeroed the pixels
  // Paint the first row, then copy it down.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
  for (std::size_t i = 0; i < rowBytes; i += kBytesPerPixel) {
    data_[i] = fill.r;
    data_[i + 1] = fill.g;
    data_[i + 2] = fill.b;
  }
  for (std::size_t at = rowBytes; at < data_.size(); at += rowBytes)
    std::copy_n(data_.begin(), rowBytes, data_.begin() + static_cast<std::ptrdiff_t>(at));
}

void Image::FillRect(int left, int top, int right, int bottom, Rgb c) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return;
  // Paint the first row, then copy it down.
  std::uint8_t* first = PixelPtr(left, top);
  const auto rowBytes = static_cast<std::size_t>(right - left) * kBytesPerPixel;
  for (std::size_t i = 0; i < rowBytes; i += kBytesPerPixel) {
    first[i] = c.r;
    first[i + 1] = c.g;
    first[i + 2] = c.b;
  }
  for (int y = top + 1; y < bottom; ++y) std::copy_n(first, rowBytes, PixelPtr(left, y));
}

void Image::Blit(const Image& src, int x, int y) {
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + src.width_, width_);
  const int bottom = std::min(y + src.height_, height_);
  if (left >= right || top >= bottom) return;
  const auto bytes = static_cast<std::size_t>(right - left) * kBytesPerPixel;
  for (int row = top; row < bottom; ++row)
    std::copy_n(src.PixelPtr(left - x, row - y), bytes, PixelPtr(left, row));
}

Image Image::Crop(int left, int top, int right, int bottom) const {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return Image();
  Image out(right - left, bottom - top);
  out.Blit(*this, -left, -top);
  return out;
}

namespace {

// Limits that keep a hostile header from asking for absurd amounts of memory.
constexpr std::int64_t kMaxBmpSide = 1 << 15;
constexpr std::int64_t kMaxBmpPixels = std::int64_t{1} << 26;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitfields = 3;

std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::optional<Image> Fail(std::string& error, std::string message) {
  error = "BMP: " + std::move(message);
  return std::nullopt;
}

}  // namespace

std::optional<Image> DecodeBmp(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) return Fail(error, "file too short");
  if (bytes[0] != 'B' || bytes[1] != 'M') return Fail(error, "missing BM signature");
  const std::uint32_t pixelOffset = ReadU32(bytes, 10);
  const std::uint32_t headerSize = ReadU32(bytes, 14);
  if (headerSize < kInfoHeaderSize || kFileHeaderSize + headerSize > bytes.size())
    return Fail(error, "unsupported or truncated info header");
  const auto width = static_cast<std::int32_t>(ReadU32(bytes, 18));
  const auto rawHeight = static_cast<std::int32_t>(ReadU32(bytes, 22));
  const std::uint16_t planes = ReadU16(bytes, 26);
  const std::uint16_t bitCount = ReadU16(bytes, 28);
  const std::uint32_t compression = ReadU32(bytes, 30);
  const std::uint32_t paletteUsed = ReadU32(bytes, 46);

  if (planes != 1) return Fail(error, "plane count is not 1");
  const bool topDown = rawHeight < 0;
  const std::int64_t height = topDown ? -std::int64_t{rawHeight} : std::int64_t{rawHeight};
  if (width <= 0 || height <= 0) return Fail(error, "empty or negative size");
  if (width > kMaxBmpSide || height > kMaxBmpSide || std::int64_t{width} * height > kMaxBmpPixels)
    return Fail(error, "image too large");
  const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
  if (!paletted && bitCount != 24 && bitCount != 32)
    return Fail(error, "unsupported bit count " + std::to_string(bitCount));
  if (compression != kCompressionNone && !(compression == kCompressionBitfields && bitCount == 32))
    return Fail(error, "compressed images are not supported");

  // 32-bit bitfields must be the standard 8-bit channels in blue, green, red order.
  if (compression == kCompressionBitfields) {
    const std::size_t masksAt = kFileHeaderSize + kInfoHeaderSize;
    if (masksAt + 12 > bytes.size()) return Fail(error, "truncated channel masks");
    if (ReadU32(bytes, masksAt) != 0x00FF0000 || ReadU32(bytes, masksAt + 4) != 0x0000FF00 ||
        ReadU32(bytes, masksAt + 8) != 0x000000FF)
      return Fail(error, "unsupported channel masks");
  }

  std::vector<Rgb> palette;
  if (paletted) {
    const std::uint32_t maxEntries = 1u << bitCount;
    const std::uint32_t entries = paletteUsed == 0 ? maxEntries : paletteUsed;
    if (entries > maxEntries) return Fail(error, "palette too large");
    const std::size_t paletteAt = kFileHeaderSize + headerSize;
    if (paletteAt + std::size_t{entries} * 4 > bytes.size())
      return Fail(error, "truncated palette");
    for (std::uint32_t i = 0; i < entries; ++i) {
      const std::size_t at = paletteAt + std::size_t{i} * 4;
      palette.push_back(Rgb{bytes[at + 2], bytes[at + 1], bytes[at]});
    }
  }

  const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
  const std::size_t dataSize = stride * static_cast<std::size_t>(height);
  if (pixelOffset > bytes.size() || bytes.size() - pixelOffset < dataSize)
    return Fail(error, "truncated pixel data");

  Image image(width, static_cast<int>(height));
  for (int y = 0; y < image.Height(); ++y) {
    const int fileRow = topDown ? y : image.Height() - 1 - y;
    const std::uint8_t* row =
        bytes.data() + pixelOffset + stride * static_cast<std::size_t>(fileRow);
    for (int x = 0; x < width; ++x) {
      if (paletted) {
        const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
        const unsigned shift = 8u - bitCount - static_cast<unsigned>(bit % 8);
        const unsigned index = (row[bit / 8] >> shift) & ((1u << bitCount) - 1u);
        if (index >= palette.size()) return Fail(error, "palette index out of range");
        image.Set(x, y, palette[index]);
      } else {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bitCount / 8);
        image.Set(x, y, Rgb{p[2], p[1], p[0]});
      }
    }
  }
  error.clear();
  return image;
}

std::vector<std::uint8_t> EncodeBmp(const Image& image) {
  const auto width = static_cast<std::uint32_t>(image.Width());
  const auto height = static_cast<std::uint32_t>(image.Height());
  const std::uint32_t stride = (width * 3 + 3) & ~3u;
  const std::uint32_t dataSize = stride * height;
  const auto offset = static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize);

  std::vector<std::uint8_t> out;
  out.reserve(offset + dataSize);
  out.push_back('B');
  out.push_back('M');
  PutU32(out, offset + dataSize);
  PutU32(out, 0);
  PutU32(out, offset);
  PutU32(out, static_cast<std::uint32_t>(kInfoHeaderSize));
  PutU32(out, width);
  PutU32(out, height);
  PutU16(out, 1);
  PutU16(out, 24);
  PutU32(out, kCompressionNone);
  PutU32(out, dataSize);
  PutU32(out, 2835);  // 72 dots per inch, in dots per metre
  PutU32(out, 2835);
  PutU32(out, 0);
  PutU32(out, 0);
  for (std::uint32_t fileRow = 0; fileRow < height; ++fileRow) {
    const int y = static_cast<int>(height - 1 - fileRow);
    for (std::uint32_t x = 0; x < width; ++x) {
      const Rgb c = image.At(static_cast<int>(x), y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (std::uint32_t pad = width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

std::optional<Image> ReadBmpFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  return DecodeBmp(bytes, error);
}

bool WriteBmpFile(const std::string& path, const Image& image, std::string& error) {
  const std::vector<std::uint8_t> bytes = EncodeBmp(image);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot write " + path;
    return false;
  }
  error.clear();
  return true;
}

}  // namespace brovik

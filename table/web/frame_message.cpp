/*
 * Finds the part of a picture that changed between two frames and packs or unpacks the fixed
 * 16-byte frame header. ChangedRect compares whole rows first and only inspects single pixels on
 * rows that differ, growing one bounding box across all rows. The header helpers write and read
 * every field low byte first, so EncodeFrameHeader and DecodeFrameHeader agree on the byte order
 * and offsets that frame_message.h lays out.
 */
#include "table/web/frame_message.h"

#include <algorithm>
#include <cstring>

namespace brovik::table::web {

namespace {

// Keeps only the low 16 bits, so a value that does not fit wraps; for example 1000 becomes the
// bytes E8 03.
void Put16(std::uint8_t* out, int value) {
  const auto v = static_cast<std::uint16_t>(value);
  out[0] = static_cast<std::uint8_t>(v & 0xFF);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// Always yields 0..65535, so a field written from a negative int comes back positive; for example
// -1 is read as 65535.
int Get16(const std::uint8_t* in) {
  return in[0] | (in[1] << 8);
}

std::uint32_t Get32(const std::uint8_t* in) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{in[i]} << (8 * i);
  return v;
}

}  // namespace

// An empty `before` goes through the size check below, so the first frame of a page covers the
// whole canvas.
std::optional<PixelRect> ChangedRect(const Image& before, const Image& after) {
  if (after.Empty()) return std::nullopt;
  if (before.Width() != after.Width() || before.Height() != after.Height()) {
    return PixelRect{0, 0, after.Width(), after.Height()};
  }
  const auto rowBytes = static_cast<std::size_t>(after.Width()) * Image::kBytesPerPixel;
  // The sentinels make the first differing row set every bound: left starts at the width and right
  // starts at -1.
  int top = -1;
  int bottom = -1;
  int left = after.Width();
  int right = -1;
  for (int y = 0; y < after.Height(); ++y) {
    const std::uint8_t* a = before.Row(y);
    const std::uint8_t* b = after.Row(y);
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // Narrow the columns from both ends; only the part outside the known span needs a look.
    int first = 0;
    // Only pixels left of the current left bound are checked. For example, once a row has changed
    // at columns 10..20, later rows scan only columns 0..9 from the left and columns width-1 down
    // to 21 from the right.
    while (first < left &&
           std::memcmp(a + first * Image::kBytesPerPixel, b + first * Image::kBytesPerPixel,
                       Image::kBytesPerPixel) == 0) {
      ++first;
    }
    left = std::min(left, first);
    int last = after.Width() - 1;
    while (last > right &&
           std::memcmp(a + last * Image::kBytesPerPixel, b + last * Image::kBytesPerPixel,
                       Image::kBytesPerPixel) == 0) {
      --last;
    }
    right = std::max(right, last);
  }
  // No row differed, so the pictures are equal.
  if (top < 0) return std::nullopt;
  // Bounds are inclusive. For example, left 10 and right 20 give a width of 11.
  return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

std::array<std::uint8_t, kFrameHeaderBytes> EncodeFrameHeader(const FrameHeader& header) {
  std::array<std::uint8_t, kFrameHeaderBytes> bytes{};
  Put32(&bytes[0], header.frame);
  Put16(&bytes[4], header.canvasWidth);
  Put16(&bytes[6], header.canvasHeight);
  Put16(&bytes[8], header.rect.left);
  Put16(&bytes[10], header.rect.top);
  Put16(&bytes[12], header.rect.width);
  Put16(&bytes[14], header.rect.height);
  return bytes;
}

std::optional<FrameHeader> DecodeFrameHeader(std::span<const std::uint8_t> bytes) {
  // A short message yields no header and is never read past its end.
  if (bytes.size() < kFrameHeaderBytes) return std::nullopt;
  const std::uint8_t* b = bytes.data();
  return FrameHeader{Get32(b), Get16(b + 4), Get16(b + 6),
                     PixelRect{Get16(b + 8), Get16(b + 10), Get16(b + 12), Get16(b + 14)}};
}

}  // namespace brovik::table::web

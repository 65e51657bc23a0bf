#pragma once
// The frames the server sends to the table's web page: the part of the table's picture that
// changed since the last frame the page drew, as one WebSocket binary message:
//
//   offset  size  field (little-endian)
//   0       4     frame number, counting from 1 for each page; the page acknowledges it
//   4       2     canvas width    the whole picture, in pixels
//   6       2     canvas height
//   8       2     left            the changed rectangle, in canvas pixels
//   10      2     top
//   12      2     width
//   14      2     height
//   16      ...   the rectangle's pixels as a PNG image (24-bit, no colour profile)
//
// The first frame of a page covers the whole canvas. Only the header and the changed
// rectangle are computed here (pure); the PNG encoding lives in png_frame.h.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/image.h"

namespace brovik::table::web {

inline constexpr std::size_t kFrameHeaderBytes = 16;

// A rectangle of pixels: [left, left + width) x [top, top + height).
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct FrameHeader {
  std::uint32_t frame = 0;
  int canvasWidth = 0;
  int canvasHeight = 0;
  PixelRect rect;
  friend bool operator==(const FrameHeader&, const FrameHeader&) = default;
};

// The smallest rectangle holding every pixel that differs between two pictures of the same
// size; the whole of `after` when the sizes differ or `before` is empty; none when they are
// equal.
std::optional<PixelRect> ChangedRect(const Image& before, const Image& after);

// The header's bytes. Sizes and positions must fit 16 bits (the table is far smaller).
std::array<std::uint8_t, kFrameHeaderBytes> EncodeFrameHeader(const FrameHeader& header);
// Reads a header back (for tests and tools); none when fewer bytes than a header are given.
std::optional<FrameHeader> DecodeFrameHeader(std::span<const std::uint8_t> bytes);

}  // namespace brovik::table::web

#pragma once
// The display: its size and depth, and captures of what it shows.

#include <optional>

#include "platform/geometry.h"
#include "platform/image.h"

namespace brovik {

class Screen {
 public:
  // The largest width or height `Capture` accepts.
  static constexpr int kMaxCaptureSide = 1 << 15;

  virtual ~Screen() = default;

  // What the screen shows in `rect` (screen pixels, right and bottom exclusive) as a 24-bit
  // image of exactly rect's size: rows top-down, bytes red, green, blue (see image.h). Pixels
  // off the screen are black. Colours are those the display can show: on a display of fewer
  // than 24 bits per pixel they come back quantised. An empty or inverted rectangle, or one
  // wider or taller than kMaxCaptureSide, gives nullopt.
  virtual std::optional<Image> Capture(const Rect& rect) const = 0;

  // The display's depth in bits per pixel (8, 16, 24 or 32).
  virtual int BitsPerPixel() const = 0;

  // The display's size in pixels; (0, 0) is its top-left corner.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Logical pixels per inch (96 at 100 % scaling).
  virtual int LogicalDpi() const = 0;
};

}  // namespace brovik

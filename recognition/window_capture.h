#pragma once
// The capture of the game window that one screen check reads, and the searches and counts the
// recognisers make on it; and the capture of a fixed part of the screen for the pop-up checks.
// Positions are window coordinates: pixels from the top-left corner of the window's outer
// rectangle.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "recognition/bitmap_toolkit.h"
#include "recognition/reference_images.h"
#include "recognition/region_memo.h"

namespace brovik {

class WindowCapture {
 public:
  // `images` are the reference images the searches look for; they outlive the capture.
  explicit WindowCapture(const ReferenceImages& images) : images_(images) {}

  // Replaces the capture with what the screen shows under the window's outer rectangle;
  // false, and an empty capture, when the window is gone or the screen gives nothing.
  bool Capture(const Platform& platform, WindowId window);
  const Image& Pixels() const { return pixels_; }
  // Counts the captures taken, so that a reader can tell a new one from the last.
  std::uint64_t Serial() const { return serial_; }

  const ReferenceImages& References() const { return images_; }

  int CountColour(Rgb colour, const Rect& rect, int tolerance) const;
  // Searches for a reference image in `rect`: strictly (no pixel beyond the tolerance) or
  // leniently (at most `percent` per cent of its pixels beyond). A reference that did not load
  // is never found.
  std::optional<Point> FindImage(int reference, const Rect& rect, int tolerance) const;
  std::optional<Point> FindImageLenient(int reference, const Rect& rect, int percent,
                                        int tolerance) const;
  // The first of `references` found in `rect`, tried in order: strictly when `percent` is 0,
  // otherwise leniently. The rectangle is prepared once for all of them.
  std::optional<Point> FindFirstOf(std::span<const int> references, const Rect& rect, int percent,
                                   int tolerance) const;

 private:
  // A search's answer follows from the pixels of its rectangle alone, so searches are
  // remembered: keyed by the references, rectangle, percentage and tolerance.
  using SearchKey = std::vector<int>;
  static constexpr std::size_t kRememberedSearches = 64;

  const ReferenceImages& images_;
  Image pixels_;
  std::uint64_t serial_ = 0;
  mutable RegionMemo<SearchKey, std::optional<Point>> searches_{kRememberedSearches};
};

// What a capture of a screen rectangle gave: the pixels and the display's depth.
struct ScreenCapture {
  Image image;
  int bitsPerPixel = 0;
};

// The screen in `rect` (screen pixels) with left and top clamped to 0; nullopt for an empty
// or inverted rectangle or a failed capture.
std::optional<ScreenCapture> CaptureScreenRect(const Screen& screen, Rect rect);

}  // namespace brovik

/*
 * Holds one capture of the game window and answers colour counts and reference-image searches on
 * it; separately it grabs a screen rectangle with clamped left and top edges. Capture must run
 * before the searches read the pixels, and a failed capture still leaves an empty image to search.
 * FindImage and FindImageLenient both pass a one-element span to FindFirstOf, strict meaning a
 * percent of 0, and FindFirstOf remembers each answer under a key.
 */
#include "recognition/window_capture.h"

#include <algorithm>

namespace brovik {

bool WindowCapture::Capture(const Platform& platform, WindowId window) {
  // Cleared and counted before the window lookup, so a failed capture still gives an empty image
  // and a new serial.
  pixels_ = Image();
  ++serial_;
  const auto rect = platform.windows.WindowRect(window);
  if (!rect) return false;
  auto image = platform.screen.Capture(*rect);
  if (!image) return false;
  pixels_ = std::move(*image);
  return true;
}

int WindowCapture::CountColour(Rgb colour, const Rect& rect, int tolerance) const {
  return brovik::CountColour(pixels_, colour, rect, tolerance);
}

std::optional<Point> WindowCapture::FindImage(int reference, const Rect& rect,
                                              int tolerance) const {
  return FindFirstOf(std::span<const int>(&reference, 1), rect, 0, tolerance);
}

std::optional<Point> WindowCapture::FindImageLenient(int reference, const Rect& rect, int percent,
                                                     int tolerance) const {
  return FindFirstOf(std::span<const int>(&reference, 1), rect, percent, tolerance);
}

std::optional<Point> WindowCapture::FindFirstOf(std::span<const int> references, const Rect& rect,
                                                int percent, int tolerance) const {
  // The key holds the rectangle's four edges, the percent and the tolerance, then the references
  // in order, so the same references in another order make a different key.
  SearchKey key{rect.left, rect.top, rect.right, rect.bottom, percent, tolerance};
  key.insert(key.end(), references.begin(), references.end());
  if (const auto recalled = searches_.Recall(key, pixels_, rect)) return *recalled;
  std::optional<Point> answer;
  if (!rect.Empty()) {
    const SearchArea area(pixels_, rect);
    for (const int reference : references) {
      const Image* templ = images_.LoadReferenceBitmap(reference);
      if (!templ) continue;
      answer =
          percent > 0 ? area.FindLenient(*templ, percent, tolerance) : area.Find(*templ, tolerance);
      if (answer) break;
    }
  }
  // Misses are remembered as well as hits, including the nullopt of an empty rectangle.
  searches_.Remember(key, pixels_, rect, answer);
  return answer;
}

std::optional<ScreenCapture> CaptureScreenRect(const Screen& screen, Rect rect) {
  if (rect.Empty()) return std::nullopt;
  // Clamping can empty the rectangle: left -10 and right -2 become left 0 and right -2, hence the
  // second check.
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  if (rect.Empty()) return std::nullopt;
  auto image = screen.Capture(rect);
  if (!image) return std::nullopt;
  return ScreenCapture{std::move(*image), screen.BitsPerPixel()};
}

}  // namespace brovik

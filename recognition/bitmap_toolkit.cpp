#include "recognition/bitmap_toolkit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace brovik {

namespace {

// The part of an inclusive rectangle that lies inside the image, as half-open bounds.
struct Clip {
  int left, top, right, bottom;  // right and bottom exclusive
  bool Empty() const { return left >= right || top >= bottom; }
};

Clip ClipInclusive(const Image& image, Region r) {
  return Clip{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right + 1, image.Width()),
              std::min(r.bottom + 1, image.Height())};
}

bool ChannelNear(std::uint8_t a, std::uint8_t b, int tolerance) {
  return std::abs(int{a} - int{b}) <= tolerance;
}

bool PixelNear(const std::uint8_t* a, const std::uint8_t* b, int tolerance) {
  return ChannelNear(a[0], b[0], tolerance) && ChannelNear(a[1], b[1], tolerance) &&
         ChannelNear(a[2], b[2], tolerance);
}

// Differing pixels allowed in a lenient search: the percentage of the template's area, in
// single precision, truncated.
int Allowance(int percent, int width, int height) {
  const float share = static_cast<float>(percent) / 100.0f;
  const float pixels = share * static_cast<float>(width) * static_cast<float>(height);
  return static_cast<int>(pixels);
}

// The first candidate at which the template differs in no more than `allowance` pixels.
std::optional<PixelPoint> Search(const Image& haystack, const Image& templ, Region region,
                                 int allowance, int tolerance) {
  if (templ.Empty()) return std::nullopt;
  const Image area = CropBitmap(haystack, region);
  const int w = templ.Width();
  const int h = templ.Height();
  const int areaWidth = area.Width();
  const int areaHeight = area.Height();
  if (w > areaWidth || h > areaHeight) return std::nullopt;
  const auto rowBytes = static_cast<std::ptrdiff_t>(w) * Image::kBytesPerPixel;
  for (int cy = 0; cy <= areaHeight - h; ++cy) {
    for (int cx = 0; cx <= areaWidth - w; ++cx) {
      int differing = 0;
      bool rejected = false;
      for (int i = 0; i < h && !rejected; ++i) {
        const std::uint8_t* t = templ.Row(i);
        const std::uint8_t* a = area.Row(cy + i) + static_cast<std::ptrdiff_t>(cx) * 3;
        for (std::ptrdiff_t k = 0; k < rowBytes; k += Image::kBytesPerPixel) {
          if (!PixelNear(t + k, a + k, tolerance) && ++differing > allowance) {
            rejected = true;
            break;
          }
        }
      }
      if (!rejected) return PixelPoint{region.left + cx + w / 2, region.top + cy + h / 2};
    }
  }
  return std::nullopt;
}

}  // namespace

Image CropBitmap(const Image& source, Region region) {
  const int width = region.InclusiveWidth();
  const int height = region.InclusiveHeight();
  if (width <= 0 || height <= 0) return Image();
  Image out(width, height, kOutsideColour);
  out.Blit(source, -region.left, -region.top);
  return out;
}

int CountColour(const Image& image, Rgb colour, Region region, int tolerance) {
  const Clip c = ClipInclusive(image, region);
  if (c.Empty()) return 0;
  const std::uint8_t want[3] = {colour.r, colour.g, colour.b};
  int count = 0;
  for (int y = c.top; y < c.bottom; ++y) {
    const std::uint8_t* p = image.Row(y) + static_cast<std::ptrdiff_t>(c.left) * 3;
    for (int x = c.left; x < c.right; ++x, p += Image::kBytesPerPixel)
      if (PixelNear(p, want, tolerance)) ++count;
  }
  return count;
}

std::optional<PixelPoint> FindImage(const Image& haystack, const Image& templ, Region region,
                                    int tolerance) {
  return Search(haystack, templ, region, 0, tolerance);
}

std::optional<PixelPoint> FindImageLenient(const Image& haystack, const Image& templ, Region region,
                                           int percent, int tolerance) {
  return Search(haystack, templ, region, Allowance(percent, templ.Width(), templ.Height()),
                tolerance);
}

bool ImageAtPosition(const Image& reference, const Image& capture, int x, int y) {
  if (reference.Empty()) return false;
  if (!capture.Contains(x, y) ||
      !capture.Contains(x + reference.Width() - 1, y + reference.Height() - 1))
    return false;
  const auto rowBytes = static_cast<std::size_t>(reference.Width()) * Image::kBytesPerPixel;
  for (int i = 0; i < reference.Height(); ++i) {
    const std::uint8_t* a = capture.Row(y + i) + static_cast<std::ptrdiff_t>(x) * 3;
    if (!std::equal(reference.Row(i), reference.Row(i) + rowBytes, a)) return false;
  }
  return true;
}

BinariseResult Binarise(const Image& source, Rgb ink, Rgb paper, int tolerance) {
  BinariseResult result{Image(source.Width(), source.Height(), paper), false};
  for (int y = 0; y < source.Height(); ++y) {
    for (int x = 0; x < source.Width(); ++x) {
      if (ColourMatches(source.At(x, y), ink, tolerance)) {
        result.image.Set(x, y, ink);
        result.anyInk = true;
      }
    }
  }
  return result;
}

PixelPoint FindFirstPixel(const Image& image, Rgb colour, Region region, ScanFrom from,
                          int tolerance) {
  const int left = std::max(region.left, 0);
  const int top = std::max(region.top, 0);
  const int right = std::min(region.right, image.Width());
  const int bottom = std::min(region.bottom, image.Height());
  if (left >= right || top >= bottom) return kNoPixel;
  const bool down = from == ScanFrom::kTop;
  for (int y = down ? top : bottom - 1; down ? y < bottom : y >= top; y += down ? 1 : -1)
    for (int x = left; x < right; ++x)
      if (ColourMatches(image.At(x, y), colour, tolerance)) return PixelPoint{x, y};
  return kNoPixel;
}

bool SaveBitmapFile(const Image& image, const std::string& path, std::string& error) {
  return WriteBmpFile(path, image, error);
}

}  // namespace brovik

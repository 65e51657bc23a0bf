#include "recognition/bitmap_toolkit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr std::array<std::uint8_t, 256> kBitCount = [] {
  std::array<std::uint8_t, 256> counts{};
  for (int i = 0; i < 256; ++i)
    for (int b = i; b; b >>= 1)
      counts[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(counts[static_cast<std::size_t>(i)] + (b & 1));
  return counts;
}();

// Differing pixels allowed in a lenient search: the percentage of the template's area, in
// single precision, truncated.
int Allowance(int percent, int width, int height) {
  const float share = static_cast<float>(percent) / 100.0f;
  const float pixels = share * static_cast<float>(width) * static_cast<float>(height);
  return static_cast<int>(pixels);
}

// An image as three planes of channel bytes, padded at the end so that a comparison may
// read a whole block of 16 bytes past the last pixel.
struct Planes {
  static constexpr std::size_t kPadding = 16;
  explicit Planes(const Image& image)
      : size(static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height())) {
    for (auto& plane : channel) plane.assign(size + kPadding, 0);
    std::size_t k = 0;
    for (int y = 0; y < image.Height(); ++y) {
      const std::uint8_t* p = image.Row(y);
      for (int x = 0; x < image.Width(); ++x, p += Image::kBytesPerPixel, ++k) {
        channel[0][k] = p[0];
        channel[1][k] = p[1];
        channel[2][k] = p[2];
      }
    }
  }
  std::size_t size;
  std::array<std::vector<std::uint8_t>, 3> channel;
};

// The number of the `n` pixels starting at `t` (template) and `a` (area) that differ by more
// than `tolerance` in some channel.
// Counting may stop as soon as the count exceeds `budget`.
int CountDiffering(const Planes& tp, std::size_t t, const Planes& ap, std::size_t a, int n,
                   int tolerance, int budget) {
  int differing = 0;
  int k = 0;
#if defined(__SSE2__)
  const __m128i tol = _mm_set1_epi8(static_cast<char>(std::clamp(tolerance, 0, 255)));
  const __m128i zero = _mm_setzero_si128();
  for (; k < n; k += 16) {
    __m128i beyond = zero;
    for (int c = 0; c < 3; ++c) {
      const __m128i x = _mm_loadu_si128(
          reinterpret_cast<const __m128i*>(tp.channel[static_cast<std::size_t>(c)].data() + t + k));
      const __m128i y = _mm_loadu_si128(
          reinterpret_cast<const __m128i*>(ap.channel[static_cast<std::size_t>(c)].data() + a + k));
      const __m128i distance = _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
      beyond = _mm_or_si128(beyond, _mm_subs_epu8(distance, tol));
    }
    // One bit per pixel that differs; only the first n - k pixels belong to the row.
    unsigned mask =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(beyond, zero))) & 0xFFFFu;
    if (n - k < 16) mask &= (1u << (n - k)) - 1u;
    differing += kBitCount[mask & 0xFF] + kBitCount[mask >> 8];
    if (differing > budget) break;
  }
#else
  for (; k < n; ++k) {
    for (int c = 0; c < 3; ++c) {
      const auto& tc = tp.channel[static_cast<std::size_t>(c)];
      const auto& ac = ap.channel[static_cast<std::size_t>(c)];
      if (std::abs(int{tc[t + k]} - int{ac[a + k]}) > tolerance) {
        ++differing;
        break;
      }
    }
  }
#endif
  return differing;
}

// The first candidate at which the template differs in no more than `allowance` pixels.
// Differing pixels are counted 16 at a time; a candidate is rejected as soon as the count
// exceeds the allowance, which gives the same result as counting pixel by pixel.
std::optional<PixelPoint> Search(const Image& haystack, const Image& templ, Region region,
                                 int allowance, int tolerance) {
  if (templ.Empty()) return std::nullopt;
  const Image area = CropBitmap(haystack, region);
  const int w = templ.Width();
  const int h = templ.Height();
  const int areaWidth = area.Width();
  const int areaHeight = area.Height();
  if (w > areaWidth || h > areaHeight) return std::nullopt;
  const Planes t(templ);
  const Planes a(area);
  const auto stride = static_cast<std::size_t>(areaWidth);
  const auto tw = static_cast<std::size_t>(w);
  for (int cy = 0; cy <= areaHeight - h; ++cy) {
    for (int cx = 0; cx <= areaWidth - w; ++cx) {
      int differing = 0;
      for (int i = 0; i < h && differing <= allowance; ++i)
        differing +=
            CountDiffering(t, static_cast<std::size_t>(i) * tw, a,
                           (static_cast<std::size_t>(cy) + static_cast<std::size_t>(i)) * stride +
                               static_cast<std::size_t>(cx),
                           w, tolerance, allowance - differing);
      if (differing <= allowance)
        return PixelPoint{region.left + cx + w / 2, region.top + cy + h / 2};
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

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

// The part of a rectangle that lies inside the image.
Rect ClipToImage(const Image& image, const Rect& r) {
  return r.Intersect(Rect{0, 0, image.Width(), image.Height()});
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

}  // namespace

// An image, or a rectangle of one, as three planes of channel bytes, padded at the end so
// that a comparison may read a whole block of 16 bytes past the last pixel.
struct ChannelPlanes {
  static constexpr std::size_t kPadding = 16;
  explicit ChannelPlanes(const Image& image)
      : ChannelPlanes(image, Rect{0, 0, image.Width(), image.Height()}) {}
  // The rectangle `region` of `image`; pixels outside the image are `kOutsideColour`.
  ChannelPlanes(const Image& image, const Rect& region)
      : width(std::max(region.Width(), 0)),
        height(std::max(region.Height(), 0)),
        size(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    const std::array<std::uint8_t, 3> outside = {kOutsideColour.r, kOutsideColour.g,
                                                 kOutsideColour.b};
    for (std::size_t c = 0; c < 3; ++c) channel[c].assign(size + kPadding, outside[c]);
    if (size == 0) return;
    const Rect clip = ClipToImage(image, region);
    if (clip.Empty()) return;
    for (int y = clip.top; y < clip.bottom; ++y) {
      const std::uint8_t* p = image.Row(y) + static_cast<std::ptrdiff_t>(clip.left) * 3;
      std::size_t k = static_cast<std::size_t>(y - region.top) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(clip.left - region.left);
      for (int x = clip.left; x < clip.right; ++x, p += Image::kBytesPerPixel, ++k) {
        channel[0][k] = p[0];
        channel[1][k] = p[1];
        channel[2][k] = p[2];
      }
    }
  }
  int width;
  int height;
  std::size_t size;
  std::array<std::vector<std::uint8_t>, 3> channel;
};

namespace {

using Planes = ChannelPlanes;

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

// A lower bound on the differing pixels of every candidate, from colour counts. The template's
// pixels are put into groups around its most frequent colours: a pixel within `kGroupSpread`
// of a group's colour can only match an area pixel within tolerance + `kGroupSpread` of that
// colour. A candidate whose window holds fewer such area pixels than the group has template
// pixels therefore differs in at least the shortfall, and the shortfalls of the groups add up
// because no template pixel belongs to two groups.
class ColourBound {
 public:
  static constexpr std::size_t kMaxGroups = 4;
  static constexpr int kGroupSpread = 8;

  // No groups (and no work) when even a window without any near pixel could not differ in
  // more than `allowance` pixels.
  ColourBound(const Image& templ, const Planes& area, int tolerance, int allowance)
      : area_(area), allowance_(allowance) {
    ChooseGroups(templ);
    int grouped = 0;
    for (std::size_t g = 0; g < groupCount_; ++g) grouped += groups_[g].pixels;
    if (grouped <= allowance) groupCount_ = 0;
    if (groupCount_ == 0) return;
    reach_ = std::max(tolerance, 0) + kGroupSpread;
    const auto width = static_cast<std::size_t>(area.width);
    nearStride_ = area.size + Planes::kPadding;
    near_.assign(groupCount_ * nearStride_, 0);
    columnStride_ = (width + 15) / 16 * 16;
    columns_.assign(groupCount_ * columnStride_, 0);
    sums_.assign(groupCount_ * (width + 1), 0);
  }

  bool Active() const { return groupCount_ > 0; }

  // Moves the row of windows to candidate row `cy` (0 first, then one row at a time) for a
  // template of height `h`. Only the groups in use so far follow; the others start at the
  // row where they are first needed.
  void EnterRow(int cy, int h) {
    row_ = cy;
    height_ = h;
    const auto width = static_cast<std::size_t>(area_.width);
    for (std::size_t g = 0; g < groupCount_; ++g) {
      summed_[g] = false;
      if (!started_[g]) continue;
      const std::uint8_t* near = near_.data() + g * nearStride_;
      AddDifference(columns_.data() + g * columnStride_,
                    near + static_cast<std::size_t>(cy + h - 1) * width,
                    near + static_cast<std::size_t>(cy - 1) * width, width);
    }
  }

  // The number of candidates of the current row, from column `cx` on, that the bound
  // rejects for a template of `w` x `h`: 0 when it does not reject the one at `cx`. A
  // window that moves one column gains at most `h` near pixels per group, so a bound that
  // exceeds the allowance by a margin rejects the next few candidates as well. The groups
  // are taken largest first and the first ones usually suffice.
  int RejectedRun(int cx, int w, int h) {
    const auto width = static_cast<std::size_t>(area_.width);
    int bound = 0;
    int shortGroups = 0;  // groups with a shortfall
    for (std::size_t g = 0; g < groupCount_; ++g) {
      int* sums = sums_.data() + g * (width + 1);
      if (!started_[g]) Start(g);
      if (!summed_[g]) {
        const int* column = columns_.data() + g * columnStride_;
        for (std::size_t x = 0; x < width; ++x) sums[x + 1] = sums[x] + column[x];
        summed_[g] = true;
      }
      const int shortfall = groups_[g].pixels - (sums[cx + w] - sums[cx]);
      if (shortfall <= 0) continue;
      bound += shortfall;
      ++shortGroups;
      if (bound > allowance_) return 1 + (bound - allowance_ - 1) / (shortGroups * h);
    }
    return 0;
  }

 private:
  struct Group {
    Rgb colour;
    int pixels = 0;
  };

  // Marks the area pixels near group `g`'s colour and counts them in the windows of the
  // current row.
  void Start(std::size_t g) {
    const auto width = static_cast<std::size_t>(area_.width);
    const std::uint8_t* near = near_.data() + g * nearStride_;
    MarkNear(groups_[g].colour, reach_, near_.data() + g * nearStride_);
    int* column = columns_.data() + g * columnStride_;
    for (int y = row_; y < row_ + height_; ++y) {
      const std::uint8_t* row = near + static_cast<std::size_t>(y) * width;
      for (std::size_t x = 0; x < width; ++x) column[x] += row[x];
    }
    started_[g] = true;
  }

  // column[x] += entering[x] - leaving[x] for x < width; may read up to 15 bytes past the
  // rows and update the columns up to the next multiple of 16 (the stride).
  static void AddDifference(int* column, const std::uint8_t* entering, const std::uint8_t* leaving,
                            std::size_t width) {
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x < width; x += 16) {
      const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + x));
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + x));
      const __m128i low = _mm_sub_epi16(_mm_unpacklo_epi8(e, zero), _mm_unpacklo_epi8(l, zero));
      const __m128i high = _mm_sub_epi16(_mm_unpackhi_epi8(e, zero), _mm_unpackhi_epi8(l, zero));
      // Sign extension of the 16-bit differences to 32 bits.
      const __m128i change[4] = {_mm_srai_epi32(_mm_unpacklo_epi16(low, low), 16),
                                 _mm_srai_epi32(_mm_unpackhi_epi16(low, low), 16),
                                 _mm_srai_epi32(_mm_unpacklo_epi16(high, high), 16),
                                 _mm_srai_epi32(_mm_unpackhi_epi16(high, high), 16)};
      for (std::size_t q = 0; q < 4; ++q) {
        auto* at = reinterpret_cast<__m128i*>(column + x + 4 * q);
        _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), change[q]));
      }
    }
#else
    for (; x < width; ++x) column[x] += entering[x] - leaving[x];
#endif
  }

  // Writes 1 for every area pixel within `reach` of `colour` in every channel, 0 for the
  // others; may write up to 15 bytes past the area's pixels.
  void MarkNear(Rgb colour, int reach, std::uint8_t* out) const {
    const std::array<std::uint8_t, 3> centre = {colour.r, colour.g, colour.b};
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(std::min(reach, 255)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    for (; k < area_.size; k += 16) {
      __m128i beyond = zero;
      for (std::size_t c = 0; c < 3; ++c) {
        const __m128i q =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(area_.channel[c].data() + k));
        const __m128i v = _mm_set1_epi8(static_cast<char>(centre[c]));
        const __m128i distance = _mm_or_si128(_mm_subs_epu8(q, v), _mm_subs_epu8(v, q));
        beyond = _mm_or_si128(beyond, _mm_subs_epu8(distance, limit));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                       _mm_and_si128(_mm_cmpeq_epi8(beyond, zero), one));
    }
#else
    for (; k < area_.size; ++k) {
      bool near = true;
      for (std::size_t c = 0; c < 3; ++c)
        near = near && std::abs(int{area_.channel[c][k]} - int{centre[c]}) <= reach;
      out[k] = near ? 1 : 0;
    }
#endif
  }

  // The most frequent colours first, each taking the template pixels near it that no earlier
  // group took; a colour near an earlier group's colour starts no group of its own.
  void ChooseGroups(const Image& templ) {
    std::vector<std::uint32_t> colours;
    colours.reserve(static_cast<std::size_t>(templ.Width()) *
                    static_cast<std::size_t>(templ.Height()));
    for (int y = 0; y < templ.Height(); ++y)
      for (int x = 0; x < templ.Width(); ++x) colours.push_back(PackRgb(templ.At(x, y)));
    std::sort(colours.begin(), colours.end());
    // Each distinct colour with its number of pixels, which all join the same group.
    struct Shade {
      int pixels;
      std::uint32_t colour;
      bool taken;
    };
    std::vector<Shade> shades;
    for (std::size_t i = 0; i < colours.size();) {
      std::size_t j = i;
      while (j < colours.size() && colours[j] == colours[i]) ++j;
      shades.push_back(Shade{static_cast<int>(j - i), colours[i], false});
      i = j;
    }
    std::vector<std::size_t> byFrequency(shades.size());
    for (std::size_t i = 0; i < shades.size(); ++i) byFrequency[i] = i;
    std::stable_sort(
        byFrequency.begin(), byFrequency.end(),
        [&shades](std::size_t a, std::size_t b) { return shades[a].pixels > shades[b].pixels; });
    for (const std::size_t candidate : byFrequency) {
      if (groupCount_ == kMaxGroups) break;
      const Rgb centre = UnpackRgb(shades[candidate].colour);
      bool nearEarlier = false;
      for (std::size_t g = 0; g < groupCount_; ++g)
        nearEarlier = nearEarlier || ColourMatches(centre, groups_[g].colour, kGroupSpread);
      if (nearEarlier) continue;
      Group group{centre, 0};
      for (Shade& shade : shades) {
        if (!shade.taken && ColourMatches(UnpackRgb(shade.colour), centre, kGroupSpread)) {
          shade.taken = true;
          group.pixels += shade.pixels;
        }
      }
      groups_[groupCount_++] = group;
    }
    std::sort(groups_.begin(), groups_.begin() + static_cast<std::ptrdiff_t>(groupCount_),
              [](const Group& a, const Group& b) { return a.pixels > b.pixels; });
  }

  const Planes& area_;
  int allowance_;
  std::array<Group, kMaxGroups> groups_{};
  std::size_t groupCount_ = 0;
  int reach_ = 0;   // the largest channel distance of a near pixel
  int row_ = 0;     // the current row of candidates
  int height_ = 0;  // the template's height
  std::size_t nearStride_ = 0;
  std::vector<std::uint8_t> near_;  // per group: 1 where an area pixel is near its colour
  std::size_t columnStride_ = 0;
  std::vector<int> columns_;  // per group and column: near pixels in the row of windows
  std::vector<int> sums_;     // per group: running sums of `columns_` along the row
  std::array<bool, kMaxGroups> started_{};  // the group's marks and columns are in use
  std::array<bool, kMaxGroups> summed_{};   // `sums_` is up to date for the current row
};

// How much a template stands out from its own main colour (its most frequent one), so that a
// match can be refused where the area shows nothing of the kind. A low-contrast template
// searched with a generous tolerance and allowance matches a plain area of a colour near its
// main one; such a match is no match.
class Contrast {
 public:
  // The template is looked at only when a window is to be judged, which most searches never
  // need.
  Contrast(const Image& templ, int tolerance) : templ_(templ), tolerance_(tolerance) {}

  // True when the candidate's window, `w` x `h` from `first` in the area's planes, shows at
  // least half as many pixels standing out from its main colour as the template does. Its main
  // colour is the per-channel median of the pixels where the template has its own.
  bool ShownAt(const Planes& area, std::size_t first, int w, int h) {
    if (!measured_) Measure();
    if (standing_ == 0) return true;
    const auto stride = static_cast<std::size_t>(area.width);
    const auto at = [&](std::size_t templateIndex) {
      const std::size_t row = templateIndex / static_cast<std::size_t>(w);
      const std::size_t column = templateIndex % static_cast<std::size_t>(w);
      return first + row * stride + column;
    };
    std::array<std::uint8_t, 3> median{};
    std::vector<std::uint8_t> values(mainPixels_.size());
    for (std::size_t c = 0; c < 3; ++c) {
      for (std::size_t k = 0; k < mainPixels_.size(); ++k)
        values[k] = area.channel[c][at(mainPixels_[k])];
      const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
      std::nth_element(values.begin(), middle, values.end());
      median[c] = *middle;
    }
    const Rgb main{median[0], median[1], median[2]};
    int standing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t k =
            first + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x);
        const Rgb pixel{area.channel[0][k], area.channel[1][k], area.channel[2][k]};
        if (!ColourMatches(pixel, main, tolerance_)) ++standing;
      }
    return 2 * standing >= standing_;
  }

 private:
  // Finds the template's main colour, where it has it, and how many pixels stand out from it.
  void Measure() {
    measured_ = true;
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < templ_.Height(); ++y)
      for (int x = 0; x < templ_.Width(); ++x) colours.push_back(PackRgb(templ_.At(x, y)));
    std::vector<std::uint32_t> sorted = colours;
    std::sort(sorted.begin(), sorted.end());
    std::uint32_t main = 0;
    std::size_t mainCount = 0;
    for (std::size_t i = 0; i < sorted.size();) {
      std::size_t j = i;
      while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
      if (j - i > mainCount) {
        main = sorted[i];
        mainCount = j - i;
      }
      i = j;
    }
    for (std::size_t k = 0; k < colours.size(); ++k) {
      if (colours[k] == main) mainPixels_.push_back(k);
      if (!ColourMatches(UnpackRgb(colours[k]), UnpackRgb(main), tolerance_)) ++standing_;
    }
  }

  const Image& templ_;
  int tolerance_;
  bool measured_ = false;
  int standing_ = 0;                     // template pixels beyond the tolerance of its main colour
  std::vector<std::size_t> mainPixels_;  // the template pixels of its main colour
};

// The first candidate at which the template differs in no more than `allowance` pixels and
// whose window is not plainer than the template (see Contrast). Candidates the colour bound
// proves to differ in more are skipped; the others are compared 16 pixels at a time and
// rejected as soon as the count exceeds the allowance, which gives the same result as
// counting pixel by pixel.
std::optional<Point> Search(const Planes& a, const Rect& region, const Image& templ, int allowance,
                            int tolerance) {
  const int w = templ.Width();
  const int h = templ.Height();
  const int areaWidth = a.width;
  const int areaHeight = a.height;
  if (templ.Empty() || w > areaWidth || h > areaHeight) return std::nullopt;
  const Planes t(templ);
  Contrast contrast(templ, tolerance);
  ColourBound bound(templ, a, tolerance, allowance);
  const bool useBound = bound.Active();
  const auto stride = static_cast<std::size_t>(areaWidth);
  const auto tw = static_cast<std::size_t>(w);
  for (int cy = 0; cy <= areaHeight - h; ++cy) {
    if (useBound) bound.EnterRow(cy, h);
    for (int cx = 0; cx <= areaWidth - w; ++cx) {
      if (useBound) {
        if (const int rejected = bound.RejectedRun(cx, w, h); rejected > 0) {
          cx += rejected - 1;
          continue;
        }
      }
      int differing = 0;
      for (int i = 0; i < h && differing <= allowance; ++i)
        differing +=
            CountDiffering(t, static_cast<std::size_t>(i) * tw, a,
                           (static_cast<std::size_t>(cy) + static_cast<std::size_t>(i)) * stride +
                               static_cast<std::size_t>(cx),
                           w, tolerance, allowance - differing);
      const std::size_t window =
          static_cast<std::size_t>(cy) * stride + static_cast<std::size_t>(cx);
      if (differing <= allowance && contrast.ShownAt(a, window, w, h))
        return Point{region.left + cx + w / 2, region.top + cy + h / 2};
    }
  }
  return std::nullopt;
}

// As above on the rectangle `region` of `haystack`, prepared only when the template fits.
std::optional<Point> Search(const Image& haystack, const Image& templ, const Rect& region,
                            int allowance, int tolerance) {
  if (templ.Empty() || templ.Width() > region.Width() || templ.Height() > region.Height())
    return std::nullopt;
  return Search(Planes(haystack, region), region, templ, allowance, tolerance);
}

}  // namespace

Image CropBitmap(const Image& source, const Rect& rect) {
  if (rect.Empty()) return Image();
  Image out(rect.Width(), rect.Height(), kOutsideColour);
  out.Blit(source, -rect.left, -rect.top);
  return out;
}

int CountColour(const Image& image, Rgb colour, const Rect& rect, int tolerance) {
  const Rect c = ClipToImage(image, rect);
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

std::optional<Point> FindImage(const Image& haystack, const Image& templ, const Rect& rect,
                               int tolerance) {
  return Search(haystack, templ, rect, 0, tolerance);
}

std::optional<Point> FindImageLenient(const Image& haystack, const Image& templ, const Rect& rect,
                                      int percent, int tolerance) {
  return Search(haystack, templ, rect, Allowance(percent, templ.Width(), templ.Height()),
                tolerance);
}

SearchArea::SearchArea(const Image& haystack, const Rect& rect)
    : rect_(rect), planes_(std::make_unique<const ChannelPlanes>(haystack, rect)) {}

SearchArea::~SearchArea() = default;

std::optional<Point> SearchArea::Find(const Image& templ, int tolerance) const {
  return Search(*planes_, rect_, templ, 0, tolerance);
}

std::optional<Point> SearchArea::FindLenient(const Image& templ, int percent, int tolerance) const {
  return Search(*planes_, rect_, templ, Allowance(percent, templ.Width(), templ.Height()),
                tolerance);
}

bool ImageAtPosition(const Image& reference, const Image& capture, Point at, ColourDepth depth) {
  if (reference.Empty()) return false;
  if (!capture.Contains(at.x, at.y) ||
      !capture.Contains(at.x + reference.Width() - 1, at.y + reference.Height() - 1))
    return false;
  const auto rowBytes = static_cast<std::size_t>(reference.Width()) * Image::kBytesPerPixel;
  for (int i = 0; i < reference.Height(); ++i) {
    const std::uint8_t* a = capture.Row(at.y + i) + static_cast<std::ptrdiff_t>(at.x) * 3;
    const std::uint8_t* r = reference.Row(i);
    if (depth == ColourDepth::kTrueColour) {
      if (!std::equal(r, r + rowBytes, a)) return false;
      continue;
    }
    // The bits of red, green and blue a 16-bit display keeps.
    constexpr std::array<std::uint8_t, 3> kKept = {0xF8, 0xFC, 0xF8};
    for (std::size_t k = 0; k < rowBytes; ++k)
      if ((r[k] ^ a[k]) & kKept[k % 3]) return false;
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

std::optional<Point> FindFirstPixel(const Image& image, Rgb colour, const Rect& rect, ScanFrom from,
                                    int tolerance) {
  const Rect c = ClipToImage(image, rect);
  if (c.Empty()) return std::nullopt;
  const bool down = from == ScanFrom::kTop;
  for (int y = down ? c.top : c.bottom - 1; down ? y < c.bottom : y >= c.top; y += down ? 1 : -1)
    for (int x = c.left; x < c.right; ++x)
      if (ColourMatches(image.At(x, y), colour, tolerance)) return Point{x, y};
  return std::nullopt;
}

}  // namespace brovik

#pragma once
// Test helpers that look at a rendered table the way the assistant does: colour counts with a
// per-channel tolerance, the strip-height scan and glyph segmentation, over inclusive
// rectangles in window coordinates. Written from the reader's description, not from the
// renderer.

#include <optional>
#include <vector>

#include "platform/image.h"
#include "table/layout.h"

namespace brovik::table::probe {

inline bool Matches(Rgb p, Rgb c, int tol) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  return d(p.r, c.r) <= tol && d(p.g, c.g) <= tol && d(p.b, c.b) <= tol;
}

inline int CountColour(const Image& img, Rect r, Rgb c, int tol) {
  int n = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      if (img.Contains(x, y) && Matches(img.At(x, y), c, tol)) ++n;
  return n;
}

// Rows from the top of `r` to the face of the next card, or 0.
inline int StripHeight(const Image& img, Rect r) {
  auto light = [&](int x, int y) {
    if (!img.Contains(x, y)) return false;
    const Rgb p = img.At(x, y);
    return p.r >= 240 && p.g >= 240 && p.b >= 240;
  };
  bool phaseTwo = false;
  for (int y = r.top; y <= r.bottom; ++y) {
    int lit = 0;
    for (int x = r.left; x <= r.right; ++x) lit += light(x, y);
    const int dark = r.Width() - lit;
    if (!phaseTwo) {
      if (dark >= 5) phaseTwo = true;
    } else if (lit >= 10) {
      return y - r.top;
    }
  }
  return 0;
}

// Columns of `r` that hold ink, split into glyphs at blank columns, as the recognizer cuts them:
// a glyph touching the left edge is skipped, one touching the right edge is not read.
struct GlyphSpan {
  int first = 0;  // first inked column (window x)
  int last = 0;
};
inline std::vector<GlyphSpan> Glyphs(const Image& img, Rect r, Rgb ink, int tol) {
  auto inked = [&](int x) {
    for (int y = r.top; y <= r.bottom; ++y)
      if (img.Contains(x, y) && Matches(img.At(x, y), ink, tol)) return true;
    return false;
  };
  std::vector<GlyphSpan> spans;
  int x = r.left;
  while (x <= r.right && inked(x)) ++x;  // cut by the left edge
  while (x <= r.right) {
    while (x <= r.right && !inked(x)) ++x;
    if (x > r.right) break;
    const int first = x;
    while (x <= r.right && inked(x)) ++x;
    if (x > r.right) break;  // touches the right edge
    spans.push_back(GlyphSpan{first, x - 1});
  }
  return spans;
}

inline bool InkOnRow(const Image& img, Rect r, int y, Rgb ink, int tol) {
  for (int x = r.left; x <= r.right; ++x)
    if (img.Contains(x, y) && Matches(img.At(x, y), ink, tol)) return true;
  return false;
}

// The strict image search: the first place, top to bottom and left to right, where every pixel
// of `templ` matches within `tol`.
inline std::optional<Point> FindImage(const Image& img, const Image& templ, Rect r, int tol) {
  for (int y = r.top; y + templ.Height() - 1 <= r.bottom; ++y) {
    for (int x = r.left; x + templ.Width() - 1 <= r.right; ++x) {
      bool ok = true;
      for (int j = 0; j < templ.Height() && ok; ++j)
        for (int i = 0; i < templ.Width() && ok; ++i)
          ok = img.Contains(x + i, y + j) && Matches(img.At(x + i, y + j), templ.At(i, j), tol);
      if (ok) return Point{x + templ.Width() / 2, y + templ.Height() / 2};
    }
  }
  return std::nullopt;
}

// The lenient search: a candidate is rejected once more than `percent` of the template's
// pixels differ by more than `tol` in a channel.
inline std::optional<Point> FindImageLenient(const Image& img, const Image& templ, Rect r, int tol,
                                             int percent) {
  const int allowance = static_cast<int>(static_cast<float>(percent) / 100.0f *
                                         static_cast<float>(templ.Width() * templ.Height()));
  for (int y = r.top; y + templ.Height() - 1 <= r.bottom; ++y) {
    for (int x = r.left; x + templ.Width() - 1 <= r.right; ++x) {
      int differing = 0;
      for (int j = 0; j < templ.Height() && differing <= allowance; ++j)
        for (int i = 0; i < templ.Width() && differing <= allowance; ++i)
          differing +=
              !(img.Contains(x + i, y + j) && Matches(img.At(x + i, y + j), templ.At(i, j), tol));
      if (differing <= allowance) return Point{x + templ.Width() / 2, y + templ.Height() / 2};
    }
  }
  return std::nullopt;
}

}  // namespace brovik::table::probe

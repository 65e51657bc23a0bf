#pragma once
// Points and rectangles in pixels: one point type and one rectangle convention for the
// platform and the recognisers alike.

#include <algorithm>

namespace brovik {

struct Point {
  int x = 0;
  int y = 0;

  friend constexpr Point operator+(Point a, Point b) { return Point{a.x + b.x, a.y + b.y}; }
  friend constexpr Point operator-(Point a, Point b) { return Point{a.x - b.x, a.y - b.y}; }
  friend constexpr bool operator==(Point, Point) = default;
};

// A rectangle (left, top, right, bottom) with right and bottom EXCLUSIVE, as window-system
// rectangles are: it covers Width() x Height() pixels. A rectangle with right <= left or
// bottom <= top is empty.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool Empty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(Point p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  constexpr Rect Offset(int dx, int dy) const {
    return Rect{left + dx, top + dy, right + dx, bottom + dy};
  }
  constexpr Rect Offset(Point by) const { return Offset(by.x, by.y); }
  // The common part of two rectangles; empty (all zero) when they do not overlap.
  constexpr Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    return r.Empty() ? Rect{} : r;
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle whose last column is `right` and last row is `bottom`: the form in which the
// game's tables of positions give their rectangles (every edge inside). The recognisers write
// those tables through this conversion, so their numbers read as the tables give them.
constexpr Rect InclusiveRect(int left, int top, int right, int bottom) {
  return Rect{left, top, right + 1, bottom + 1};
}

}  // namespace brovik

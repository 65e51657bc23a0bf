/*
 * Turns a column's count of face-down cards and total cards into each card's reference y:
 * face-down cards step 6, 5, 6 and so on, and face-up cards share the room left.
 */
#include "table/layout.h"

#include <algorithm>

namespace brovik::table::layout {

std::vector<int> ColumnCardYs(int faceDown, int total) {
  std::vector<int> ys;
  if (total <= 0) return ys;
  faceDown = std::clamp(faceDown, 0, total);
  ys.reserve(static_cast<std::size_t>(total));
  int y = kBoardOrigin.y;
  for (int i = 0; i < faceDown && i < total; ++i) {
    ys.push_back(y);
    y += i % 2 == 0 ? kFirstFaceDownStep : kShortFaceDownStep;
  }
  const int faceUp = total - faceDown;
  if (faceUp == 0) return ys;
  int step = kFaceUpStep;
  if (faceUp > 1) {
    const int room = kLastCardMaxY - y;
    // Example: no face-down cards and 15 face-up gives room 311 - 30 = 281 and step 281 / 14 = 20.
    const int fit = room / (faceUp - 1);
    step = std::clamp(fit, kLastResortStep, kFaceUpStep);
  }
  for (int i = 0; i < faceUp; ++i) ys.push_back(y + i * step);
  return ys;
}

}  // namespace brovik::table::layout

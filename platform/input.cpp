#include "platform/input.h"

#include <algorithm>
#include <cstdint>

namespace brovik {

int AbsoluteFromPixel(int pixel, int extent) {
  if (extent < 2) return 0;
  return static_cast<int>(static_cast<double>(kAbsoluteMax) / (extent - 1) * pixel);
}

int PixelFromAbsolute(int absolute, int extent) {
  if (extent < 2) return 0;
  const std::int64_t a = std::clamp(absolute, 0, kAbsoluteMax);
  // The smallest p with 65535 * p / (extent - 1) >= a, in exact integer arithmetic.
  const std::int64_t p = (a * (extent - 1) + kAbsoluteMax - 1) / kAbsoluteMax;
  return static_cast<int>(std::clamp<std::int64_t>(p, 0, extent - 1));
}

}  // namespace brovik

#include "platform/random.h"

#include <random>

namespace brovik {

SystemRandomSource::SystemRandomSource() {
  std::random_device device;
  processSeed_ = (std::uint64_t{device()} << 32) ^ device();
}

std::uint64_t SystemRandomSource::Seed(std::string_view purpose) {
  return DeriveSeed(processSeed_, purpose);
}

}  // namespace brovik

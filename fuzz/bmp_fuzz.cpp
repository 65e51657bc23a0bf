// Fuzz target: BMP files (platform/image.h DecodeBmp), the format of reference pictures and
// screenshots handed to the tools. The input is the file's bytes.
//
// Properties: any bytes decode or are refused with a reason; a decoded image has a size within
// the decoder's limits and survives encoding and decoding again unchanged.

#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/image.h"

namespace {

using brovik::fuzz::Check;

// The decoder refuses sides beyond this (platform/image.cpp).
constexpr int kLargestSide = 1 << 15;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<brovik::Image> image = brovik::DecodeBmp({data, size}, error);
  if (!image) {
    Check(!error.empty(), "a refused file gives its reason");
    return 0;
  }
  Check(error.empty(), "a decoded file leaves no error behind");
  Check(image->Width() > 0 && image->Height() > 0 && image->Width() <= kLargestSide &&
            image->Height() <= kLargestSide,
        "a decoded image has a size within the limits");
  const std::optional<brovik::Image> again = brovik::DecodeBmp(brovik::EncodeBmp(*image), error);
  Check(again.has_value() && *again == *image, "a decoded image survives encoding");
  return 0;
}

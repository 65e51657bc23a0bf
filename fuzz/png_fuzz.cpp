// Fuzz target: PNG screenshots (tools/recognition/screenshot.h DecodePng), as brovik-read and
// the recognition tools read them. The input is the file's bytes.
//
// Properties: any bytes decode or are refused with a reason; a decoded image has a size within
// the screenshot limit and survives conversion to BMP and back unchanged.

#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "tools/recognition/screenshot.h"

namespace {

using brovik::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<brovik::Image> image = brovik::DecodePng({data, size}, error);
  if (!image) {
    Check(!error.empty(), "a refused file gives its reason");
    return 0;
  }
  Check(image->Width() > 0 && image->Height() > 0 && image->Width() <= brovik::kMaxScreenshotSide &&
            image->Height() <= brovik::kMaxScreenshotSide,
        "a decoded image has a size within the screenshot limit");
  const std::optional<brovik::Image> again = brovik::DecodeBmp(brovik::EncodeBmp(*image), error);
  Check(again.has_value() && *again == *image, "a decoded image survives conversion to BMP");
  return 0;
}

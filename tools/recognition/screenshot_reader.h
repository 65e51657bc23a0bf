#pragma once
// What the assistant recognises in a screenshot of a game window.

#include <cstdint>
#include <span>
#include <string>

#include "platform/image.h"
#include "recognition/reference_images.h"

namespace brovik {

// Treats `screenshot` as the capture of the whole game window: shows it as a window of a
// simulated desktop, lets the assistant find the anchor, classify the screen and read the
// board, and describes the outcome as one JSON object:
//   {"width":W,"height":H,"anchor":{"x":X,"y":Y}|null,"screen":"playing",
//    "status":"Monitoring game","board":"<notation>"|null}
std::string DescribeScreenshot(const Image& screenshot, const ReferenceImages& images,
                               std::span<const std::int32_t> glyphTable);

// A JSON object that reports an error.
std::string DescribeError(const std::string& message);

}  // namespace brovik

#pragma once
// What the assistant recognises in a screenshot of a game window.

#include <cstdint>
#include <span>
#include <string>

#include "platform/image.h"
#include "recognition/reference_images.h"

namespace brovik {

// The depth of the display a screenshot was taken on.
enum class ScreenshotDepth {
  kTrueColour,  // 24 or 32 bits per pixel
  kHighColour,  // 16 bits per pixel: 5-6-5 colours widened to 24 bits
};

// True when every colour of the image is a 5-6-5 colour widened to 24 bits, in one of the two
// ways displays and screenshot tools widen them (repeating the top bits, or filling with
// zeros), so that the image was almost surely taken on a 16-bit display.
bool LooksHighColour(const Image& image);

// Treats `screenshot` as the capture of the whole game window, taken on a display of `depth`:
// shows it as a window of a simulated desktop of that depth, lets the assistant find the
// anchor, classify the screen and read the board, and describes the outcome as one JSON
// object:
//   {"width":W,"height":H,"depth":24|16,"anchor":{"x":X,"y":Y}|null,"screen":"playing",
//    "status":"Monitoring game","board":"<notation>"|null}
// A reader that lacks reference images or glyph sets gives an error object (DescribeError).
// The screenshot has no expected board: cards whose rank a short strip hides are read from
// what little of the rank shows.
struct ScreenshotReading {
  std::string json;
  bool error = false;  // `json` is an error object
};
ScreenshotReading DescribeScreenshot(const Image& screenshot, ScreenshotDepth depth,
                                     const ReferenceImages& images,
                                     std::span<const std::int32_t> glyphTable);

// A JSON object that reports an error: {"error":"<message>"}; text that is not valid UTF-8 is
// replaced, never copied into the output.
std::string DescribeError(const std::string& message);

}  // namespace brovik

// brovik-read: prints what the assistant recognises in a screenshot of a game window.
//
//   brovik-read SCREENSHOT.bmp|SCREENSHOT.png
//
// The image is taken as the capture of the whole game window. The output is one JSON object
// with the anchor (the help button's centre, in image pixels), the screen recognised, the
// status text and, on the card table, the board in the one-line notation of
// docs/board-notation.md. Unreadable input gives {"error": ...} and exit status 1.

#include <cstdio>
#include <string>

#include "recognition/reference_images.h"
#include "resources/embedded_resources.h"
#include "tools/recognition/screenshot.h"
#include "tools/recognition/screenshot_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brovik-read SCREENSHOT.bmp|SCREENSHOT.png\n");
    return 2;
  }
  std::string error;
  const auto image = brovik::ReadScreenshot(argv[1], error);
  if (!image) {
    std::printf("%s\n", brovik::DescribeError(error).c_str());
    return 1;
  }
  const brovik::ReferenceImages images = brovik::ReferenceImages::BuiltIn();
  for (const std::string& problem : images.Errors())
    std::fprintf(stderr, "brovik-read: %s\n", problem.c_str());
  std::printf("%s\n",
              brovik::DescribeScreenshot(*image, images, brovik::EmbeddedGlyphTable()).c_str());
  return 0;
}

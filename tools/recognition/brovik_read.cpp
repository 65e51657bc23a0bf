// brovik-read: prints what the assistant recognises in a screenshot of a game window.
//
//   brovik-read [--depth auto|16|24] SCREENSHOT.bmp|SCREENSHOT.png
//
// The image is taken as the capture of the whole game window. The output is one JSON object
// with the anchor (the help button's centre, in image pixels), the screen recognised, the
// status text and, on the card table, the board in the one-line notation of
// docs/board-notation.md (tools/recognition/README.md). An image that cannot be read gives
// {"error": ...} and exit status 1; a bad argument is named on stderr with exit status 2.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "recognition/reference_images.h"
#include "resources/embedded_resources.h"
#include "tools/recognition/screenshot.h"
#include "tools/recognition/screenshot_reader.h"

namespace {

// Exit statuses.
constexpr int kExitUnreadable = 1;
constexpr int kExitBadArguments = 2;

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "Prints, as one JSON object, what the assistant recognises in a screenshot of the game "
      "window: the anchor, the screen, the status text and, on the card table, the board. A "
      "screenshot has no expected board, so a card whose rank is hidden under the next card "
      "is read from what little of it shows.",
      "brovik-read");
  std::string path;
  app.add_option("SCREENSHOT", path, "The game window as a BMP or PNG image")->required();
  std::string depth = "auto";
  app.add_option("--depth", depth,
                 "Bits per pixel of the display the screenshot was taken on: 16 (5-6-5 "
                 "colours), 24, or auto to tell by its colours")
      ->check(CLI::IsMember({"auto", "16", "24"}))
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "brovik-read: %s\nRun with --help for usage.\n", e.what());
    return kExitBadArguments;
  }

  std::string error;
  const auto image = brovik::ReadScreenshot(path, error);
  if (!image) {
    std::printf("%s\n", brovik::DescribeError(error).c_str());
    return kExitUnreadable;
  }
  const bool highColour = depth == "16" || (depth == "auto" && brovik::LooksHighColour(*image));
  const brovik::ReferenceImages images = brovik::ReferenceImages::BuiltIn();
  const brovik::ScreenshotReading reading = brovik::DescribeScreenshot(
      *image,
      highColour ? brovik::ScreenshotDepth::kHighColour : brovik::ScreenshotDepth::kTrueColour,
      images, brovik::EmbeddedGlyphTable());
  std::printf("%s\n", reading.json.c_str());
  return reading.error ? kExitUnreadable : 0;
}

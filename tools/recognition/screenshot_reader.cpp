#include "tools/recognition/screenshot_reader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <nlohmann/json.hpp>

#include "model/notation.h"
#include "platform/sim/sim_desktop.h"
#include "recognition/screen_reader.h"
#include "tools/recognition/picture_window.h"

namespace brovik {

namespace {

using Json = nlohmann::ordered_json;

// A window is a candidate for the game only above this size, so smaller screenshots are
// padded up to it (on the right and at the bottom).
constexpr int kMinWindowWidth = 451;
constexpr int kMinWindowHeight = 401;
// Turns enough for the anchor search to run its full search once.
constexpr int kMaxTurns = 6;
// The depths the simulated desktop shows a screenshot at.
constexpr int kTrueColourBits = 32;
constexpr int kHighColourBits = 16;
// The depth the output names.
constexpr int kTrueColourReported = 24;

// A screenshot is only read, never played: automatic play stays off, so no screen test asks
// for a click.
class ReadOnlyClicker final : public GameClicker {
 public:
  void ClickInRect(WindowId, const Rect&) override {}
  void ClickGamePoint(WindowId, Point) override {}
};

// Every string of the output is valid UTF-8: anything else is replaced.
std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The bits a 5-6-5 pixel keeps of red, green and blue.
constexpr std::array<int, 3> kHighColourBitsKept = {5, 6, 5};

// True when `value` is a channel of `bits` bits widened to 8 bits by repeating its top bits
// (`repeat`) or by filling with zeros.
bool Widened(std::uint8_t value, int bits, bool repeat) {
  const int top = value >> (8 - bits);
  const int low = repeat ? top >> (2 * bits - 8) : 0;
  return value == ((top << (8 - bits)) | low);
}

}  // namespace

bool LooksHighColour(const Image& image) {
  if (image.Empty()) return false;
  for (const bool repeat : {true, false}) {
    bool all = true;
    for (int y = 0; y < image.Height() && all; ++y)
      for (int x = 0; x < image.Width() && all; ++x) {
        const Rgb c = image.At(x, y);
        all = Widened(c.r, kHighColourBitsKept[0], repeat) &&
              Widened(c.g, kHighColourBitsKept[1], repeat) &&
              Widened(c.b, kHighColourBitsKept[2], repeat);
      }
    if (all) return true;
  }
  return false;
}

std::string DescribeError(const std::string& message) {
  return Dump(Json{{"error", message}});
}

ScreenshotReading DescribeScreenshot(const Image& screenshot, ScreenshotDepth depth,
                                     const ReferenceImages& images,
                                     std::span<const std::int32_t> glyphTable) {
  if (screenshot.Empty()) return {DescribeError("empty image"), true};
  const bool highColour = depth == ScreenshotDepth::kHighColour;
  const int width = std::max(screenshot.Width(), kMinWindowWidth);
  const int height = std::max(screenshot.Height(), kMinWindowHeight);
  sim::SimOptions options;
  options.width = width;
  options.height = height;
  options.bitsPerPixel = highColour ? kHighColourBits : kTrueColourBits;
  sim::SimDesktop desk(options);
  sim::WindowSpec spec;
  spec.className = "Screenshot";
  spec.title = "Screenshot";
  spec.rect = Rect{0, 0, width, height};
  spec.colour = Rgb{0, 0, 0};
  const WindowId window = desk.CreateWindow(spec, std::make_shared<PictureWindow>(screenshot));
  desk.SetForegroundWindow(window);

  ReadOnlyClicker clicker;
  ScreenReader reader(desk.GetPlatform(), images, glyphTable, clicker);
  if (!reader.MissingData().empty()) return {DescribeError(reader.MissingData()), true};
  Board board;
  for (int turn = 0; turn < kMaxTurns; ++turn) {
    reader.FindGameWindow(board);
    reader.CheckGameArea(board);
    if (reader.AreaFound()) break;
  }

  Json json;
  json["width"] = screenshot.Width();
  json["height"] = screenshot.Height();
  json["depth"] = highColour ? kHighColourBits : kTrueColourReported;
  json["anchor"] =
      reader.AreaFound() ? Json{{"x", reader.Anchor().x}, {"y", reader.Anchor().y}} : Json(nullptr);
  json["screen"] = ScreenKindName(reader.LastScreen());
  json["status"] = board.statusText;
  json["board"] = board.areaLocated ? Json(FormatBoard(LayoutOf(board))) : Json(nullptr);
  return {Dump(json), false};
}

}  // namespace brovik

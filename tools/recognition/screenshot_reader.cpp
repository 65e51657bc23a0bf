#include "tools/recognition/screenshot_reader.h"

#include <algorithm>
#include <memory>

#include "model/notation.h"
#include "platform/sim/sim_desktop.h"
#include "recognition/screen_reader.h"

namespace brovik {

namespace {

// A window is a candidate for the game only above this size, so smaller screenshots are
// padded up to it (on the right and at the bottom).
constexpr int kMinWindowWidth = 451;
constexpr int kMinWindowHeight = 401;
// Turns enough for the anchor search to run its full search once.
constexpr int kMaxTurns = 6;

// A screenshot is only read, never played: automatic play stays off, so no screen test asks
// for a click.
class ReadOnlyClicker final : public GameClicker {
 public:
  void ClickInRect(WindowId, const Rect&) override {}
  void ClickGamePoint(WindowId, Point) override {}
};

class ScreenshotClient : public sim::WindowClient {
 public:
  explicit ScreenshotClient(const Image& image) : image_(image) {}
  void Paint(Image& canvas) override { canvas.Blit(image_, 0, 0); }

 private:
  const Image& image_;
};

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char* kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string DescribeError(const std::string& message) {
  return "{\"error\":" + JsonString(message) + "}";
}

std::string DescribeScreenshot(const Image& screenshot, const ReferenceImages& images,
                               std::span<const std::int32_t> glyphTable) {
  if (screenshot.Empty()) return DescribeError("empty image");
  const int width = std::max(screenshot.Width(), kMinWindowWidth);
  const int height = std::max(screenshot.Height(), kMinWindowHeight);
  sim::SimOptions options;
  options.width = width;
  options.height = height;
  options.bitsPerPixel = 32;
  sim::SimDesktop desk(options);
  sim::WindowSpec spec;
  spec.className = "Screenshot";
  spec.title = "Screenshot";
  spec.rect = Rect{0, 0, width, height};
  spec.colour = Rgb{0, 0, 0};
  const WindowId window = desk.CreateWindow(spec, std::make_shared<ScreenshotClient>(screenshot));
  desk.SetForegroundWindow(window);

  ReadOnlyClicker clicker;
  ScreenReader reader(desk.GetPlatform(), images, glyphTable, clicker);
  if (!reader.MissingData().empty()) return DescribeError(reader.MissingData());
  Board board;
  for (int turn = 0; turn < kMaxTurns; ++turn) {
    reader.FindGameWindow(board);
    reader.CheckGameArea(board);
    if (reader.AreaFound()) break;
  }

  std::string json = "{\"width\":" + std::to_string(screenshot.Width()) +
                     ",\"height\":" + std::to_string(screenshot.Height()) + ",\"anchor\":";
  const Point anchor = reader.Anchor();
  if (reader.AreaFound())
    json += "{\"x\":" + std::to_string(anchor.x) + ",\"y\":" + std::to_string(anchor.y) + "}";
  else
    json += "null";
  json += ",\"screen\":" + JsonString(ScreenKindName(reader.LastScreen()));
  json += ",\"status\":" + JsonString(board.statusText);
  json += ",\"board\":";
  json += board.areaLocated ? JsonString(FormatBoard(LayoutOf(board))) : "null";
  return json + "}";
}

}  // namespace brovik

// Fuzz target: reading the game from the pixels of its window (tools/recognition/
// screenshot_reader.h, which runs the assistant's window search, screen classifier and board
// reader on a picture). The screen is the most hostile input the assistant reads: anything may
// cover or repaint the game. The input edits a picture of the practice table:
//
//   byte 0       the picture: 0 the card table, 1 the card table under a pop-up, 2 the score
//   byte 1       bit 0: read it as taken on a 16-bit display
//   bytes 2, 3   columns and rows cut off the right and the bottom, in steps of kCutStep
//   then records of kRecordBytes: an operation byte, x and y (16 bits each), width and height
//   (8 bits each, plus one), and three bytes: the colour to fill the rectangle with (even
//   operation), or where to copy it to (odd operation: x in 16 bits, y in 8 bits times kCutStep)
//
// Properties: every picture is read without error; the description is valid JSON; an anchor
// lies inside the picture; a board read from it is valid board notation.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "model/board.h"
#include "model/notation.h"
#include "recognition/reference_images.h"
#include "resources/embedded_resources.h"
#include "table/layout.h"
#include "table/table.h"
#include "table/table_game.h"
#include "table/table_renderer.h"
#include "tools/recognition/screenshot_reader.h"

namespace {

using brovik::fuzz::Check;
namespace table = brovik::table;

constexpr int kCutStep = 8;
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kRecordBytes = 10;

enum class Picture { kCardTable, kPopup, kScore, kCount };

brovik::Image Render(Picture picture) {
  table::TableOptions options;
  options.splash = false;
  table::TableState state = table::Table(options).State();
  // The top cards open, so that the board reader reads ranks and suits too.
  table::TableGame game = table::TableGame::Deal(options.seed, options.preset, options.suits);
  for (int column = 0; column < table::kColumnCount; ++column) game.OpenTop(column);
  state.game = game.State();
  if (picture == Picture::kPopup) state.popup = table::Popup::kA;
  if (picture == Picture::kScore) state.screen = table::Screen::kScore;
  // The game area alone: the reader never looks beyond it, and a smaller picture reads faster.
  const table::Rect area = table::layout::kGameArea;
  return table::RenderTable(state).Crop(area.left, area.top, area.right + 1, area.bottom + 1);
}

const brovik::Image& PictureOf(Picture picture) {
  static const brovik::Image cardTable = Render(Picture::kCardTable);
  static const brovik::Image popup = Render(Picture::kPopup);
  static const brovik::Image score = Render(Picture::kScore);
  switch (picture) {
    case Picture::kPopup:
      return popup;
    case Picture::kScore:
      return score;
    default:
      return cardTable;
  }
}

const brovik::ReferenceImages& References() {
  static const brovik::ReferenceImages images = brovik::ReferenceImages::BuiltIn();
  return images;
}

int Word(const std::uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8);
}

// Applies one record to the picture.
void Edit(brovik::Image& image, const std::uint8_t* record) {
  const int x = Word(record + 1) % image.Width();
  const int y = Word(record + 3) % image.Height();
  const int width = record[5] + 1;
  const int height = record[6] + 1;
  const std::uint8_t* extra = record + 7;
  if (record[0] % 2 == 0) {
    image.FillRect(x, y, x + width, y + height, brovik::Rgb{extra[0], extra[1], extra[2]});
    return;
  }
  const brovik::Image part = image.Crop(x, y, x + width, y + height);
  image.Blit(part, Word(extra) % image.Width(), (extra[2] * kCutStep) % image.Height());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const auto picture = static_cast<Picture>(data[0] % static_cast<std::uint8_t>(Picture::kCount));
  const auto depth = (data[1] & 1) != 0 ? brovik::ScreenshotDepth::kHighColour
                                        : brovik::ScreenshotDepth::kTrueColour;
  const brovik::Image& whole = PictureOf(picture);
  const int width = std::max(1, whole.Width() - data[2] * kCutStep);
  const int height = std::max(1, whole.Height() - data[3] * kCutStep);
  brovik::Image image = whole.Crop(0, 0, width, height);
  for (std::size_t at = kHeaderBytes; at + kRecordBytes <= size; at += kRecordBytes) {
    Edit(image, data + at);
  }

  const brovik::ScreenshotReading reading =
      brovik::DescribeScreenshot(image, depth, References(), brovik::EmbeddedGlyphTable());
  Check(!reading.error, "a picture is read without error");
  const nlohmann::json json = nlohmann::json::parse(reading.json, nullptr, false);
  Check(!json.is_discarded() && json.is_object(), "the description is a JSON object");
  if (json["anchor"].is_object()) {
    const int x = json["anchor"]["x"].get<int>();
    const int y = json["anchor"]["y"].get<int>();
    Check(image.Contains(x, y), "the anchor lies inside the picture");
  }
  if (json["board"].is_string()) {
    const std::string board = json["board"].get<std::string>();
    brovik::BoardLayout layout;
    std::string error;
    Check(brovik::ParseBoard(board, layout, error), "a board read from pixels is valid notation");
  }
  return 0;
}

#pragma once
// Test helpers: reference images made up for tests (each a pattern of its own, at the size
// the game's image of that number has), a clicker that records, and a window client that
// shows a picture.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/image.h"
#include "platform/sim/sim_desktop.h"
#include "recognition/game_clicker.h"
#include "recognition/reference_images.h"

namespace brovik::testing {

struct ReferenceSize {
  int number, width, height;
};

inline constexpr ReferenceSize kReferenceSizes[] = {
    {132, 48, 25}, {133, 48, 25}, {134, 123, 8}, {135, 123, 8}, {136, 18, 11}, {137, 18, 11},
    {187, 19, 19}, {190, 19, 7},  {194, 15, 15}, {195, 52, 5},  {196, 52, 5},  {197, 19, 19},
    {198, 11, 11}, {199, 19, 19}, {200, 48, 38}, {201, 48, 38}, {202, 75, 41}, {203, 75, 41},
    {204, 96, 7},  {205, 96, 7},  {986, 85, 8},  {987, 85, 8},  {989, 82, 9},  {990, 83, 9},
    {991, 78, 9},  {992, 83, 8}};

// A pattern of pseudo-random colours that depends on `number` only.
inline Image SyntheticReference(int number, int width, int height) {
  if (number == kImageBonusColumnMarker) return Image(width, height, Rgb{255, 255, 255});
  Image img(width, height);
  std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(number) + 12345u;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      img.Set(x, y,
              Rgb{static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
                  static_cast<std::uint8_t>(state >> 8)});
    }
  return img;
}

inline ReferenceImages SyntheticReferences() {
  ReferenceImages refs;
  for (const ReferenceSize& r : kReferenceSizes)
    refs.Add(r.number, SyntheticReference(r.number, r.width, r.height));
  return refs;
}

inline Image Reference(int number) {
  for (const ReferenceSize& r : kReferenceSizes)
    if (r.number == number) return SyntheticReference(r.number, r.width, r.height);
  return Image();
}

// Draws reference `number` centred on (x, y), as a search for it reports its centre.
inline void DrawCentred(Image& canvas, int number, int x, int y) {
  const Image ref = Reference(number);
  canvas.Blit(ref, x - ref.Width() / 2, y - ref.Height() / 2);
}

// The clicks recognition asks for, recorded instead of made.
struct RecordingClicker : GameClicker {
  void ClickInRect(WindowId, const Rect& rect) override { rects.push_back(rect); }
  void ClickGamePoint(WindowId, Point p) override { points.push_back(p); }
  std::vector<Rect> rects;
  std::vector<Point> points;
};

// A window's content: a fixed picture; records the keys the window receives.
class PictureClient : public sim::WindowClient {
 public:
  explicit PictureClient(Image p) : picture(std::move(p)) {}
  void Paint(Image& canvas) override { canvas.Blit(picture, 0, 0); }
  void OnInput(const WindowEvent& e) override {
    if (e.kind == WindowEvent::Kind::kKeyDown || e.kind == WindowEvent::Kind::kKeyUp)
      keys.push_back(e);
  }
  void OnResize(int width, int height) override {
    if (onResize) onResize(width, height);
  }

  Image picture;
  std::vector<WindowEvent> keys;
  std::function<void(int, int)> onResize;
};

}  // namespace brovik::testing

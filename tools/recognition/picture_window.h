#pragma once
// The content of a simulated window that shows one picture, copied at its top-left corner:
// a screenshot, a frame of the practice table, a test's drawing.

#include "platform/image.h"
#include "platform/sim/sim_desktop.h"

namespace brovik {

class PictureWindow : public sim::WindowClient {
 public:
  explicit PictureWindow(Image shown = Image()) : picture(std::move(shown)) {}
  void Paint(Image& canvas) override { canvas.Blit(picture, 0, 0); }

  // What the window shows; tests change it between captures.
  Image picture;
};

}  // namespace brovik

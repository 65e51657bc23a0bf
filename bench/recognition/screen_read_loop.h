#pragma once
// The screen-read benchmark's loop, shared by the simulated and the X11 desktop: locate the
// game area once, then time one screen check (window, capture, classification, every card).

#include <benchmark/benchmark.h>

#include "model/board.h"
#include "platform/platform.h"
#include "recognition/reference_images.h"
#include "recognition/screen_reader.h"
#include "resources/embedded_resources.h"

namespace brovik {

// The busy table is only read: automatic play on the card table clicks nothing.
class NoClicks final : public GameClicker {
 public:
  void ClickInRect(WindowId, const Rect&) override {}
  void ClickGamePoint(WindowId, Point) override {}
};

// Searches that may take before the game area counts as not found.
inline constexpr int kAreaSearches = 6;

inline void TimeScreenChecks(benchmark::State& state, Platform& platform) {
  const ReferenceImages images = ReferenceImages::BuiltIn();
  NoClicks clicker;
  ScreenReader reader(platform, images, EmbeddedGlyphTable(), clicker);
  Board board;
  board.autoPlay = 1;  // no browser adjustments, as during automatic play
  for (int i = 0; i < kAreaSearches && !reader.AreaFound(); ++i) {
    reader.FindGameWindow(board);
    reader.CheckGameArea(board);
  }
  if (!reader.AreaFound()) {
    state.SkipWithError("the game area was not found");
    return;
  }
  for (auto _ : state) {
    reader.FindGameWindow(board);
    benchmark::DoNotOptimize(reader.CheckGameArea(board));
  }
  if (!board.areaLocated) state.SkipWithError("the card table was not read");
  state.counters["cards"] = board.cardsRead;
}

}  // namespace brovik

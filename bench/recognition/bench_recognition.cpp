// ScreenRead: one screen check of the assistant on a busy card table of the practice table,
// shown in a window of a 1920 x 1080 simulated desktop: the capture of the window, the
// confirmation of the anchor, the classification of the screen and the reading of every card.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/recognition/busy_table.h"
#include "platform/sim/sim_desktop.h"
#include "recognition/reference_images.h"
#include "recognition/screen_reader.h"
#include "resources/embedded_resources.h"
#include "table/table_renderer.h"
#include "tools/recognition/picture_window.h"

namespace brovik {
namespace {


// The busy table is only read: automatic play on the card table clicks nothing.
class NoClicks final : public GameClicker {
 public:
  void ClickInRect(WindowId, const Rect&) override {}
  void ClickGamePoint(WindowId, Point) override {}
};

void ScreenRead(benchmark::State& state) {
  sim::SimDesktop desk;
  const Image frame = table::RenderTable(BusyTable());
  sim::WindowSpec spec;
  spec.className = "MozillaWindowClass";
  spec.title = "Practice table - Mozilla Firefox";
  spec.rect = Rect{200, 20, 200 + frame.Width(), 20 + frame.Height()};
  const WindowId window = desk.CreateWindow(spec, std::make_shared<PictureWindow>(frame));
  desk.SetForegroundWindow(window);
  const ReferenceImages images = ReferenceImages::BuiltIn();
  NoClicks clicker;
  ScreenReader reader(desk.GetPlatform(), images, EmbeddedGlyphTable(), clicker);
  Board board;
  board.autoPlay = 1;  // no browser adjustments, as during automatic play
  for (int i = 0; i < 6 && !reader.AreaFound(); ++i) {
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
BENCHMARK(ScreenRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brovik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

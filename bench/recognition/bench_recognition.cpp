// ScreenRead: one screen check of the assistant on a busy card table of the practice table,
// shown in a window of a 1920 x 1080 simulated desktop: the capture of the window, the
// confirmation of the anchor, the classification of the screen and the reading of every card.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/recognition/busy_table.h"
#include "bench/recognition/screen_read_loop.h"
#include "platform/sim/sim_desktop.h"
#include "table/table_renderer.h"
#include "tools/recognition/picture_window.h"

namespace brovik {
namespace {

void ScreenRead(benchmark::State& state) {
  sim::SimDesktop desk;
  const Image frame = table::RenderTable(BusyTable());
  sim::WindowSpec spec;
  spec.className = "MozillaWindowClass";
  spec.title = "Practice table - Mozilla Firefox";
  spec.rect = Rect{200, 20, 200 + frame.Width(), 20 + frame.Height()};
  const WindowId window = desk.CreateWindow(spec, std::make_shared<PictureWindow>(frame));
  desk.SetForegroundWindow(window);
  TimeScreenChecks(state, desk.GetPlatform());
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

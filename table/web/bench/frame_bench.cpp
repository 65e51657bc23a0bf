// What one frame of the served table costs the server: drawing the table, finding the changed
// rectangle and encoding it as PNG, for the whole picture (a page's first frame) and for the
// changes of ordinary play (the pointer lighting a closed card, a card dragged along).

#include <benchmark/benchmark.h>

#include "table/table.h"
#include "table/table_renderer.h"
#include "table/web/frame_message.h"
#include "table/web/png_frame.h"

namespace brovik::table::web {
namespace {

TableOptions Options() {
  TableOptions options;
  options.seed = 3;
  options.splash = false;
  return options;
}

struct FrameSize {
  std::int64_t pixels = 0;  // of the changed rectangle
  std::int64_t bytes = 0;   // sent
};

// One frame from `before` to the table's picture now.
FrameSize Frame(const Image& before, const Table& table) {
  const Image picture = RenderTable(table.State());
  const std::optional<PixelRect> rect = ChangedRect(before, picture);
  if (!rect) return {};
  return FrameSize{std::int64_t{rect->width} * rect->height,
                   static_cast<std::int64_t>(kFrameHeaderBytes) + EncodePng(picture, *rect).size()};
}

void Report(benchmark::State& state, FrameSize size) {
  state.counters["pixels"] = static_cast<double>(size.pixels);
  state.counters["bytes"] = static_cast<double>(size.bytes);
}

void WholeTable(benchmark::State& state) {
  const Table table(Options());
  FrameSize size;
  for (auto _ : state) size = Frame(Image(), table);
  Report(state, size);
}
BENCHMARK(WholeTable)->Name("Frame/WholeTable")->Unit(benchmark::kMillisecond);

void HoverClosedCard(benchmark::State& state) {
  Table table(Options());
  const Point ref = ColumnCardRef(table.Game(), 4, kDealtPerColumn[4] - 1);
  const Image before = RenderTable(table.State());
  table.MouseMove(Point{ref.x, ref.y + 9});
  FrameSize size;
  for (auto _ : state) size = Frame(before, table);
  Report(state, size);
}
BENCHMARK(HoverClosedCard)->Name("Frame/HoverClosedCard")->Unit(benchmark::kMillisecond);

void DragStep(benchmark::State& state) {
  Table table(Options());
  // Open column 0's card and pick it up; each frame moves it 8 pixels on.
  const Point ref = ColumnCardRef(table.Game(), 0, kDealtPerColumn[0] - 1);
  table.MousePress(Point{ref.x, ref.y + 9});
  table.MousePress(ref);
  table.MouseMove(Point{ref.x + 200, ref.y + 100});
  if (!table.State().drag) {
    state.SkipWithError("the card was not picked up");
    return;
  }
  const Image before = RenderTable(table.State());
  table.MouseMove(Point{ref.x + 208, ref.y + 100});
  FrameSize size;
  for (auto _ : state) size = Frame(before, table);
  Report(state, size);
}
BENCHMARK(DragStep)->Name("Frame/DragStep")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brovik::table::web

BENCHMARK_MAIN();

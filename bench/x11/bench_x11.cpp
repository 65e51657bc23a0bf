// The X11 desktop on a private 1920 x 1080 Xvfb:
//   Capture/1920x1080/SharedMemory  a whole-screen capture through the MIT-SHM extension
//   Capture/1920x1080/GetImage      the same through XGetImage (remote displays, no MIT-SHM)
//   ScreenRead/X11                  the recognition benchmark's screen check (capture, anchor,
//                                   screen class, every card) on the practice table's busiest
//                                   card table, shown in a real X window and read through X
//
//   build/bench/x11/brovik_bench_x11 [--benchmark_filter=Capture]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "platform/tests/x_server.h"
#include "platform/x11/x11_desktop.h"
#ifdef BROVIK_BENCH_SCREEN_READ
#include "bench/recognition/busy_table.h"
#include "bench/recognition/screen_read_loop.h"
#include "table/table_renderer.h"
#endif

// Xlib last: its macros must not meet the headers above.
#include "platform/tests/x_test_tools.h"
#include "platform/x11/x11_connection.h"

namespace brovik {
namespace {

using testing::PrivateXServer;
using testing::XServerOptions;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// Where the practice table's window stands, as in the simulated benchmark.
constexpr Point kTableCorner{200, 20};
constexpr Rgb kTableFill{0, 0, 0};

// The processor time a process has spent so far, in milliseconds (user and system).
double ProcessCpuMs(pid_t pid) {
  constexpr int kUserTimeField = 14;  // utime, then stime (man 5 proc)
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name (field 2) may hold spaces; the fields after it follow its ')'.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 3; i <= kUserTimeField + 1 && fields >> field; ++i)
    if (i >= kUserTimeField) ticks += std::stoll(field);
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A whole-screen capture. Besides this process's time, the counter server_cpu_ms shows what
// the X server spends per capture (with shared memory it copies the screen into the segment).
void CaptureScreen(benchmark::State& state, X11Desktop& desktop, pid_t server,
                   X11Desktop::CaptureMethod expected) {
  if (desktop.UsedCaptureMethod() != expected) {
    state.SkipWithError("this way of capturing is not available on the display");
    return;
  }
  Screen& screen = desktop.GetPlatform().screen;
  const Rect whole{0, 0, screen.Width(), screen.Height()};
  const double serverBefore = ProcessCpuMs(server);
  for (auto _ : state) {
    std::optional<Image> image = screen.Capture(whole);
    if (!image) {
      state.SkipWithError("the capture failed");
      return;
    }
    benchmark::DoNotOptimize(image->Bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * whole.Width() * whole.Height() *
                          Image::kBytesPerPixel);
  state.counters["server_cpu_ms"] =
      (ProcessCpuMs(server) - serverBefore) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

#ifdef BROVIK_BENCH_SCREEN_READ
void ScreenRead(benchmark::State& state, X11Desktop& desktop) {
  TimeScreenChecks(state, desktop.GetPlatform());
}
#endif

}  // namespace
}  // namespace brovik

int main(int argc, char** argv) {
  using namespace brovik;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::string error;
  XServerOptions serverOptions;
  serverOptions.width = kScreenWidth;
  serverOptions.height = kScreenHeight;
  std::unique_ptr<PrivateXServer> server = PrivateXServer::Start(serverOptions, error);
  if (!server) {
    std::cerr << "brovik_bench_x11: " << error << "\n";
    return 1;
  }
  std::unique_ptr<X11Desktop> shared = X11Desktop::Open({server->DisplayName(), true}, error);
  std::unique_ptr<X11Desktop> copied = X11Desktop::Open({server->DisplayName(), false}, error);
  std::unique_ptr<x11::Connection> program = x11::Connection::Open(server->DisplayName(), error);
  if (!shared || !copied || !program) {
    std::cerr << "brovik_bench_x11: " << error << "\n";
    return 1;
  }

  benchmark::RegisterBenchmark("Capture/1920x1080/SharedMemory", CaptureScreen, std::ref(*shared),
                               server->ServerProcess(), X11Desktop::CaptureMethod::kSharedMemory)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Capture/1920x1080/GetImage", CaptureScreen, std::ref(*copied),
                               server->ServerProcess(), X11Desktop::CaptureMethod::kGetImage)
      ->Unit(benchmark::kMillisecond);
#ifdef BROVIK_BENCH_SCREEN_READ
  {
    const Image frame = table::RenderTable(BusyTable());
    auto lock = program->Lock();
    const Rect rect{kTableCorner.x, kTableCorner.y, kTableCorner.x + frame.Width(),
                    kTableCorner.y + frame.Height()};
    if (!testing::MakeImageWindow(*program, rect, frame, "MozillaWindowClass",
                                  "Practice table - Mozilla Firefox", kTableFill)) {
      std::cerr << "brovik_bench_x11: cannot show the practice table\n";
      return 1;
    }
  }
  benchmark::RegisterBenchmark("ScreenRead/X11", ScreenRead, std::ref(*shared))
      ->Unit(benchmark::kMillisecond);
#endif

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

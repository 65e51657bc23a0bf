// brovik-grab: a picture of the X11 screen, for the documentation's screenshots.
//
//   brovik-grab OUT.png                 the whole screen
//   brovik-grab OUT.png TITLE...        the smallest rectangle holding the windows (with their
//                                       frames) whose titles start with any TITLE
//
// It reads the screen through Brovik's own X11 desktop, as the assistant does.

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace {

using namespace brovik;

// The union of the outer rectangles of the visible top-level windows whose titles start with
// one of `titles`; nullopt when there is none.
std::optional<Rect> WindowsRect(const Windows& windows, const std::vector<std::string>& titles) {
  std::optional<Rect> all;
  for (const WindowId w : windows.TopLevelWindows()) {
    if (!windows.IsVisible(w) || windows.IsMinimized(w)) continue;
    const std::string title = windows.Title(w);
    bool wanted = false;
    for (const std::string& t : titles) wanted = wanted || title.starts_with(t);
    const std::optional<Rect> r = windows.WindowRect(w);
    if (!wanted || !r) continue;
    all = all ? Rect{std::min(all->left, r->left), std::min(all->top, r->top),
                     std::max(all->right, r->right), std::max(all->bottom, r->bottom)}
              : *r;
  }
  return all;
}

QImage ToQImage(const Image& image) {
  QImage out(image.Width(), image.Height(), QImage::Format_RGB888);
  for (int y = 0; y < image.Height(); ++y) {
    const auto bytes = static_cast<std::size_t>(image.Width()) * Image::kBytesPerPixel;
    std::copy_n(image.Row(y), bytes, out.scanLine(y));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: brovik-grab OUT.png [TITLE...]\n");
    return 2;
  }
  std::string error;
  const std::unique_ptr<Desktop> desktop = OpenDesktop(error);
  if (!desktop) {
    std::fprintf(stderr, "brovik-grab: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  Platform& platform = desktop->GetPlatform();
  const std::vector<std::string> titles(argv + 2, argv + argc);
  std::optional<Rect> rect = Rect{0, 0, platform.screen.Width(), platform.screen.Height()};
  if (!titles.empty()) rect = WindowsRect(platform.windows, titles);
  if (!rect) {
    std::fprintf(stderr, "brovik-grab: no visible window with such a title\n");
    return EXIT_FAILURE;
  }
  const std::optional<Image> image = platform.screen.Capture(*rect);
  if (!image || !ToQImage(*image).save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "brovik-grab: cannot capture the screen into %s\n", argv[1]);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

/*
 * Lets a test act as an ordinary X client. It turns colours into pixel values, reads where a
 * window sits and its ICCCM state, and sets the names, type and placement hints a window manager
 * reads. It also builds a mapped, undecorated window whose background pixmap holds an image, and
 * polls a condition with syncs in between. Reads call TakeErrors right after their request. The
 * setters leave their requests unsynced, except MakeImageWindow, which syncs and returns None when
 * the sync reports errors.
 */
#include "platform/tests/x_test_tools.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>
#include <thread>

#include "platform/x11/x11_window_types.h"

namespace brovik::testing {
namespace {

constexpr int kBitsPerChannel = 8;
// Shifting an 8-bit value left by 8 fills the 16-bit XColor channel: 255 becomes 65280.
constexpr int kColourMapShift = 8;  // XColor channels have 16 bits
// How often WaitUntil re-checks its condition.
constexpr std::chrono::milliseconds kPollInterval{2};

}  // namespace

unsigned long PixelFor(x11::Connection& c, Rgb colour) {
  Display* d = c.Get();
  Visual* visual = DefaultVisual(d, c.ScreenNumber());
  // Fixed-colour visuals build the pixel from the channel masks. Others allocate a colour in the
  // default colour map.
  if (visual->c_class == TrueColor || visual->c_class == DirectColor) {
    // Keeps the top bits of the 8-bit value that fit the mask, then moves them to the mask's
    // position. For a 565 red mask 0xF800 (5 bits, 11 trailing zeros), 255 >> 3 = 31 and 31 << 11
    // = 0xF800.
    const auto channel = [](std::uint8_t value, unsigned long mask) {
      const int bits = std::popcount(mask);
      return (static_cast<unsigned long>(value) >> (kBitsPerChannel - bits)
                                                       << std::countr_zero(mask)) &
             mask;
    };
    return channel(colour.r, visual->red_mask) | channel(colour.g, visual->green_mask) |
           channel(colour.b, visual->blue_mask);
  }
  XColor x{};
  x.red = static_cast<unsigned short>(colour.r << kColourMapShift);
  x.green = static_cast<unsigned short>(colour.g << kColourMapShift);
  x.blue = static_cast<unsigned short>(colour.b << kColourMapShift);
  XAllocColor(d, DefaultColormap(d, c.ScreenNumber()), &x);
  return x.pixel;
}

Point InsideOrigin(x11::Connection& c, Window w) {
  int x = 0;
  int y = 0;
  Window child = None;
  // Translates w's own (0,0) rather than its parent's, so a window manager frame around it is not
  // counted.
  XTranslateCoordinates(c.Get(), w, c.Root(), 0, 0, &x, &y, &child);
  c.TakeErrors();
  return Point{x, y};
}

std::optional<long> WmStateOf(x11::Connection& c, Window w) {
  const Atom wmState = c.InternAtoms({"WM_STATE"}).front();
  // WM_STATE is read as two items of its own type; only the first, the state, is returned. For
  // example, an iconified window gives 3 (kIconicState).
  std::optional<x11::Property> p = c.ReadProperty(w, wmState, 2, wmState);
  c.TakeErrors();
  if (!p || p->items.empty()) return std::nullopt;
  return static_cast<long>(p->items.front());
}

void SetWmState(x11::Connection& c, Window w, long state) {
  const Atom wmState = c.InternAtoms({"WM_STATE"}).front();
  // The second item is the icon window, here None. Format 32 data is passed to Xlib as longs.
  const long value[2] = {state, None};
  XChangeProperty(c.Get(), w, wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value), 2);
}

bool WindowViewable(x11::Connection& c, Window w) {
  XWindowAttributes a;
  // A failed request leaves the attributes unset, so ok is checked before map_state is read.
  // IsViewable needs the window and all its ancestors mapped.
  const bool ok = XGetWindowAttributes(c.Get(), w, &a) != 0;
  c.TakeErrors();
  return ok && a.map_state == IsViewable;
}

void SetNames(x11::Connection& c, Window w, const std::string& className,
              const std::string& instanceName, const std::string& title) {
  // XClassHint takes non-const char pointers, so the strings are copied into writable locals.
  std::string instance = instanceName;
  std::string klass = className;
  XClassHint hint{instance.data(), klass.data()};
  XSetClassHint(c.Get(), w, &hint);
  XStoreName(c.Get(), w, title.c_str());
  const std::vector<Atom> atoms = c.InternAtoms({"_NET_WM_NAME", "UTF8_STRING"});
  // Format 8 takes the length in bytes, which is the UTF-8 byte count of the title.
  XChangeProperty(c.Get(), w, atoms[0], atoms[1], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
}

void SetWindowType(x11::Connection& c, Window w, WindowType type) {
  const std::vector<Atom> atoms = c.InternAtoms(
      {"_NET_WM_WINDOW_TYPE", x11::kWindowTypeNames.at(static_cast<std::size_t>(type)).first});
  const long value = static_cast<long>(atoms[1]);
  XChangeProperty(c.Get(), w, atoms[0], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

void SetUserPlacement(x11::Connection& c, Window w, const Rect& rect) {
  XSizeHints size{};
  // US flags mark position and size as the user's choice. NorthWestGravity makes the position that
  // of the outer frame's corner.
  size.flags = USPosition | USSize | PWinGravity;
  size.x = rect.left;
  size.y = rect.top;
  size.width = rect.Width();
  size.height = rect.Height();
  size.win_gravity = NorthWestGravity;
  XSetWMNormalHints(c.Get(), w, &size);
  XWMHints hints{};
  // The window accepts focus and starts in the normal state, not iconic.
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(c.Get(), w, &hints);
}

Window MakeImageWindow(x11::Connection& c, const Rect& rect, const Image& image,
                       const std::string& className, const std::string& title, Rgb fill) {
  constexpr int kImagePad = 32;
  constexpr long kMotifHintsDecorations = 1L << 1;
  constexpr int kMotifHintsLength = 5;
  Display* d = c.Get();
  const int screen = c.ScreenNumber();
  const auto width = static_cast<unsigned>(rect.Width());
  const auto height = static_cast<unsigned>(rect.Height());
  const auto depth = static_cast<unsigned>(DefaultDepth(d, screen));
  // The pixmap covers the whole rectangle and is filled with fill first. The image is drawn over
  // it at (0,0), and any part beyond the rectangle is cut off.
  const Pixmap pixmap = XCreatePixmap(d, c.Root(), width, height, depth);
  const GC gc = XCreateGC(d, pixmap, 0, nullptr);
  XSetForeground(d, gc, PixelFor(c, fill));
  XFillRectangle(d, pixmap, gc, 0, 0, width, height);
  XImage* picture = XCreateImage(d, DefaultVisual(d, screen), depth, ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(image.Width()),
                                 static_cast<unsigned>(image.Height()), kImagePad, 0);
  if (picture) {
    // XCreateImage was given no data, so the buffer is sized from the stride the server's format
    // requires.
    picture->data = static_cast<char*>(
        std::malloc(static_cast<std::size_t>(picture->bytes_per_line) * picture->height));
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) XPutPixel(picture, x, y, PixelFor(c, image.At(x, y)));
    XPutImage(d, pixmap, gc, picture, 0, 0, 0, 0, static_cast<unsigned>(image.Width()),
              static_cast<unsigned>(image.Height()));
    XDestroyImage(picture);  // frees the pixels too
  }
  XFreeGC(d, gc);

  XSetWindowAttributes attributes{};
  // As background the pixmap is repainted by the server on every expose.
  attributes.background_pixmap = pixmap;
  const Window w = XCreateWindow(d, c.Root(), rect.left, rect.top, width, height, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWBackPixmap, &attributes);
  XFreePixmap(d, pixmap);  // the window keeps it
  SetNames(c, w, className, className, title);
  SetUserPlacement(c, w, rect);
  const Atom motif = c.InternAtoms({"_MOTIF_WM_HINTS"}).front();
  // Only the decorations flag is set, with decorations 0, which asks for no frame.
  const long hints[kMotifHintsLength] = {kMotifHintsDecorations, 0, 0, 0, 0};
  XChangeProperty(d, w, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), kMotifHintsLength);
  XMapWindow(d, w);
  // Sync returns the errors it collected; any error makes the result None.
  return c.Sync().empty() ? w : None;
}

bool WaitUntil(x11::Connection& c, std::chrono::milliseconds timeout,
               const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is checked before any sleep, so a condition that already holds returns true at
  // once. A zero timeout gives one check.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
    // Syncing flushes this connection's requests and waits for the server before the next look.
    c.Sync();
  }
  return true;
}

}  // namespace brovik::testing

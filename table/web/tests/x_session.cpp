/*
 * Gives a test an Xlib connection to an X display. It captures the whole root window as an Image,
 * lists the window manager's client windows with their class, title and outer rectangle read from
 * EWMH properties, and injects pointer and key input through XTest. Only Open builds an XSession,
 * and it returns nothing when XOpenDisplay fails, so every method uses the display without a null
 * check. Each input method ends with XSync, so the server has processed the fake events before the
 * call returns.
 */
#include "table/web/tests/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>

namespace brovik::table::web {

// Owns the Display and closes it on destruction, which ties the connection's lifetime to the
// XSession; after a failed open the pointer stays null and nothing is closed.
struct XSession::Connection {
  Display* display = nullptr;
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
};

namespace {

// A window property of 32-bit items (returned as longs by Xlib), or nothing.
std::vector<unsigned long> CardinalProperty(Display* d, Window w, const char* name, Atom type) {
  // Asks for up to 4096 32-bit items from offset 0 and keeps them only when the property's format
  // is 32. A missing property, or one of another format, gives an empty vector. Xlib hands 32-bit
  // items back as longs, which is why the data is read as unsigned long.
  const Atom atom = XInternAtom(d, name, False);
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(d, w, atom, 0, 4096, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (format == 32) {
      const auto* items = reinterpret_cast<const unsigned long*>(data);
      values.assign(items, items + count);
    }
    // The buffer Xlib allocated is freed whatever its format turned out to be.
    XFree(data);
  }
  return values;
}

std::string TextProperty(Display* d, Window w, const char* name, Atom type) {
  const Atom atom = XInternAtom(d, name, False);
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(d, w, atom, 0, 4096, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      data) {
    // Only 8-bit data is taken as text, and count is then the number of bytes.
    if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return text;
}

// Counts the zero bits below the mask's lowest set bit, so 0xFF00 gives 8; a zero mask gives 0
// instead of looping forever.
int Shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

std::unique_ptr<XSession> XSession::Open(const std::string& display) {
  auto connection = std::make_unique<Connection>();
  connection->display = XOpenDisplay(display.c_str());
  if (!connection->display) return nullptr;
  return std::unique_ptr<XSession>(new XSession(std::move(connection)));
}

XSession::XSession(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}
XSession::~XSession() = default;

// Reads the default screen's whole root window; if XGetImage fails, an empty Image comes back.
Image XSession::Capture() const {
  Display* d = x_->display;
  const int screen = DefaultScreen(d);
  const int width = DisplayWidth(d, screen);
  const int height = DisplayHeight(d, screen);
  XImage* shot = XGetImage(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!shot) return {};
  Image image(width, height);
  constexpr unsigned long kRed = 0xFF0000;
  constexpr unsigned long kGreen = 0xFF00;
  constexpr unsigned long kBlue = 0xFF;
  constexpr int kBitsPerPixel = 32;
  // The fast path applies only to 32 bits per pixel, lowest byte first, with 8-bit red, green and
  // blue masks; any other layout goes through XGetPixel below.
  if (shot->bits_per_pixel == kBitsPerPixel && shot->byte_order == LSBFirst &&
      shot->red_mask == kRed && shot->green_mask == kGreen && shot->blue_mask == kBlue) {
    // The usual 24-bit screen: blue, green, red and a spare byte per pixel.
    for (int y = 0; y < height; ++y) {
      // Rows are stepped by bytes_per_line rather than by width times four, because XImage rows
      // may be padded.
      const auto* in = reinterpret_cast<const std::uint8_t*>(shot->data) +
                       static_cast<std::size_t>(y) * static_cast<std::size_t>(shot->bytes_per_line);
      std::uint8_t* out = image.Row(y);
      for (int x = 0; x < width; ++x, in += 4, out += Image::kBytesPerPixel) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
    XDestroyImage(shot);
    return image;
  }
  // Each channel is masked out and shifted down to bit 0; a green mask of 0xFF00, for example, is
  // shifted right by 8.
  const int rs = Shift(shot->red_mask);
  const int gs = Shift(shot->green_mask);
  const int bs = Shift(shot->blue_mask);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(shot, x, y);
      image.Set(x, y,
                Rgb{static_cast<std::uint8_t>((p & shot->red_mask) >> rs),
                    static_cast<std::uint8_t>((p & shot->green_mask) >> gs),
                    static_cast<std::uint8_t>((p & shot->blue_mask) >> bs)});
    }
  }
  XDestroyImage(shot);
  return image;
}

bool XSession::WindowManagerRunning() const {
  Display* d = x_->display;
  // The root property names the window manager's check window, so any item present counts as
  // running.
  return !CardinalProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

// Windows come in _NET_CLIENT_LIST order. Each is listed even when its attributes or position
// cannot be read, and its rectangle is then left at zero.
std::vector<XWindowInfo> XSession::Windows() const {
  Display* d = x_->display;
  const Window root = DefaultRootWindow(d);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  std::vector<XWindowInfo> windows;
  for (unsigned long id : CardinalProperty(d, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
    XWindowInfo info;
    info.id = id;
    XClassHint hint{};
    if (XGetClassHint(d, id, &hint)) {
      if (hint.res_name) info.instance = hint.res_name;
      if (hint.res_class) info.className = hint.res_class;
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    info.title = TextProperty(d, id, "_NET_WM_NAME", utf8);
    // _NET_WM_NAME as UTF8_STRING is preferred, and WM_NAME of any type is the fallback when the
    // first is empty or missing.
    if (info.title.empty()) info.title = TextProperty(d, id, "WM_NAME", AnyPropertyType);
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0;
    int y = 0;
    if (XGetWindowAttributes(d, id, &attributes) &&
        XTranslateCoordinates(d, id, root, 0, 0, &x, &y, &child)) {
      // _NET_FRAME_EXTENTS: left, right, top, bottom.
      const std::vector<unsigned long> frame =
          CardinalProperty(d, id, "_NET_FRAME_EXTENTS", XA_CARDINAL);
      // Unless exactly four extents are present, every extent counts as zero and the rectangle is
      // just the client area. For a client at (100,50), 400 by 300, with extents 2, 2, 24, 2, the
      // outer rectangle is left 98, top 26, width 404, height 326.
      const auto extent = [&](std::size_t i) {
        return frame.size() == 4 ? static_cast<int>(frame[i]) : 0;
      };
      info.left = x - extent(0);
      info.top = y - extent(2);
      info.width = attributes.width + extent(0) + extent(1);
      info.height = attributes.height + extent(2) + extent(3);
    }
    windows.push_back(info);
  }
  return windows;
}

void XSession::MovePointer(int x, int y) {
  // Screen -1 moves the pointer on the screen it is already on.
  XTestFakeMotionEvent(x_->display, -1, x, y, CurrentTime);
  XSync(x_->display, False);
}

void XSession::Click(int x, int y) {
  constexpr unsigned kLeftButton = 1;
  // The pointer is moved first, so the press and release land at (x, y).
  MovePointer(x, y);
  XTestFakeButtonEvent(x_->display, kLeftButton, True, CurrentTime);
  XTestFakeButtonEvent(x_->display, kLeftButton, False, CurrentTime);
  XSync(x_->display, False);
}

void XSession::PressKey(const std::string& keysym, bool control) {
  Display* d = x_->display;
  const KeyCode key = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
  const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
  // Control goes down before the key and comes up after it, so the key is seen with Control held.
  if (control) XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
  XTestFakeKeyEvent(d, key, True, CurrentTime);
  XTestFakeKeyEvent(d, key, False, CurrentTime);
  if (control) XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
  XSync(d, False);
}

}  // namespace brovik::table::web

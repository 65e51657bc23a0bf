// The X11 desktop's harness: a private Xvfb (with openbox, or with no window manager at all),
// the X11 platform connected to it, and plain test windows made by a second connection that
// plays the programs and the user: windows filled with one colour (the server paints them) that
// record the input they receive.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/tests/desktop_harness.h"
#include "platform/tests/x_server.h"
#include "platform/x11/x11_desktop.h"

// Xlib last: its macros (Bool, Status, None, ...) must not meet the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "platform/tests/x_test_tools.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_keys.h"

namespace brovik::testing {
namespace {

using namespace std::chrono_literals;

// The desktop's background: a colour that 16-bit displays show unchanged.
constexpr Rgb kDesktopColour{0x39, 0x6D, 0xA5};
// Double clicks as the test windows recognise them (X leaves that to the programs).
constexpr Tick kDoubleClickTimeMs = 400;
constexpr int kDoubleClickDistance = 4;

constexpr std::chrono::milliseconds kWindowManagerTimeout = 5s;

// Motif hints (decorations) and EWMH values.
constexpr long kMotifHintsDecorations = 1L << 1;
constexpr int kMotifHintsLength = 5;
// EWMH: requests that come from a tool (pager), not from the window's program.
constexpr long kSourceIsTool = 2;

constexpr unsigned kLeftButton = 1;
constexpr unsigned kMiddleButton = 2;
constexpr unsigned kRightButton = 3;

unsigned XButton(MouseButton b) {
  switch (b) {
    case MouseButton::kLeft:
      return kLeftButton;
    case MouseButton::kRight:
      return kRightButton;
    case MouseButton::kMiddle:
      break;
  }
  return kMiddleButton;
}

struct TestWindow {
  TestWindowSpec spec;
  Window window = None;
  WindowId handle;
  Point insideOffset;  // the window's inside origin from its outer corner
  std::vector<WindowEvent> events;
};

struct PressRecord {
  Window window = None;
  LogicalButton button = LogicalButton::kPrimary;
  Time time = 0;
  Point screen;
};

class X11Harness final : public DesktopHarness {
 public:
  explicit X11Harness(WindowManager windowManager) { serverOptions_.windowManager = windowManager; }

  // Starts the server; false (with a message) when it cannot.
  bool Start(std::string& error) {
    server_ = PrivateXServer::Start(serverOptions_, error);
    if (!server_) return false;
    hand_ = x11::Connection::Open(server_->DisplayName(), error);
    if (!hand_) return false;
    desktop_ = X11Desktop::Open(X11Options{server_->DisplayName()}, error);
    if (!desktop_) return false;
    auto lock = hand_->Lock();
    atoms_ = Atoms(*hand_);
    XSetWindowBackground(Dpy(), hand_->Root(), PixelFor(*hand_, kDesktopColour));
    XClearWindow(Dpy(), hand_->Root());
    hand_->Sync();
    return true;
  }

  ~X11Harness() override {
    desktop_.reset();
    hand_.reset();
    server_.reset();
  }

  Platform& GetPlatform() override { return desktop_->GetPlatform(); }

  WindowId CreateTestWindow(const TestWindowSpec& spec) override {
    auto lock = hand_->Lock();
    const Window parent = spec.parent ? WindowOf(spec.parent) : hand_->Root();
    if (parent == None) {
      ADD_FAILURE() << "unknown parent window";
      return kNoWindow;
    }
    Point parentOrigin{0, 0};
    if (spec.parent) parentOrigin = InsideOrigin(*hand_, parent);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = PixelFor(*hand_, spec.colour);
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | StructureNotifyMask;
    const Window w = XCreateWindow(
        Dpy(), parent, spec.rect.left - parentOrigin.x, spec.rect.top - parentOrigin.y,
        static_cast<unsigned>(spec.rect.Width()), static_cast<unsigned>(spec.rect.Height()), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    SetNames(*hand_, w, spec.className, spec.instanceName, spec.title);
    if (!spec.parent) DescribeTopLevel(w, spec);
    XMapWindow(Dpy(), w);
    hand_->Sync();
    if (!spec.parent && WithWindowManager()) {
      WaitFor("the window manager to show the window", [&] {
        std::optional<long> state = WmStateOf(*hand_, w);
        return state && *state == kNormalState && WindowViewable(*hand_, w);
      });
    }
    lock.unlock();

    const WindowId handle = desktop_->HandleOf(w);
    std::optional<Rect> outer = desktop_->GetPlatform().windows.WindowRect(handle);
    lock.lock();
    const Point inside = InsideOrigin(*hand_, w);
    if (!outer) {
      ADD_FAILURE() << "the new window has no rectangle";
      outer = spec.rect;
    }
    windows_[w] =
        TestWindow{spec, w, handle, Point{inside.x - outer->left, inside.y - outer->top}, {}};
    order_.push_back(w);
    return handle;
  }

  void DestroyTestWindow(WindowId handle) override {
    auto lock = hand_->Lock();
    const Window w = WindowOf(handle);
    if (w == None) return;
    XDestroyWindow(Dpy(), w);
    hand_->Sync();
    Forget(w);
  }

  void Raise(WindowId handle) override { Restack(handle, true); }
  void Lower(WindowId handle) override { Restack(handle, false); }

  void Minimize(WindowId handle) override {
    auto lock = hand_->Lock();
    const Window w = WindowOf(handle);
    if (w == None) return;
    if (WithWindowManager()) {
      XIconifyWindow(Dpy(), w, hand_->ScreenNumber());
    } else {
      // No window manager: do its part (mark the window iconic and take it off the screen).
      SetWmState(*hand_, w, kIconicState);
      XUnmapWindow(Dpy(), w);
    }
    hand_->Sync();
    WaitFor("the window to be minimised", [&] {
      std::optional<long> state = WmStateOf(*hand_, w);
      return state && *state == kIconicState && !WindowViewable(*hand_, w);
    });
  }

  void Activate(WindowId handle) override {
    auto lock = hand_->Lock();
    const Window w = WindowOf(handle);
    if (w == None) return;
    if (WithWindowManager()) {
      SendToWindowManager(w, atoms_.netActiveWindow, {kSourceIsTool, CurrentTime, None});
      WaitFor("the window manager to activate the window",
              [&] { return ActiveWindow() == w && FocusWindow() == w; });
    } else {
      XRaiseWindow(Dpy(), w);
      XSetInputFocus(Dpy(), w, RevertToPointerRoot, CurrentTime);
      hand_->Sync();
    }
  }

  std::vector<WindowEvent> TakeEvents(WindowId handle) override {
    auto lock = hand_->Lock();
    ReadEvents();
    const Window w = WindowOf(handle);
    auto it = windows_.find(w);
    if (it == windows_.end()) return {};
    return std::exchange(it->second.events, {});
  }

  // The user's hand: the harness waits until the server has taken the motion or the press in
  // (a window manager may hold presses back for a moment, see X11Desktop's input).
  void UserMoveCursor(Point screen) override {
    auto lock = hand_->Lock();
    XTestFakeMotionEvent(Dpy(), hand_->ScreenNumber(), screen.x, screen.y, CurrentTime);
    hand_->Sync();
    WaitFor("the pointer to move", [&] { return PointerState().first == screen; });
  }
  void UserPress(MouseButton physical) override { UserButton(physical, true); }
  void UserRelease(MouseButton physical) override { UserButton(physical, false); }

  void SetButtonsSwapped(bool swapped) override {
    auto lock = hand_->Lock();
    unsigned char map[kMaxButtons];
    const int count = XGetPointerMapping(Dpy(), map, kMaxButtons);
    if (count < static_cast<int>(kRightButton)) {
      ADD_FAILURE() << "the pointer has fewer than three buttons";
      return;
    }
    map[kLeftButton - 1] = static_cast<unsigned char>(swapped ? kRightButton : kLeftButton);
    map[kRightButton - 1] = static_cast<unsigned char>(swapped ? kLeftButton : kRightButton);
    // Refused (MappingBusy) while a button is down: try again for a moment.
    WaitFor("the pointer mapping to change",
            [&] { return XSetPointerMapping(Dpy(), map, count) == MappingSuccess; });
  }

  // The server's depth cannot change while it runs: a new one starts at the new depth, with
  // the windows made so far made again. 24 bits per pixel does not exist on X servers of depth
  // 24 (their pixels take 32 bits), so that one cannot be had.
  bool SetBitsPerPixel(int bitsPerPixel) override {
    const int depth = bitsPerPixel == 32 ? 24 : bitsPerPixel;
    if (bitsPerPixel == 24 || (depth != 16 && depth != 8 && depth != 24)) return false;
    if (depth == serverOptions_.depth) return GetPlatform().screen.BitsPerPixel() == bitsPerPixel;

    std::vector<TestWindowSpec> specs;
    std::map<WindowId, std::size_t> indexOf;
    for (Window w : order_) {
      const TestWindow& t = windows_.at(w);
      indexOf[t.handle] = specs.size();
      specs.push_back(t.spec);
    }
    desktop_.reset();
    hand_.reset();
    server_.reset();
    windows_.clear();
    order_.clear();
    serverOptions_.depth = depth;
    std::string error;
    if (!Start(error)) {
      ADD_FAILURE() << "cannot restart the X server at depth " << depth << ": " << error;
      return false;
    }
    std::vector<WindowId> made;
    for (TestWindowSpec spec : specs) {
      if (spec.parent) spec.parent = made.at(indexOf.at(spec.parent));
      made.push_back(CreateTestWindow(spec));
    }
    return GetPlatform().screen.BitsPerPixel() == bitsPerPixel;
  }

  Rgb DesktopColour() const override { return kDesktopColour; }
  Tick DoubleClickTimeMs() const override { return kDoubleClickTimeMs; }
  int DoubleClickDistance() const override { return kDoubleClickDistance; }

 private:
  static constexpr int kMaxButtons = 256;

  struct Atoms {
    Atoms() = default;
    explicit Atoms(x11::Connection& c) {
      const std::vector<Atom> a = c.InternAtoms({"_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING",
                                                 "_NET_RESTACK_WINDOW", "_MOTIF_WM_HINTS"});
      netActiveWindow = a[0];
      netClientListStacking = a[1];
      netRestackWindow = a[2];
      motifWmHints = a[3];
    }
    Atom netActiveWindow = None;
    Atom netClientListStacking = None;
    Atom netRestackWindow = None;
    Atom motifWmHints = None;
  };

  Display* Dpy() const { return hand_->Get(); }
  bool WithWindowManager() const { return serverOptions_.windowManager != WindowManager::kNone; }

  // The X window of a handle the harness made; None for others.
  Window WindowOf(WindowId handle) const {
    for (const auto& [w, t] : windows_)
      if (t.handle == handle) return w;
    return None;
  }

  void Forget(Window w) {
    std::vector<Window> gone{w};
    for (std::size_t i = 0; i < gone.size(); ++i)
      for (const auto& [child, t] : windows_)
        if (t.spec.parent && WindowOf(t.spec.parent) == gone[i]) gone.push_back(child);
    for (Window g : gone) {
      windows_.erase(g);
      std::erase(order_, g);
    }
  }

  // What a program tells the window manager about a new top-level window: where it wants it
  // (the user asked for that place, so window managers keep it), its type, and (for the pixel
  // tests) no decorations.
  void DescribeTopLevel(Window w, const TestWindowSpec& spec) {
    SetUserPlacement(*hand_, w, spec.rect);
    if (spec.type != WindowType::kNormal) SetWindowType(*hand_, w, spec.type);
    const long motif[kMotifHintsLength] = {kMotifHintsDecorations, 0, 0, 0, 0};
    XChangeProperty(Dpy(), w, atoms_.motifWmHints, atoms_.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), kMotifHintsLength);
  }

  Window ActiveWindow() {
    std::optional<x11::Property> p =
        hand_->ReadProperty(hand_->Root(), atoms_.netActiveWindow, 1, XA_WINDOW);
    return p && !p->items.empty() ? static_cast<Window>(p->items.front()) : None;
  }

  Window FocusWindow() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(Dpy(), &focus, &revert);
    return focus;
  }

  std::vector<Window> Stacking() {
    std::optional<x11::Property> p =
        hand_->ReadProperty(hand_->Root(), atoms_.netClientListStacking, 1 << 12, XA_WINDOW);
    std::vector<Window> out;
    if (p)
      for (unsigned long w : p->items) out.push_back(static_cast<Window>(w));
    return out;  // bottom first
  }

  void SendToWindowManager(Window w, Atom message, const std::vector<long>& data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = message;
    e.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
    XSendEvent(Dpy(), hand_->Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    hand_->Sync();
  }

  void Restack(WindowId handle, bool top) {
    auto lock = hand_->Lock();
    const Window w = WindowOf(handle);
    if (w == None) return;
    const TestWindow& t = windows_.at(w);
    if (!WithWindowManager() || t.spec.parent) {
      top ? XRaiseWindow(Dpy(), w) : XLowerWindow(Dpy(), w);
      hand_->Sync();
      return;
    }
    SendToWindowManager(w, atoms_.netRestackWindow, {kSourceIsTool, None, top ? Above : Below});
    // Done when the window stands above (below) every other top-level test window.
    WaitFor("the window manager to restack the window", [&] {
      const std::vector<Window> stack = Stacking();
      const auto at = [&](Window x) { return std::find(stack.begin(), stack.end(), x); };
      if (at(w) == stack.end()) return false;
      for (const auto& [other, o] : windows_) {
        if (other == w || o.spec.parent || at(other) == stack.end()) continue;
        if (top ? at(other) > at(w) : at(other) < at(w)) return false;
      }
      return true;
    });
  }

  void UserButton(MouseButton physical, bool down) {
    auto lock = hand_->Lock();
    XTestFakeButtonEvent(Dpy(), XButton(physical), down ? True : False, CurrentTime);
    hand_->Sync();
    unsigned char map[kMaxButtons];
    const int count = XGetPointerMapping(Dpy(), map, kMaxButtons);
    const unsigned logical = static_cast<int>(XButton(physical)) <= count
                                 ? map[XButton(physical) - 1]
                                 : XButton(physical);
    const unsigned mask = Button1Mask << (logical - 1);
    WaitFor("the button to change", [&] { return ((PointerState().second & mask) != 0) == down; });
  }

  // The pointer's position and its state mask (logical buttons).
  std::pair<Point, unsigned> PointerState() {
    Window rootReturn = None;
    Window child = None;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned mask = 0;
    XQueryPointer(Dpy(), hand_->Root(), &rootReturn, &child, &x, &y, &windowX, &windowY, &mask);
    return {Point{x, y}, mask};
  }

  // Waits (with the connection locked by the caller) until `done` holds.
  void WaitFor(const char* what, const std::function<bool()>& done) {
    if (!WaitUntil(*hand_, kWindowManagerTimeout, done))
      ADD_FAILURE() << "timed out waiting for " << what;
  }

  // Reads every event the server has sent and files the input under its window.
  void ReadEvents() {
    hand_->Sync();
    hand_->DrainEvents([this](const XEvent& e) { Record(e); });
  }

  void Record(const XEvent& e) {
    WindowEvent out;
    Window w = None;
    switch (e.type) {
      case MotionNotify:
        w = e.xmotion.window;
        out.kind = WindowEvent::Kind::kMouseMove;
        out.position = Point{e.xmotion.x, e.xmotion.y};
        break;
      case ButtonPress:
      case ButtonRelease: {
        w = e.xbutton.window;
        std::optional<LogicalButton> button = Logical(e.xbutton.button);
        if (!button) return;  // wheel
        out.button = *button;
        out.position = Point{e.xbutton.x, e.xbutton.y};
        if (e.type == ButtonRelease) {
          out.kind = WindowEvent::Kind::kButtonUp;
        } else {
          const Point screen{e.xbutton.x_root, e.xbutton.y_root};
          out.kind = IsDoubleClick(w, *button, e.xbutton.time, screen)
                         ? WindowEvent::Kind::kDoubleClick
                         : WindowEvent::Kind::kButtonDown;
          if (out.kind == WindowEvent::Kind::kDoubleClick)
            lastPress_.reset();
          else
            lastPress_ = PressRecord{w, *button, e.xbutton.time, screen};
        }
        break;
      }
      case KeyPress:
      case KeyRelease: {
        w = e.xkey.window;
        XKeyEvent key = e.xkey;
        out.kind = e.type == KeyPress ? WindowEvent::Kind::kKeyDown : WindowEvent::Kind::kKeyUp;
        out.key = x11::VirtualKeyForKeysym(XLookupKeysym(&key, 0));
        out.position = Point{e.xkey.x, e.xkey.y};
        if (out.key == 0) return;
        break;
      }
      default:
        return;
    }
    auto it = windows_.find(w);
    if (it == windows_.end()) return;
    out.position.x += it->second.insideOffset.x;
    out.position.y += it->second.insideOffset.y;
    it->second.events.push_back(out);
  }

  static std::optional<LogicalButton> Logical(unsigned button) {
    switch (button) {
      case kLeftButton:
        return LogicalButton::kPrimary;
      case kMiddleButton:
        return LogicalButton::kMiddle;
      case kRightButton:
        return LogicalButton::kSecondary;
      default:
        return std::nullopt;
    }
  }

  bool IsDoubleClick(Window w, LogicalButton button, Time time, Point screen) const {
    if (!lastPress_ || lastPress_->window != w || lastPress_->button != button) return false;
    const int reach = kDoubleClickDistance / 2;
    // Server times are milliseconds that wrap around; the difference is right across a wrap.
    const auto elapsed = static_cast<std::uint32_t>(time - lastPress_->time);
    return elapsed <= kDoubleClickTimeMs && std::abs(screen.x - lastPress_->screen.x) <= reach &&
           std::abs(screen.y - lastPress_->screen.y) <= reach;
  }

  XServerOptions serverOptions_;
  std::unique_ptr<PrivateXServer> server_;
  std::unique_ptr<x11::Connection> hand_;
  std::unique_ptr<X11Desktop> desktop_;
  Atoms atoms_;
  std::map<Window, TestWindow> windows_;
  std::vector<Window> order_;  // in the order made
  std::optional<PressRecord> lastPress_;
};

HarnessFactory X11Factory(const char* name, WindowManager windowManager) {
  return {name, [windowManager]() -> std::unique_ptr<DesktopHarness> {
            auto harness = std::make_unique<X11Harness>(windowManager);
            std::string error;
            if (!harness->Start(error)) {
              ADD_FAILURE() << "cannot start the X11 desktop: " << error;
              return nullptr;
            }
            return harness;
          }};
}

}  // namespace

HarnessFactory X11OpenboxHarnessFactory() {
  return X11Factory("X11Openbox", WindowManager::kOpenbox);
}

HarnessFactory X11BareHarnessFactory() {
  return X11Factory("X11NoWindowManager", WindowManager::kNone);
}

}  // namespace brovik::testing

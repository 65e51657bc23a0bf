// What only the X11 desktop has to get right, beyond the shared conformance cases: opening
// (and failing to open) a display, the window manager's frames, X properties read the way
// programs write them, windows and ids that vanish under its feet, a server that goes away,
// both ways of capturing, palette displays, and use from two threads at once.

#include "platform/x11/x11_desktop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop.h"
#include "platform/tests/x_server.h"

// Xlib last: its macros (Bool, Status, None, ...) must not meet the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/tests/x_test_tools.h"
#include "platform/x11/x11_connection.h"

namespace brovik::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kWindowManagerTimeout = 5s;
constexpr Rgb kRed{200, 30, 30};
constexpr Rgb kGreen{30, 200, 30};
// A display number no test server takes (they count up from the lowest free one).
constexpr const char* kAbsentDisplay = ":4999";

// Sets an environment variable for the life of the object (unset when `value` is null).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_.c_str(), old_->c_str(), 1) : unsetenv(name_.c_str()); }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

TEST(X11DesktopOpen, ANoDisplayIsAOneLineError) {
  struct Case {
    const char* display;  // null: DISPLAY unset
    const char* expected;
  };
  const Case cases[] = {{nullptr, "DISPLAY is not set"},
                        {"", "DISPLAY is not set"},
                        {kAbsentDisplay, "cannot open the X display \":4999\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "(unset)");
    ScopedEnv env("DISPLAY", c.display);
    std::string error;
    EXPECT_EQ(OpenDesktop(error), nullptr);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
}

// A private server, the desktop on it, and a second connection that acts as a program.
class X11DesktopTest : public ::testing::Test {
 protected:
  void Start(XServerOptions serverOptions = {}, X11Options desktopOptions = {}) {
    std::string error;
    server_ = PrivateXServer::Start(serverOptions, error);
    ASSERT_NE(server_, nullptr) << error;
    desktopOptions.displayName = server_->DisplayName();
    desktop_ = X11Desktop::Open(desktopOptions, error);
    ASSERT_NE(desktop_, nullptr) << error;
    program_ = x11::Connection::Open(server_->DisplayName(), error);
    ASSERT_NE(program_, nullptr) << error;
  }

  Platform& P() { return desktop_->GetPlatform(); }
  Display* D() { return program_->Get(); }

  // A shown top-level window of one colour, inside rectangle `rect`; with `decorated` the
  // window manager frames it. Waits until the window manager (if any) shows it.
  Window MakeWindow(const Rect& rect, Rgb colour, bool decorated = false) {
    auto lock = program_->Lock();
    XSetWindowAttributes attributes{};
    attributes.background_pixel = PixelFor(*program_, colour);
    const Window w =
        XCreateWindow(D(), program_->Root(), rect.left, rect.top,
                      static_cast<unsigned>(rect.Width()), static_cast<unsigned>(rect.Height()), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    SetNames(*program_, w, "BrovikTest", "test", "test window");
    SetUserPlacement(*program_, w, rect);
    if (!decorated) {
      const Atom motif = program_->InternAtoms({"_MOTIF_WM_HINTS"}).front();
      const long hints[5] = {1L << 1, 0, 0, 0, 0};  // decorations: none
      XChangeProperty(D(), w, motif, motif, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(hints), 5);
    }
    XMapWindow(D(), w);
    program_->Sync();
    if (server_->Options().windowManager != WindowManager::kNone) {
      EXPECT_TRUE(WaitUntil(*program_, kWindowManagerTimeout, [&] {
        const std::optional<long> state = WmStateOf(*program_, w);
        return state == kNormalState && WindowViewable(*program_, w);
      })) << "the window manager did not show the window";
    }
    return w;
  }

  std::unique_ptr<PrivateXServer> server_;
  std::unique_ptr<X11Desktop> desktop_;
  std::unique_ptr<x11::Connection> program_;
};

TEST_F(X11DesktopTest, TheFrameBelongsToTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Start({.windowManager = WindowManager::kOpenbox}));
  const Window w = MakeWindow({200, 150, 500, 350}, kRed, /*decorated=*/true);
  const WindowId id = desktop_->HandleOf(w);
  ASSERT_TRUE(id);

  std::optional<x11::Property> extents;
  Point inside;
  {
    auto lock = program_->Lock();
    const Atom frameExtents = program_->InternAtoms({"_NET_FRAME_EXTENTS"}).front();
    extents = program_->ReadProperty(w, frameExtents, 4, XA_CARDINAL);
    inside = InsideOrigin(*program_, w);
  }
  ASSERT_TRUE(extents && extents->items.size() == 4);
  const auto left = static_cast<int>(extents->items[0]);
  const auto right = static_cast<int>(extents->items[1]);
  const auto top = static_cast<int>(extents->items[2]);
  const auto bottom = static_cast<int>(extents->items[3]);
  ASSERT_GT(top, 0) << "openbox draws a title bar";

  // The user's place is the frame's corner (north-west gravity); the rectangle holds the frame.
  const Rect outer{200, 150, 200 + left + 300 + right, 150 + top + 200 + bottom};
  EXPECT_EQ(P().windows.WindowRect(id), outer);
  EXPECT_EQ(inside, (Point{200 + left, 150 + top}));
  EXPECT_EQ(P().windows.WindowAt({outer.left + 50, outer.top + top / 2}), id) << "title bar";
  EXPECT_EQ(P().windows.WindowAt({inside.x + 5, inside.y + 5}), id);
  EXPECT_EQ(P().windows.TopLevelWindows(), (std::vector{id}));
  EXPECT_EQ(P().windows.Parent(id), kNoWindow) << "the frame is not the window's parent";

  ASSERT_TRUE(P().windows.MoveWindow(id, {400, 300}));
  EXPECT_EQ(P().windows.WindowRect(id), outer.Offset(400 - outer.left, 300 - outer.top));
  ASSERT_TRUE(P().windows.ResizeWindow(id, 500, 350));
  EXPECT_EQ(P().windows.WindowRect(id), (Rect{400, 300, 900, 650}));
  XWindowAttributes a;
  auto lock = program_->Lock();
  ASSERT_TRUE(XGetWindowAttributes(D(), w, &a));
  EXPECT_EQ(a.width, 500 - left - right) << "the frame keeps its size, the inside gives";
  EXPECT_EQ(a.height, 350 - top - bottom);
}

TEST_F(X11DesktopTest, PropertiesReadAsProgramsWriteThem) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const Window w = MakeWindow({10, 10, 110, 110}, kRed);
  auto lock = program_->Lock();
  const std::vector<Atom> a = program_->InternAtoms(
      {"_NET_WM_NAME", "UTF8_STRING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"});
  // Only the old Latin-1 title, and a Latin-1 class.
  XDeleteProperty(D(), w, a[0]);
  const std::string latin1Title = "Caf\xE9 table";
  XChangeProperty(D(), w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1Title.data()),
                  static_cast<int>(latin1Title.size()));
  std::string instance = "na\xEFve";
  std::string klass = "Na\xEFve";
  XClassHint hint{instance.data(), klass.data()};
  XSetClassHint(D(), w, &hint);
  SetWindowType(*program_, w, WindowType::kDialog);
  program_->Sync();
  lock.unlock();

  const WindowId id = desktop_->HandleOf(w);
  EXPECT_EQ(P().windows.Title(id), "Caf\u00E9 table");
  EXPECT_EQ(P().windows.ClassName(id), "Na\u00EFve");
  EXPECT_EQ(P().windows.InstanceName(id), "na\u00EFve");
  EXPECT_EQ(P().windows.Type(id), WindowType::kDialog);
  EXPECT_FALSE(P().windows.IsMinimized(id));

  // The UTF-8 title wins over the old one; a window the desktop marks hidden is minimised.
  lock.lock();
  const std::string utf8Title = "Spider \u2660 table";
  XChangeProperty(D(), w, a[0], a[1], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8Title.data()),
                  static_cast<int>(utf8Title.size()));
  const long hidden = static_cast<long>(a[3]);
  XChangeProperty(D(), w, a[2], XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&hidden), 1);
  program_->Sync();
  lock.unlock();
  EXPECT_EQ(P().windows.Title(id), utf8Title);
  EXPECT_TRUE(P().windows.IsMinimized(id));
  EXPECT_TRUE(P().windows.IsVisible(id));
}

// A window manager's list that names a window which no longer exists (the window closed
// between the list's update and our look) yields the others, and ids that do not name a
// window give no handle.
TEST_F(X11DesktopTest, VanishedWindowsAreLeftOut) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const Window real = MakeWindow({10, 10, 110, 110}, kRed);
  const Window gone = MakeWindow({20, 20, 120, 120}, kGreen);
  auto lock = program_->Lock();
  // Pretend to be an EWMH window manager whose stacking list is one step behind.
  const std::vector<Atom> a =
      program_->InternAtoms({"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST_STACKING"});
  const Window check = XCreateSimpleWindow(D(), program_->Root(), -10, -10, 1, 1, 0, 0, 0);
  XChangeProperty(D(), check, a[0], XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(D(), program_->Root(), a[0], XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&check), 1);
  const Window stacking[] = {real, gone};  // bottom first
  XChangeProperty(D(), program_->Root(), a[1], XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(stacking), 2);
  XDestroyWindow(D(), gone);
  program_->Sync();
  lock.unlock();

  EXPECT_EQ(P().windows.TopLevelWindows(), (std::vector{desktop_->HandleOf(real)}));
  EXPECT_EQ(desktop_->HandleOf(gone), kNoWindow);
  EXPECT_EQ(desktop_->HandleOf(0x1FFFFFFF), kNoWindow);
  EXPECT_FALSE(P().windows.IsWindow(WindowId{gone}));
}

// X ids come back: a client that disconnects frees its range of ids, and the next client may
// get the same range and give its first window the id of the old client's first window.
TEST_F(X11DesktopTest, AReusedIdIsANewHandle) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const auto firstWindowOfANewClient = [&] {
    std::string error;
    auto client = x11::Connection::Open(server_->DisplayName(), error);
    EXPECT_NE(client, nullptr) << error;
    if (!client) return std::pair<std::unique_ptr<x11::Connection>, Window>{};
    auto lock = client->Lock();
    const Window w = XCreateSimpleWindow(client->Get(), client->Root(), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(client->Get(), w);
    client->Sync();
    lock.unlock();
    return std::pair{std::move(client), w};
  };

  auto [first, oldWindow] = firstWindowOfANewClient();
  const WindowId oldHandle = desktop_->HandleOf(oldWindow);
  ASSERT_TRUE(P().windows.IsWindow(oldHandle));
  first.reset();  // the client leaves; its window goes with it
  auto [second, newWindow] = firstWindowOfANewClient();
  if (newWindow != oldWindow) GTEST_SKIP() << "this server did not reuse the id";

  EXPECT_FALSE(P().windows.IsWindow(oldHandle));
  EXPECT_EQ(P().windows.WindowRect(oldHandle), std::nullopt);
  const WindowId newHandle = desktop_->HandleOf(newWindow);
  EXPECT_TRUE(P().windows.IsWindow(newHandle));
  EXPECT_NE(newHandle, oldHandle);
}

TEST_F(X11DesktopTest, ALostServerFailsCallsAndEndsNothing) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const WindowId w = desktop_->HandleOf(MakeWindow({10, 10, 110, 110}, kRed));
  ASSERT_TRUE(P().windows.IsWindow(w));
  program_.reset();
  server_.reset();  // the server ends

  EXPECT_EQ(P().screen.Capture({0, 0, 10, 10}), std::nullopt);
  EXPECT_TRUE(P().windows.TopLevelWindows().empty());
  EXPECT_FALSE(P().windows.IsWindow(w));
  EXPECT_EQ(P().windows.WindowAt({20, 20}), kNoWindow);
  EXPECT_EQ(P().windows.ForegroundWindow(), kNoWindow);
  EXPECT_FALSE(P().windows.ResizeWindow(w, 50, 50));
  P().input.MoveMouseAbsolute(100, 100);
  P().input.MouseButtonDown(MouseButton::kLeft);
  P().input.MouseButtonUp(MouseButton::kLeft);
  P().input.KeyDown(kKeyControl);
  EXPECT_FALSE(P().input.IsButtonDown(MouseButton::kLeft));
  EXPECT_TRUE(desktop_->ConnectionLost());
}

// Every pixel arrives in its place with its colour, whichever way the capture takes (the
// conversion works on groups of pixels, so widths that are no multiple of a group matter).
TEST_F(X11DesktopTest, BothWaysOfCapturingGiveEveryPixel) {
  struct Case {
    const char* name;
    bool serverSharesMemory;
    bool desktopUsesSharedMemory;
    X11Desktop::CaptureMethod expected;
  };
  const Case cases[] = {
      {"shared memory", true, true, X11Desktop::CaptureMethod::kSharedMemory},
      {"XGetImage on request", true, false, X11Desktop::CaptureMethod::kGetImage},
      {"server without MIT-SHM", false, true, X11Desktop::CaptureMethod::kGetImage},
  };
  Image pattern(200, 120);
  for (int y = 0; y < pattern.Height(); ++y)
    for (int x = 0; x < pattern.Width(); ++x)
      pattern.Set(x, y,
                  Rgb{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                      static_cast<std::uint8_t>((x + y) * 3)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(
        Start({.width = 640, .height = 480, .sharedMemory = c.serverSharesMemory},
              {.allowSharedMemory = c.desktopUsesSharedMemory}));
    EXPECT_EQ(desktop_->UsedCaptureMethod(), c.expected);
    {
      auto lock = program_->Lock();
      ASSERT_TRUE(
          MakeImageWindow(*program_, {100, 100, 300, 220}, pattern, "BrovikTest", "pattern"));
    }
    MakeWindow({600, 150, 700, 400}, kGreen);  // hangs off the right edge

    std::optional<Image> inside = P().screen.Capture({103, 105, 103 + 161, 105 + 50});
    ASSERT_TRUE(inside.has_value());
    EXPECT_TRUE(*inside == pattern.Crop(3, 5, 164, 55)) << "the pattern, pixel for pixel";

    std::optional<Image> edge = P().screen.Capture({590, 160, 660, 161});
    ASSERT_TRUE(edge.has_value());
    EXPECT_NE(edge->At(0, 0), kGreen);
    EXPECT_EQ(edge->At(10, 0), kGreen);
    EXPECT_EQ(edge->At(49, 0), kGreen);
    EXPECT_EQ(edge->At(50, 0), (Rgb{0, 0, 0})) << "off the screen";
    desktop_.reset();
    program_.reset();
    server_.reset();
  }
}

TEST_F(X11DesktopTest, PaletteDisplaysCaptureThroughTheColourMap) {
  ASSERT_NO_FATAL_FAILURE(Start({.width = 320, .height = 240, .depth = 8}));
  EXPECT_EQ(P().screen.BitsPerPixel(), 8);
  const Rgb asked{0x12, 0x9A, 0xE7};
  MakeWindow({10, 10, 60, 60}, asked);
  XColor shown{};
  {
    auto lock = program_->Lock();
    shown.pixel = PixelFor(*program_, asked);
    XQueryColor(D(), DefaultColormap(D(), program_->ScreenNumber()), &shown);
  }
  std::optional<Image> image = P().screen.Capture({20, 20, 21, 21});
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->At(0, 0), (Rgb{static_cast<std::uint8_t>(shown.red >> 8),
                                  static_cast<std::uint8_t>(shown.green >> 8),
                                  static_cast<std::uint8_t>(shown.blue >> 8)}));
}

// The play worker and the interface thread use one desktop at once. Without the desktop's own
// lock, Xlib mixes the two threads' requests and replies up (and aborts).
TEST_F(X11DesktopTest, TwoThreadsShareTheDesktop) {
  ASSERT_NO_FATAL_FAILURE(Start({.width = 640, .height = 480}));
  const WindowId w = desktop_->HandleOf(MakeWindow({100, 100, 300, 200}, kRed));
  constexpr int kRounds = 200;
  std::atomic<int> wrong{0};
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      const int x = 100 + i % 200;
      P().input.MoveMouseAbsolute(AbsoluteFromPixel(x, 640), AbsoluteFromPixel(150, 480));
      if (P().input.CursorPosition() != Point{x, 150}) ++wrong;
      if (P().windows.WindowAt({x, 150}) != w) ++wrong;
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    std::optional<Image> image = P().screen.Capture({100, 100, 300, 200});
    if (!image || image->At(i % 200, 50) != kRed) ++wrong;
    if (P().windows.WindowRect(w) != Rect{100, 100, 300, 200}) ++wrong;
    if (P().windows.TopLevelWindows() != std::vector{w}) ++wrong;
  }
  worker.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_FALSE(desktop_->ConnectionLost());
}

}  // namespace
}  // namespace brovik::testing

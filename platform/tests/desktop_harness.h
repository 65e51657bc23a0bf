#pragma once
// What the conformance tests need of a desktop beyond the engine's `Platform`: a way to make
// plain test windows, stack them, read the input they received, and act as the user's hand.
// Each backend supplies one harness; conformance_test.cpp runs every case against each.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "platform/window_event.h"

namespace brovik::testing {

struct TestWindowSpec {
  std::string className = {};
  std::string title = {};
  Rect rect = {};               // outer rectangle in SCREEN pixels, also for child windows
  WindowId parent = kNoWindow;  // kNoWindow for a top-level window
  Rgb colour = {};              // the window shows this colour only
  std::string instanceName = {};
  WindowType type = WindowType::kNormal;
};

class DesktopHarness {
 public:
  virtual ~DesktopHarness() = default;

  virtual Platform& GetPlatform() = 0;

  // A new shown window, topmost among its siblings, that records the input it receives.
  virtual WindowId CreateTestWindow(const TestWindowSpec& spec) = 0;
  virtual void DestroyTestWindow(WindowId w) = 0;
  virtual void Raise(WindowId w) = 0;
  virtual void Lower(WindowId w) = 0;
  virtual void Minimize(WindowId w) = 0;
  // Makes a top-level window the foreground window.
  virtual void Activate(WindowId w) = 0;

  // The input the window received since the last call, oldest first.
  virtual std::vector<WindowEvent> TakeEvents(WindowId w) = 0;

  // The user's hand.
  virtual void UserMoveCursor(Point screen) = 0;
  virtual void UserPress(MouseButton physical) = 0;
  virtual void UserRelease(MouseButton physical) = 0;
  virtual void SetButtonsSwapped(bool swapped) = 0;

  // Changes the display's depth; false when this backend cannot (the test is then skipped).
  virtual bool SetBitsPerPixel(int bitsPerPixel) = 0;

  virtual Rgb DesktopColour() const = 0;
  virtual Tick DoubleClickTimeMs() const = 0;
  virtual int DoubleClickDistance() const = 0;
};

struct HarnessFactory {
  std::string name;  // shown in the test names
  std::function<std::unique_ptr<DesktopHarness>()> make;

  // How test output names the parameter.
  friend void PrintTo(const HarnessFactory& factory, std::ostream* out) { *out << factory.name; }
};

// The simulated desktop's harness (sim_harness.cpp).
HarnessFactory SimHarnessFactory();

// The X11 desktop on a private Xvfb, with openbox as window manager and without any
// (x11_harness.cpp). A harness that cannot start its server is null (and the test fails).
HarnessFactory X11OpenboxHarnessFactory();
HarnessFactory X11BareHarnessFactory();

}  // namespace brovik::testing

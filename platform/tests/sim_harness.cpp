/*
 * Adapts the simulated desktop to the DesktopHarness interface. Each window made by
 * CreateTestWindow gets a RecordingClient that stores its input, and TakeEvents hands those events
 * out once. User actions and display settings go straight to SimDesktop. The double-click limits
 * are read from the same options the desktop was built with.
 */
#include <map>
#include <utility>

#include "platform/sim/sim_desktop.h"
#include "platform/tests/desktop_harness.h"

namespace brovik::testing {
namespace {

// A plain window that remembers its input.
class RecordingClient final : public sim::WindowClient {
 public:
  void Paint(Image& /*canvas*/) override {}  // the window colour is the whole look
  void OnInput(const WindowEvent& event) override { events.push_back(event); }

  std::vector<WindowEvent> events;
};

class SimHarness final : public DesktopHarness {
 public:
  Platform& GetPlatform() override { return desktop_.GetPlatform(); }

  WindowId CreateTestWindow(const TestWindowSpec& spec) override {
    auto client = std::make_shared<RecordingClient>();
    sim::WindowSpec w;
    w.className = spec.className;
    w.title = spec.title;
    w.rect = spec.rect;
    w.parent = spec.parent;
    w.colour = spec.colour;
    w.instanceName = spec.instanceName;
    w.type = spec.type;
    const WindowId id = desktop_.CreateWindow(w, client);
    // The map keeps the client alive and lets TakeEvents find it by id. DestroyTestWindow leaves
    // the entry in place, so a destroyed window's recorded events can still be taken.
    clients_[id] = client;
    return id;
  }
  void DestroyTestWindow(WindowId w) override { desktop_.DestroyWindow(w); }
  void Raise(WindowId w) override { desktop_.RaiseWindow(w); }
  void Lower(WindowId w) override { desktop_.LowerWindow(w); }
  void Minimize(WindowId w) override { desktop_.MinimizeWindow(w, true); }
  void Activate(WindowId w) override { desktop_.SetForegroundWindow(w); }

  std::vector<WindowEvent> TakeEvents(WindowId w) override {
    auto it = clients_.find(w);
    // Windows not made through CreateTestWindow have no client here and yield an empty list.
    if (it == clients_.end()) return {};
    // std::exchange returns the recorded events and leaves an empty vector behind, so no event is
    // returned twice.
    return std::exchange(it->second->events, {});
  }

  void UserMoveCursor(Point screen) override { desktop_.UserMoveCursor(screen); }
  void UserPress(MouseButton physical) override { desktop_.UserPressButton(physical); }
  void UserRelease(MouseButton physical) override { desktop_.UserReleaseButton(physical); }
  void SetButtonsSwapped(bool swapped) override { desktop_.SetButtonsSwapped(swapped); }

  bool SetBitsPerPixel(int bitsPerPixel) override {
    desktop_.SetBitsPerPixel(bitsPerPixel);
    // Success is judged by the depth the screen reports afterwards, so a depth the screen does not
    // adopt returns false.
    return desktop_.GetPlatform().screen.BitsPerPixel() == bitsPerPixel;
  }

  Rgb DesktopColour() const override { return sim::kDesktopColour; }
  Tick DoubleClickTimeMs() const override { return options_.doubleClickTimeMs; }
  int DoubleClickDistance() const override { return options_.doubleClickDistance; }

 private:
  // options_ must stay declared before desktop_: members are initialised in declaration order, and
  // desktop_ is built from options_.
  sim::SimOptions options_;
  sim::SimDesktop desktop_{options_};
  std::map<WindowId, std::shared_ptr<RecordingClient>> clients_;
};

}  // namespace

HarnessFactory SimHarnessFactory() {
  return {"Sim", [] { return std::make_unique<SimHarness>(); }};
}

}  // namespace brovik::testing

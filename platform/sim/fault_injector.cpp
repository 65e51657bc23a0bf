#include "platform/sim/fault_injector.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/random.h"

namespace brovik::sim {

namespace {

// Delays of delayed input.
constexpr Tick kInputDelayMinMs = 10;
constexpr Tick kInputDelayMaxMs = 300;
// How long a repaint lags behind a dropped card.
constexpr Tick kRepaintLagMinMs = 100;
constexpr Tick kRepaintLagMaxMs = 2000;
// How soon after a press on the game its mid-drag fault comes.
constexpr Tick kMidDragMaxMs = 400;
// How long transient window faults last (resized, minimised, covered, a second window).
constexpr Tick kShortFaultMinMs = 1000;
constexpr Tick kShortFaultMaxMs = 30000;
// How long a closed game stays closed before the user opens it again.
constexpr Tick kClosedMinMs = 5000;
constexpr Tick kClosedMaxMs = 60000;
// How long the display keeps another depth.
constexpr Tick kDepthMinMs = 2000;
constexpr Tick kDepthMaxMs = 60000;
// The user's hand: a click's hold, and a long hold.
constexpr Tick kUserClickMinMs = 30;
constexpr Tick kUserClickMaxMs = 200;
constexpr Tick kUserHoldMinMs = 1000;
constexpr Tick kUserHoldMaxMs = 5000;
// A fault that waits for queued input to be applied looks again this much later.
constexpr Tick kQueuedInputRetryMs = 10;
// Resized windows keep this share of the game's size at least, and grow to this share at most
// (in per cent).
constexpr int kResizeMinPercent = 50;
constexpr int kResizeMaxPercent = 130;
// Covering windows and second windows are at least this big on each side.
constexpr int kMinWindowSide = 40;
// One in this many closes is for good; one in this many depth changes is to 8 bits for good.
constexpr int kForGoodOneIn = 4;

constexpr std::array<const char*, kFaultKinds> kFaultNames = {
    "input-dropped",  "input-duplicated", "input-delayed",          "capture-failed",
    "repaint-lag",    "window-moved",     "window-resized",         "window-minimised",
    "window-covered", "window-closed",    "window-closed-for-good", "game-popup",
    "game-page",      "popup-mid-drag",   "window-moved-mid-drag",  "user-move",
    "user-click",     "user-hold",        "depth-changed",          "depth-changed-for-good",
    "second-window",
};

// The faults that get a chance every kFaultTickMs.
constexpr std::array<FaultKind, 10> kTickFaults = {
    FaultKind::kWindowMoved,   FaultKind::kWindowResized, FaultKind::kWindowMinimised,
    FaultKind::kWindowCovered, FaultKind::kWindowClosed,  FaultKind::kGamePopup,
    FaultKind::kGamePage,      FaultKind::kDepthChanged,  FaultKind::kSecondWindow,
    FaultKind::kCaptureFailed,
};
// The faults that may follow a press on the game.
constexpr std::array<FaultKind, 5> kMidDragFaults = {
    FaultKind::kPopupMidDrag, FaultKind::kWindowMovedMidDrag, FaultKind::kUserMove,
    FaultKind::kUserClick,    FaultKind::kUserHold,
};

// The class and look of the windows that cover the game.
constexpr char kCoverClass[] = "FaultCover";
constexpr Rgb kCoverColour{240, 240, 200};
// The look of a second window of the game's class: a blank page.
constexpr Rgb kSecondWindowColour{250, 250, 250};

// The generator of every decision (SplitMix64).
class FaultRng {
 public:
  explicit FaultRng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() { return MixBits(state_ += 0x9E3779B97F4A7C15ull); }
  // From lo to hi, both included.
  std::int64_t Between(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  // True with probability p.
  bool Chance(double p) {
    constexpr double kScale = 1.0 / 18446744073709551616.0;  // 2^-64
    return static_cast<double>(Next()) * kScale < p;
  }
  template <typename T, std::size_t N>
  T Pick(const std::array<T, N>& items) {
    return items[Next() % N];
  }

 private:
  std::uint64_t state_;
};

}  // namespace

const char* FaultKindName(FaultKind kind) {
  return kFaultNames[static_cast<std::size_t>(kind)];
}

struct FaultInjector::State : std::enable_shared_from_this<FaultInjector::State> {
  State(SimDesktop& d, FaultTarget& t, WindowId g, double r, std::uint64_t seed)
      : desktop(d), target(t), game(g), rate(std::clamp(r, 0.0, 1.0)), rng(seed) {
    if (const auto rect = d.GetPlatform().windows.WindowRect(g)) gameRect = *rect;
    bits = d.GetPlatform().screen.BitsPerPixel();
  }

  // Runs `action` `delayMs` from now on a desktop timer, while the injector lives.
  void After(Tick delayMs, std::function<void(State&)> action) {
    std::weak_ptr<State> weak = weak_from_this();
    desktop.SetDesktopTimer(delayMs, [weak, action = std::move(action)] {
      if (const auto self = weak.lock()) {
        std::lock_guard lock(self->mutex);
        action(*self);
      }
    });
  }

  // Runs `action` now, or as soon as no synthesised input is queued (see the header).
  void WhenInputApplied(std::function<void(State&)> action) {
    if (!desktop.InputQueued()) {
      action(*this);
      return;
    }
    After(kQueuedInputRetryMs,
          [action = std::move(action)](State& s) { s.WhenInputApplied(std::move(action)); });
  }

  std::size_t Begin(FaultKind kind, Tick end) {
    const Tick now = desktop.Now();
    faults.push_back(FaultRecord{kind, now, end < 0 ? FaultRecord::kNever : now + end});
    return faults.size() - 1;
  }
  void Instant(FaultKind kind) { Begin(kind, 0); }
  // A fault whose end is not known yet; End() sets it.
  std::size_t Open(FaultKind kind) {
    const std::size_t k = Begin(kind, 0);
    faults[k].end = FaultRecord::kNever;
    return k;
  }
  void End(std::size_t k) { faults[k].end = desktop.Now(); }

  Windows& GetWindows() { return desktop.GetPlatform().windows; }
  int ScreenWidth() { return desktop.GetPlatform().screen.Width(); }
  int ScreenHeight() { return desktop.GetPlatform().screen.Height(); }

  Point RandomScreenPoint() {
    return Point{static_cast<int>(rng.Between(0, ScreenWidth() - 1)),
                 static_cast<int>(rng.Between(0, ScreenHeight() - 1))};
  }

  // A top-left corner that keeps a window of this size on the screen where it can.
  Point RandomTopLeft(int width, int height) {
    return Point{static_cast<int>(rng.Between(0, std::max(0, ScreenWidth() - width))),
                 static_cast<int>(rng.Between(0, std::max(0, ScreenHeight() - height)))};
  }

  // A rectangle of at least kMinWindowSide on each side that overlaps `r`.
  Rect RandomRectOver(const Rect& r) {
    const int left =
        static_cast<int>(rng.Between(r.left - r.Width() / 2, r.right - kMinWindowSide));
    const int top =
        static_cast<int>(rng.Between(r.top - r.Height() / 2, r.bottom - kMinWindowSide));
    const int width = static_cast<int>(rng.Between(kMinWindowSide, r.Width()));
    const int height = static_cast<int>(rng.Between(kMinWindowSide, r.Height()));
    return Rect{left, top, left + width, top + height};
  }

  bool GameShown() {
    return game && GetWindows().IsWindow(game) && !GetWindows().IsMinimized(game);
  }

  // ----- the faults -----

  void Inject(FaultKind kind) {
    if (quiet) return;
    switch (kind) {
      case FaultKind::kWindowMoved:
      case FaultKind::kWindowMovedMidDrag:
        return WhenInputApplied([kind](State& s) { s.MoveGame(kind); });
      case FaultKind::kWindowResized:
        return WhenInputApplied([](State& s) { s.ResizeGame(); });
      case FaultKind::kWindowMinimised:
        return WhenInputApplied([](State& s) { s.MinimiseGame(); });
      case FaultKind::kWindowCovered:
        return WhenInputApplied([](State& s) { s.CoverGame(); });
      case FaultKind::kWindowClosed:
        return WhenInputApplied([](State& s) { s.CloseGame(); });
      case FaultKind::kSecondWindow:
        return WhenInputApplied([](State& s) { s.SecondWindow(); });
      case FaultKind::kUserMove:
      case FaultKind::kUserClick:
      case FaultKind::kUserHold:
        return WhenInputApplied([kind](State& s) { s.UserHand(kind); });
      case FaultKind::kGamePopup:
      case FaultKind::kPopupMidDrag:
        if (game && target.ShowPopup(rng.Next())) Instant(kind);
        return;
      case FaultKind::kGamePage:
        if (game && target.ShowPage(rng.Next())) Instant(kind);
        return;
      case FaultKind::kDepthChanged:
        return ChangeDepth();
      case FaultKind::kCaptureFailed:
        failNextCapture = true;
        return;
      default:
        return;  // the per-event faults are decided where their events happen
    }
  }

  void MoveGame(FaultKind kind) {
    if (quiet || !GameShown()) return;
    const Rect r = *GetWindows().WindowRect(game);
    const Point p = RandomTopLeft(r.Width(), r.Height());
    desktop.MoveWindow(game, r.Offset(p.x - r.left, p.y - r.top));
    Instant(kind);
  }

  void ResizeGame() {
    if (quiet || !GameShown()) return;
    const Rect r = *GetWindows().WindowRect(game);
    const int w = static_cast<int>(gameRect.Width() *
                                   rng.Between(kResizeMinPercent, kResizeMaxPercent) / 100);
    const int h = static_cast<int>(gameRect.Height() *
                                   rng.Between(kResizeMinPercent, kResizeMaxPercent) / 100);
    desktop.MoveWindow(game, Rect{r.left, r.top, r.left + w, r.top + h});
    const std::size_t k = Open(FaultKind::kWindowResized);
    const WindowId window = game;
    After(rng.Between(kShortFaultMinMs, kShortFaultMaxMs), [k, window](State& s) {
      s.WhenInputApplied([k, window](State& t) {
        if (const auto now = t.GetWindows().WindowRect(window))
          t.desktop.MoveWindow(window, Rect{now->left, now->top, now->left + t.gameRect.Width(),
                                            now->top + t.gameRect.Height()});
        t.End(k);
      });
    });
  }

  void MinimiseGame() {
    if (quiet || !GameShown()) return;
    desktop.MinimizeWindow(game, true);
    const std::size_t k = Open(FaultKind::kWindowMinimised);
    const WindowId window = game;
    After(rng.Between(kShortFaultMinMs, kShortFaultMaxMs), [k, window](State& s) {
      s.WhenInputApplied([k, window](State& t) {
        t.desktop.MinimizeWindow(window, false);
        t.desktop.SetForegroundWindow(window);
        t.End(k);
      });
    });
  }

  void CoverGame() {
    if (quiet || !GameShown()) return;
    WindowSpec spec;
    spec.className = kCoverClass;
    spec.title = "Covering window";
    spec.rect = RandomRectOver(*GetWindows().WindowRect(game));
    spec.colour = kCoverColour;
    const WindowId cover = desktop.CreateWindow(spec);
    if (!cover) return;
    if (rng.Chance(0.5)) desktop.SetForegroundWindow(cover);
    const std::size_t k = Open(FaultKind::kWindowCovered);
    After(rng.Between(kShortFaultMinMs, kShortFaultMaxMs), [k, cover](State& s) {
      s.WhenInputApplied([k, cover](State& t) {
        t.desktop.DestroyWindow(cover);
        t.End(k);
      });
    });
  }

  void CloseGame() {
    if (quiet || !game || !GetWindows().IsWindow(game)) return;
    const Rect r = *GetWindows().WindowRect(game);
    desktop.DestroyWindow(game);
    game = kNoWindow;
    if (rng.Between(1, kForGoodOneIn) == 1) {
      Begin(FaultKind::kWindowClosedForGood, -1);
      return;
    }
    const std::size_t k = Open(FaultKind::kWindowClosed);
    const Point p = RandomTopLeft(r.Width(), r.Height());
    const Rect reopened = r.Offset(p.x - r.left, p.y - r.top);
    After(rng.Between(kClosedMinMs, kClosedMaxMs), [k, reopened](State& s) {
      s.WhenInputApplied([k, reopened](State& t) {
        t.game = t.target.ReopenGame(reopened);
        t.End(k);
      });
    });
  }

  void SecondWindow() {
    if (quiet || !game) return;
    WindowSpec spec;
    spec.className = GetWindows().ClassName(game);
    spec.instanceName = GetWindows().InstanceName(game);
    spec.title = GetWindows().Title(game);
    const Point p = RandomTopLeft(gameRect.Width(), gameRect.Height());
    spec.rect = Rect{p.x, p.y, p.x + gameRect.Width(), p.y + gameRect.Height()};
    spec.colour = kSecondWindowColour;
    const WindowId second = desktop.CreateWindow(spec);
    if (!second) return;
    if (rng.Chance(0.5)) desktop.SetForegroundWindow(second);
    const std::size_t k = Open(FaultKind::kSecondWindow);
    After(rng.Between(kShortFaultMinMs, kShortFaultMaxMs), [k, second](State& s) {
      s.WhenInputApplied([k, second](State& t) {
        t.desktop.DestroyWindow(second);
        t.End(k);
      });
    });
  }

  void ChangeDepth() {
    if (quiet || depthChanged) return;
    const bool forGood = rng.Between(1, kForGoodOneIn) == 1;
    if (forGood) {
      desktop.SetBitsPerPixel(kPaletteBits);
      depthChanged = true;
      Begin(FaultKind::kDepthChangedForGood, -1);
      return;
    }
    desktop.SetBitsPerPixel(rng.Chance(0.5) ? kPaletteBits : kHighColourBits);
    depthChanged = true;
    const std::size_t k = Open(FaultKind::kDepthChanged);
    After(rng.Between(kDepthMinMs, kDepthMaxMs), [k](State& s) {
      s.desktop.SetBitsPerPixel(s.bits);
      s.depthChanged = false;
      s.End(k);
    });
  }

  void UserHand(FaultKind kind) {
    if (quiet) return;
    if (kind == FaultKind::kUserMove) {
      desktop.UserMoveCursor(RandomScreenPoint());
      Instant(kind);
      return;
    }
    if (userHeld) return;  // one hand
    const MouseButton button = rng.Chance(0.75) ? MouseButton::kLeft : MouseButton::kRight;
    desktop.UserMoveCursor(RandomScreenPoint());
    desktop.UserPressButton(button);
    userHeld = button;
    const std::size_t k = Open(kind);
    const Tick hold = kind == FaultKind::kUserClick ? rng.Between(kUserClickMinMs, kUserClickMaxMs)
                                                    : rng.Between(kUserHoldMinMs, kUserHoldMaxMs);
    After(hold, [k, button](State& s) {
      s.desktop.UserReleaseButton(button);
      s.userHeld.reset();
      s.End(k);
    });
  }

  // ----- the per-event faults -----

  InputFault DecideInput() {
    if (quiet || !rng.Chance(rate)) return {};
    switch (rng.Between(0, 2)) {
      case 0:
        Instant(FaultKind::kInputDropped);
        return {InputFault::Kind::kDrop, 0};
      case 1:
        Instant(FaultKind::kInputDuplicated);
        return {InputFault::Kind::kDuplicate, 0};
      default:
        Instant(FaultKind::kInputDelayed);
        return {InputFault::Kind::kDelay, rng.Between(kInputDelayMinMs, kInputDelayMaxMs)};
    }
  }

  bool DecideCapture() {
    if (quiet) return false;
    if (!std::exchange(failNextCapture, false) && !rng.Chance(rate)) return false;
    Instant(FaultKind::kCaptureFailed);
    return true;
  }

  void Delivered(const Delivery& d) {
    if (!d.synthesised) return;
    const bool button = d.kind != WindowEvent::Kind::kMouseMove;
    if (d.window != game) {
      if (d.kind == WindowEvent::Kind::kButtonUp) {
        ++watch.releasesElsewhere;
      } else if (button || d.buttonHeld) {
        ++watch.strayEvents;
        if (watch.firstStray < 0) watch.firstStray = d.time;
      } else {
        ++watch.pointerPasses;
      }
      return;
    }
    if (quiet) return;
    if (d.kind == WindowEvent::Kind::kButtonUp && rng.Chance(rate)) {
      desktop.HoldWindowPaint(game, d.time + rng.Between(kRepaintLagMinMs, kRepaintLagMaxMs));
      Instant(FaultKind::kRepaintLag);
    }
    if ((d.kind == WindowEvent::Kind::kButtonDown || d.kind == WindowEvent::Kind::kDoubleClick) &&
        rng.Chance(rate)) {
      const FaultKind kind = rng.Pick(kMidDragFaults);
      After(rng.Between(0, kMidDragMaxMs), [kind](State& s) { s.Inject(kind); });
    }
  }

  void OnTick() {
    if (quiet || !rng.Chance(rate)) return;
    Inject(rng.Pick(kTickFaults));
  }

  static constexpr int kPaletteBits = 8;
  static constexpr int kHighColourBits = 16;

  SimDesktop& desktop;
  FaultTarget& target;
  WindowId game;
  Rect gameRect;  // the game window's size as it was first
  int bits = 0;   // the display's depth as it was first
  double rate;
  FaultRng rng;
  bool quiet = false;
  bool failNextCapture = false;
  bool depthChanged = false;
  std::optional<MouseButton> userHeld;
  std::vector<FaultRecord> faults;
  InputWatch watch;
  TimerId tickTimer;
  // Guards the above for the accessors; the desktop's callbacks take it under the desktop's
  // lock, which they may call back into (so it is recursive).
  std::recursive_mutex mutex;
};

FaultInjector::FaultInjector(SimDesktop& desktop, FaultTarget& target, WindowId game, double rate,
                             std::uint64_t seed)
    : state_(std::make_shared<State>(desktop, target, game, rate, seed)) {
  std::weak_ptr<State> weak = state_;
  // Each hook runs with the desktop locked, then takes the injector's own lock.
  auto with = [weak](auto f) {
    return [weak, f] {
      const auto self = weak.lock();
      if (!self) return decltype(f(*self))();
      std::lock_guard lock(self->mutex);
      return f(*self);
    };
  };
  desktop.SetInputFaults([weak](const InputRecord&) {
    const auto self = weak.lock();
    if (!self) return InputFault{};
    std::lock_guard lock(self->mutex);
    return self->DecideInput();
  });
  desktop.SetCaptureFaults(with([](State& s) { return s.DecideCapture(); }));
  desktop.WatchDeliveries([weak](const Delivery& d) {
    const auto self = weak.lock();
    if (!self) return;
    std::lock_guard lock(self->mutex);
    self->Delivered(d);
  });
  state_->tickTimer =
      desktop.SetDesktopTimer(kFaultTickMs, with([](State& s) { s.OnTick(); }), kFaultTickMs);
}

FaultInjector::~FaultInjector() {
  SimDesktop& desktop = state_->desktop;
  desktop.SetInputFaults(nullptr);
  desktop.SetCaptureFaults(nullptr);
  desktop.WatchDeliveries(nullptr);
  desktop.KillTimer(state_->tickTimer);
}

void FaultInjector::Quiet() {
  std::lock_guard lock(state_->mutex);
  state_->quiet = true;
}

WindowId FaultInjector::GameWindow() const {
  std::lock_guard lock(state_->mutex);
  return state_->game;
}

std::vector<FaultRecord> FaultInjector::Faults() const {
  std::lock_guard lock(state_->mutex);
  return state_->faults;
}

InputWatch FaultInjector::Watch() const {
  std::lock_guard lock(state_->mutex);
  return state_->watch;
}

bool FaultInjector::UserHolds(MouseButton button) const {
  std::lock_guard lock(state_->mutex);
  return state_->userHeld == button;
}

}  // namespace brovik::sim

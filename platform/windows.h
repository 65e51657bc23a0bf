#pragma once
// The window services of the desktop: which windows exist, where they are, what they are
// called, and how they are stacked.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace brovik {

// A handle naming one window of the desktop. 0 names no window. A backend never hands out
// the same value for two windows during one run, so a handle of a destroyed window stays
// invalid (`Windows::IsWindow` answers false) instead of naming a newer window.
struct WindowId {
  std::uint64_t value = 0;

  constexpr explicit operator bool() const { return value != 0; }
  friend constexpr auto operator<=>(WindowId, WindowId) = default;
};

inline constexpr WindowId kNoWindow{};

// What a window is for, as the window manager is told (on X11 the first known entry of
// _NET_WM_WINDOW_TYPE). Windows that say nothing are kNormal. Only kNormal and kDialog windows
// are application windows that may show a game; the others are parts of the desktop (panels,
// docks, the desktop itself) or short-lived helpers (menus, tooltips, notifications).
enum class WindowType : std::uint8_t {
  kNormal,
  kDialog,
  kUtility,
  kToolbar,
  kMenu,
  kPopupMenu,
  kDropdownMenu,
  kCombo,
  kSplash,
  kDock,
  kDesktop,
  kTooltip,
  kNotification,
  kDragAndDrop,
};

// Every query accepts any handle: an unknown or destroyed window (or kNoWindow) gets the
// answer documented with the query, never undefined behaviour.
class Windows {
 public:
  virtual ~Windows() = default;

  // The top-level windows (children of the desktop window), topmost first, visible or not,
  // minimised or not.
  virtual std::vector<WindowId> TopLevelWindows() const = 0;

  // True while `w` names an existing window; the desktop window always exists.
  virtual bool IsWindow(WindowId w) const = 0;

  // True when the window and all its ancestors are shown. Unknown windows: false.
  virtual bool IsVisible(WindowId w) const = 0;

  // True when the window is minimised (iconified). A minimised window keeps its shown state:
  // IsVisible stays true for it, so callers test both. Unknown windows: false.
  virtual bool IsMinimized(WindowId w) const = 0;

  // The window's class as the program that made it names it. On X11 this is WM_CLASS, which
  // has two parts: the class name ("Chromium", "firefox-esr", "Google-chrome") and the
  // instance name ("chromium", "Navigator", "google-chrome"). Either may be empty; programs
  // differ in which part names them recognisably, so a caller that looks for a program tests
  // both. Unknown windows: empty strings.
  virtual std::string ClassName(WindowId w) const = 0;
  virtual std::string InstanceName(WindowId w) const = 0;
  // The window's title (UTF-8). Unknown windows: empty.
  virtual std::string Title(WindowId w) const = 0;
  // What the window is for. Unknown windows: kNormal.
  virtual WindowType Type(WindowId w) const = 0;

  // The outer rectangle (frame included) in screen pixels. Unknown windows: nullopt. A
  // minimised window keeps reporting the rectangle it has when restored.
  virtual std::optional<Rect> WindowRect(WindowId w) const = 0;

  // The deepest visible, non-minimised window whose rectangle holds the screen point: the
  // topmost top-level window there, then its topmost child there, and so on. A point on the
  // screen that no window covers gives the desktop window; a point off the screen gives
  // kNoWindow.
  virtual WindowId WindowAt(Point screen) const = 0;

  // The parent of a child window. Top-level windows, the desktop window and unknown windows
  // give kNoWindow.
  virtual WindowId Parent(WindowId w) const = 0;

  // All descendants of `w`, depth first: each child (topmost first) followed by its own
  // descendants. The desktop window's descendants are every window. Unknown: empty.
  virtual std::vector<WindowId> Descendants(WindowId w) const = 0;

  // The top-level window that receives keyboard input, or kNoWindow.
  virtual WindowId ForegroundWindow() const = 0;

  // The desktop (root) window: it covers the whole screen and is the parent of no handle
  // that `Parent` reports.
  virtual WindowId DesktopWindow() const = 0;

  // Gives the window a new outer size, keeping its top-left corner and its place in the
  // z-order. False (nothing changes) for unknown windows, the desktop window and negative
  // sizes.
  virtual bool ResizeWindow(WindowId w, int width, int height) = 0;

  // Moves the window so that the top-left corner of its outer rectangle lies at `topLeft`
  // (screen pixels), keeping its size and its place in the z-order. False (nothing changes)
  // for unknown windows and the desktop window.
  virtual bool MoveWindow(WindowId w, Point topLeft) = 0;
};

}  // namespace brovik

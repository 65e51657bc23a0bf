#pragma once
// The real desktop: an X server reached with Xlib. Windows are the window manager's clients
// (or the root's children when none runs), input goes through the XTEST extension, captures
// use the MIT shared-memory extension when they can (else XGetImage), and time is real time.
// This header needs no X11 headers.
//
// Threads: every part of the platform may be called from any thread (the play worker and the
// interface thread both do). The desktop has one connection of its own to the server and one
// lock around it: each call holds the lock for its whole sequence of requests (a resize that
// waits for the window manager lets go of it between looks). Xlib's own thread locking
// (XInitThreads) is not relied on.
//
// Errors: a window that vanishes between two calls gets the documented answer for unknown
// windows; X errors never end the process. When the server goes away every call fails
// (captures nullopt, windows unknown, input ignored) and ConnectionLost() turns true.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace brovik {

struct X11Options {
  std::string displayName = {};   // empty: the DISPLAY variable
  bool allowSharedMemory = true;  // false: every capture uses XGetImage
};

class X11Desktop final : public Desktop {
 public:
  enum class CaptureMethod : std::uint8_t { kSharedMemory, kGetImage };

  // Connects to the display. On failure returns null and a one-line reason in `error`.
  static std::unique_ptr<X11Desktop> Open(const X11Options& options, std::string& error);
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  Platform& GetPlatform() override;

  // How captures reach this process.
  CaptureMethod UsedCaptureMethod() const;
  // True once the connection to the X server is lost.
  bool ConnectionLost() const;
  // The display's name as Xlib reports it (":1", "host:0.0").
  std::string DisplayName() const;

  // The handle of an X window (for tools and tests that make windows themselves); kNoWindow
  // when there is no such window.
  WindowId HandleOf(unsigned long xWindow);
  // The X window a handle names; 0 for unknown handles.
  unsigned long XWindowOf(WindowId w);

  struct State;

 private:
  explicit X11Desktop(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace brovik

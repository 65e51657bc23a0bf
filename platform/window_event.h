#pragma once
// Input as a window receives it: after the window system has routed it (to the window under
// the pointer, to the window that grabbed the pointer, or to the foreground window for keys),
// mapped physical to logical buttons and recognised double clicks.

#include <cstdint>

#include "platform/geometry.h"
#include "platform/input.h"

namespace brovik {

// The logical buttons a window sees. With swapped buttons the physical right button arrives
// as kPrimary.
enum class LogicalButton : std::uint8_t { kPrimary, kSecondary, kMiddle };

struct WindowEvent {
  enum class Kind : std::uint8_t {
    kMouseMove,
    kButtonDown,
    kButtonUp,
    // Arrives in place of kButtonDown for a second press of the same button on the same
    // window within the double-click time and distance of the first. Its release is an
    // ordinary kButtonUp.
    kDoubleClick,
    kKeyDown,
    kKeyUp,
  };

  Kind kind = Kind::kMouseMove;
  // Pointer position in window coordinates: pixels from the top-left corner of the receiving
  // window's outer rectangle (may lie outside it while the window holds the pointer grab).
  Point position = {};
  LogicalButton button = LogicalButton::kPrimary;  // button events only
  VirtualKey key = 0;                              // key events only

  friend bool operator==(const WindowEvent&, const WindowEvent&) = default;
};

}  // namespace brovik

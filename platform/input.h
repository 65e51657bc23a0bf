#pragma once
// Synthesised input and the pointer's state, at the level of the window system: what is sent
// here reaches windows exactly as if the user had used the mouse or the keyboard.

#include <cstdint>

#include "platform/geometry.h"

namespace brovik {

// The PHYSICAL mouse buttons. The window system maps them to the logical buttons that windows
// see: with swapped buttons the physical right button acts as the primary one.
enum class MouseButton : std::uint8_t { kLeft, kRight, kMiddle };

// Keys by their virtual-key number (the common PC numbering: 0x11 Ctrl, 0x30 to 0x39 the
// digit keys, 0x41 to 0x5A the letters). A backend supports at least the two below.
using VirtualKey = int;
inline constexpr VirtualKey kKeyControl = 0x11;
inline constexpr VirtualKey kKeyZero = 0x30;

// Absolute pointer positions are normalised: 0 is the first pixel of the display and
// kAbsoluteMax its last, on each axis.
inline constexpr int kAbsoluteMax = 65535;

// The normalised coordinate of pixel `pixel` on an axis `extent` pixels long:
// floor(65535.0 / (extent - 1) * pixel), computed in double precision, division first.
// Pixel 960 of 1920 gives 32784.
int AbsoluteFromPixel(int pixel, int extent);

// The pixel that the normalised coordinate `absolute` lands on, on an axis `extent` pixels
// long: the smallest pixel p with AbsoluteFromPixel's exact value 65535 / (extent - 1) * p at
// least `absolute`, so that PixelFromAbsolute(AbsoluteFromPixel(p)) == p for every pixel of
// every display narrower than 32769 pixels. Results are clamped to [0, extent - 1].
int PixelFromAbsolute(int absolute, int extent);

class Input {
 public:
  virtual ~Input() = default;

  // Moves the pointer to the normalised position (each coordinate clamped to
  // [0, kAbsoluteMax]) of the display; see PixelFromAbsolute for the pixel it lands on.
  virtual void MoveMouseAbsolute(int x, int y) = 0;

  // Presses or releases a physical button where the pointer is.
  virtual void MouseButtonDown(MouseButton button) = 0;
  virtual void MouseButtonUp(MouseButton button) = 0;

  // Presses or releases a key; the foreground window receives it.
  virtual void KeyDown(VirtualKey key) = 0;
  virtual void KeyUp(VirtualKey key) = 0;

  // The pointer's position in screen pixels.
  virtual Point CursorPosition() const = 0;

  // True while the physical button is down, whether the user holds it or synthesised input
  // pressed it: there is one state per button, as in the window system.
  virtual bool IsButtonDown(MouseButton button) const = 0;

  // True when the user has swapped the buttons (the physical right button is primary).
  virtual bool ButtonsSwapped() const = 0;
};

}  // namespace brovik

#pragma once
// The engine's virtual keys as X keysyms, and back.

#include <X11/X.h>

#include "platform/input.h"

namespace brovik::x11 {

// The keysym a virtual key stands for (Ctrl, Shift, Alt, Enter, Escape, space, the digits and
// the letters); NoSymbol for any other key.
KeySym KeysymForVirtualKey(VirtualKey key);

// The virtual key of a keysym (letters in either case); 0 for a keysym without one.
VirtualKey VirtualKeyForKeysym(KeySym keysym);

}  // namespace brovik::x11

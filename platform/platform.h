#pragma once
// The desktop as the engine sees it. The engine receives one `Platform` and reaches the
// window system, the screen, input and time only through it; nothing is global, so a test
// can run as many engines on as many (simulated) desktops as it likes.
//
// Backends: platform/sim (a simulated desktop in virtual time, sim_desktop.h) and the real
// desktop (X11). `Platform` only refers to the parts; their owner (the backend object)
// outlives it.

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/windows.h"

namespace brovik {

struct Platform {
  Windows& windows;
  Screen& screen;
  Input& input;
  Clock& clock;
  RandomSource& random;
};

}  // namespace brovik

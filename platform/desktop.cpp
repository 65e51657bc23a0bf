/*
 * Picks the desktop from the environment: the X11 display that DISPLAY names, or null with a
 * reason when DISPLAY is unset or empty.
 */
#include "platform/desktop.h"

#include <cstdlib>

#include "platform/x11/x11_desktop.h"

namespace brovik {

std::unique_ptr<Desktop> OpenDesktop(std::string& error) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    error = "no desktop to play on: DISPLAY is not set (Brovik needs an X11 display)";
    return nullptr;
  }
  X11Options options;
  options.displayName = display;
  return X11Desktop::Open(options, error);
}

}  // namespace brovik

#pragma once
// The desktop this process runs on, chosen from its environment, so that programs need no
// window-system headers: today the X11 desktop named by DISPLAY.
//
//   std::string error;
//   std::unique_ptr<Desktop> desktop = OpenDesktop(error);
//   if (!desktop) { std::cerr << "brovik: " << error << "\n"; return 1; }
//   Engine engine(desktop->GetPlatform());

#include <memory>
#include <string>

#include "platform/platform.h"

namespace brovik {

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The platform the engine is given; it lives as long as the desktop.
  virtual Platform& GetPlatform() = 0;
};

// Opens the desktop of this session: the X display named by DISPLAY. On failure (DISPLAY not
// set, the display cannot be opened, the server lacks an extension input needs) returns null
// and a one-line reason in `error`.
std::unique_ptr<Desktop> OpenDesktop(std::string& error);

}  // namespace brovik

#pragma once
// Small tools for tests that act as X programs next to the X11 desktop: a colour's pixel
// value, a window's place, its ICCCM state, what a program tells the window manager, and a
// bounded wait for the window manager. All take the connection locked by the caller.

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/windows.h"
#include "platform/x11/x11_connection.h"

namespace brovik::testing {

// ICCCM WM_STATE values.
inline constexpr long kNormalState = 1;
inline constexpr long kIconicState = 3;

// The pixel value of a colour on the connection's screen: true-colour channels cut to the
// display's bits, palette colours allocated in the default colour map.
unsigned long PixelFor(x11::Connection& c, Rgb colour);

// Where the window's inside begins, in screen pixels.
Point InsideOrigin(x11::Connection& c, Window w);

std::optional<long> WmStateOf(x11::Connection& c, Window w);
void SetWmState(x11::Connection& c, Window w, long state);
bool WindowViewable(x11::Connection& c, Window w);

// WM_CLASS (both parts) and the title as WM_NAME and _NET_WM_NAME.
void SetNames(x11::Connection& c, Window w, const std::string& className,
              const std::string& instanceName, const std::string& title);

// _NET_WM_WINDOW_TYPE.
void SetWindowType(x11::Connection& c, Window w, WindowType type);

// Asks the window manager to put the window's outer corner at the rectangle's corner with the
// rectangle's inside size (the user's choice, which window managers keep).
void SetUserPlacement(x11::Connection& c, Window w, const Rect& rect);

// A shown top-level window that shows `image` (its top-left corner at the rectangle's corner,
// the rest in `fill`), undecorated, with the given class and title: the server paints it from a
// pixmap, so it needs no drawing by the caller. None when the server refuses.
Window MakeImageWindow(x11::Connection& c, const Rect& rect, const Image& image,
                       const std::string& className, const std::string& title, Rgb fill = {});

// Polls `done` (syncing the connection between looks) until it holds; false after `timeout`.
bool WaitUntil(x11::Connection& c, std::chrono::milliseconds timeout,
               const std::function<bool()>& done);

}  // namespace brovik::testing

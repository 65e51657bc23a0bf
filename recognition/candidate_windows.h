#pragma once
// Which top-level windows may show the game, which of them are web browsers, and whether the
// game is visible at its anchor.

#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/windows.h"

namespace brovik {

// A candidate must be wider and taller than this (pixels of its outer rectangle).
inline constexpr int kMinCandidateWidth = 450;
inline constexpr int kMinCandidateHeight = 400;

// The visible, not minimised application windows (of the normal or dialog type: no panel,
// dock, desktop, menu, tooltip, notification and the like) with a title, not of a Windows
// shell, tool or helper class, and larger than the minimum size; topmost first.
std::vector<WindowId> EnumerateCandidateWindows(const Windows& windows);

// True when the window at the anchor (window coordinates of `candidate`) belongs to
// `candidate` itself, so nothing covers the game there.
bool IsAnchorVisible(const Windows& windows, WindowId candidate, Point anchor);

// True for a window of a web browser that takes the 100 % zoom shortcut: the Chromium family
// (Chromium, Google Chrome, Microsoft Edge, Brave, Vivaldi, Opera), Firefox and Epiphany by
// either part of their X11 class (see Windows::ClassName), and Internet Explorer, Chromium and
// Firefox by their Windows class names. Names are compared without regard to case.
bool IsBrowserWindow(const Windows& windows, WindowId window);

// The browser test on the two parts of a window class.
bool IsBrowserClass(std::string_view className, std::string_view instanceName);

}  // namespace brovik

#pragma once
// Which top-level windows may show the game, and whether the game is visible at its anchor.

#include <vector>

#include "platform/windows.h"

namespace brovik {

// A candidate must be wider and taller than this (pixels of its outer rectangle).
inline constexpr int kMinCandidateWidth = 450;
inline constexpr int kMinCandidateHeight = 400;

// The visible, not minimised top-level windows with a title, not of a desktop shell, tool or
// helper class, and larger than the minimum size; topmost first.
std::vector<WindowId> EnumerateCandidateWindows(const Windows& windows);

// True when the window at the anchor (window coordinates of `candidate`) belongs to
// `candidate` itself, so nothing covers the game there.
bool IsAnchorVisible(const Windows& windows, WindowId candidate, int anchorX, int anchorY);

}  // namespace brovik

/*
 * Pairs each EWMH window-type atom name with the WindowType it reads as. Entries are kept in enum
 * order, so an entry's index equals its enumerator's value and the array can be indexed by a
 * WindowType.
 */
#pragma once
// The EWMH names of the window types (_NET_WM_WINDOW_TYPE), in the order of WindowType.

#include <array>
#include <string_view>
#include <utility>

#include "platform/windows.h"

namespace brovik::x11 {

inline constexpr std::array<std::pair<std::string_view, WindowType>, 14> kWindowTypeNames{{
    {"_NET_WM_WINDOW_TYPE_NORMAL", WindowType::kNormal},
    {"_NET_WM_WINDOW_TYPE_DIALOG", WindowType::kDialog},
    {"_NET_WM_WINDOW_TYPE_UTILITY", WindowType::kUtility},
    {"_NET_WM_WINDOW_TYPE_TOOLBAR", WindowType::kToolbar},
    {"_NET_WM_WINDOW_TYPE_MENU", WindowType::kMenu},
    {"_NET_WM_WINDOW_TYPE_POPUP_MENU", WindowType::kPopupMenu},
    {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", WindowType::kDropdownMenu},
    {"_NET_WM_WINDOW_TYPE_COMBO", WindowType::kCombo},
    {"_NET_WM_WINDOW_TYPE_SPLASH", WindowType::kSplash},
    {"_NET_WM_WINDOW_TYPE_DOCK", WindowType::kDock},
    {"_NET_WM_WINDOW_TYPE_DESKTOP", WindowType::kDesktop},
    {"_NET_WM_WINDOW_TYPE_TOOLTIP", WindowType::kTooltip},
    {"_NET_WM_WINDOW_TYPE_NOTIFICATION", WindowType::kNotification},
    {"_NET_WM_WINDOW_TYPE_DND", WindowType::kDragAndDrop},
}};

// Checked at compile time: the DIALOG entry at index 1 must hold a WindowType whose value is 1, so
// moving any entry fails the build.
static_assert([] {
  for (std::size_t i = 0; i < kWindowTypeNames.size(); ++i)
    if (static_cast<std::size_t>(kWindowTypeNames[i].second) != i) return false;
  return true;
}());

}  // namespace brovik::x11

/*
 * Filters the top-level windows down to those that could show the game, and checks by hit-testing
 * whether the game window is what lies under a given point. EnumerateCandidateWindows drops
 * hidden, minimised, untitled and too small windows, and windows whose cut class name or title
 * contains an ignored part. IsAnchorVisible asks which window is at a point and climbs its parents
 * to the top-level one.
 */
#include "recognition/covering_windows.h"

#include <array>
#include <string>
#include <string_view>

namespace brovik {

namespace {

// Classes of the Windows shell and of tools and helpers whose windows are never the game,
// tested as case-sensitive parts of the class name.
constexpr std::array<std::string_view, 40> kIgnoredClasses = {
    "ThumbnailClass",
    "Button",
    "Shell_TrayWnd",
    "Progman",
    "SysListView32",
    "SHELLDLL_DefView",
    "SysHeader",
    "CabinetWClass",
    "Desktop User Picture",
    "DV2ControlHost",
    "SideBar",
    "tooltips_class",
    "WorkerW",
    "Internet Explorer_Hidden",
    "ComboLBox",
    "ThumbnailStackClass",
    "#32770",
    "libBRDlg",
    "TCallMonitorForm",
    "HwndWrapper",
    "WindowsForms",
    "ACMON",
    "YahooBuddyMain",
    "ROCKETDOCK",
    "wndclass NumLock OSD",
    "BasicWindow",
    "TStarForm",
    "RfFloatingBar",
    "TForm1",
    "Afx:0000000000400000:0",
    "CompatWindowDesktop",
    "StartMenuSearchPane",
    "MagnifierWindow",
    "SymHTMLDialog",
    "Windows.UI.Core.CoreWindow",
    "PokkiSimpleAppClass",
    "OSKMainClass",
    "CisMainWizard",
    "OtakuSoftware",
    "Qt5QWindow",
};

// The same for the panels, docks, desktop windows, tooltips and notifications of the common
// Linux desktops (their X11 window classes), tested the same way.
constexpr std::array<std::string_view, 30> kIgnoredLinuxClasses = {
    "xfce4-panel",   "Xfce4-panel",   "xfdesktop",      "Xfdesktop",
    "xfce4-notifyd", "Xfce4-notifyd", "gnome-shell",    "Gnome-shell",
    "plasmashell",   "Plasmashell",   "lxpanel",        "Lxpanel",
    "lxqt-panel",    "Lxqt-panel",    "mate-panel",     "Mate-panel",
    "tint2",         "Tint2",         "polybar",        "Polybar",
    "plank",         "Plank",         "cairo-dock",     "Cairo-dock",
    "conky",         "Conky",         "desktop_window", "nautilus-desktop",
    "Tooltip",       "tooltip",
};

// A window whose title contains this anywhere is dropped; the test runs on the title after it is
// cut to kMaxTitleLength.
constexpr std::string_view kIgnoredTitle = "Microsoft Store";

// Titles and class names are read at most this long.
constexpr std::size_t kMaxTitleLength = 250;
// Matching runs on the cut strings, so an ignored part that begins past these lengths is not seen.
constexpr std::size_t kMaxClassNameLength = 100;

// The test is case-sensitive, which is why the Linux list carries both capitalisations of most
// names.
template <std::size_t N>
bool ContainsAny(std::string_view text, const std::array<std::string_view, N>& parts) {
  for (std::string_view part : parts)
    if (text.find(part) != std::string_view::npos) return true;
  return false;
}

}  // namespace

std::vector<WindowId> EnumerateCandidateWindows(const Windows& windows) {
  std::vector<WindowId> candidates;
  for (const WindowId w : windows.TopLevelWindows()) {
    if (!windows.IsVisible(w) || windows.IsMinimized(w)) continue;
    const std::string title = windows.Title(w).substr(0, kMaxTitleLength);
    // An untitled window is skipped even when its class is not ignored.
    if (title.empty()) continue;
    const std::string className = windows.ClassName(w).substr(0, kMaxClassNameLength);
    if (ContainsAny(className, kIgnoredClasses) || ContainsAny(className, kIgnoredLinuxClasses))
      continue;
    if (title.find(kIgnoredTitle) != std::string::npos) continue;
    const auto rect = windows.WindowRect(w);
    // Both sizes must exceed the minimum, so a window exactly 450 wide is rejected, as is one
    // whose rectangle cannot be read.
    if (!rect || rect->Width() <= kMinCandidateWidth || rect->Height() <= kMinCandidateHeight)
      continue;
    candidates.push_back(w);
  }
  return candidates;
}

bool IsAnchorVisible(const Windows& windows, WindowId candidate, int anchorX, int anchorY) {
  const auto rect = windows.WindowRect(candidate);
  if (!rect) return false;
  const WindowId desktop = windows.DesktopWindow();
  // The anchor is in window coordinates, so it is shifted by the outer rectangle's top-left
  // corner: a window at (100, 50) with anchor (700, 560) tests the screen point (800, 610).
  WindowId w = windows.WindowAt(Point{rect->left + anchorX, rect->top + anchorY});
  // Stops when the parent is null or the desktop, so w ends as the top-level window that owns the
  // point.
  while (w && w != desktop) {
    const WindowId parent = windows.Parent(w);
    if (!parent || parent == desktop) break;
    w = parent;
  }
  // A child control of the candidate counts as the candidate; any other window on top, or none
  // found, gives false.
  return w && w == candidate;
}

}  // namespace brovik

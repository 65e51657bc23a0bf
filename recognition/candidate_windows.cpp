#include "recognition/candidate_windows.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

namespace brovik {

namespace {

// Classes of the Windows shell and of tools and helpers whose windows are never the game,
// tested as case-sensitive parts of the class name. (On Linux the parts of the desktop are
// told apart by their window type instead.)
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

constexpr std::string_view kIgnoredTitle = "Microsoft Store";

// Titles and class names are read at most this long.
constexpr std::size_t kMaxTitleLength = 250;
constexpr std::size_t kMaxClassNameLength = 100;

// Browsers by the parts of their X11 class (lower case): a part names the browser when it is
// one of these names, or one of them followed by a dash and an edition ("google-chrome-beta",
// "firefox-esr", "vivaldi-stable").
constexpr std::array<std::string_view, 11> kBrowserClasses = {
    "chromium", "chromium-browser",  "google-chrome", "microsoft-edge", "brave-browser", "vivaldi",
    "opera",    "firefox",           "navigator",  // Firefox's instance name
    "epiphany", "org.gnome.epiphany"};
// Browsers by their Windows class names (lower case), which a class name contains.
constexpr std::array<std::string_view, 3> kBrowserWindowsClasses = {"ieframe", "chrome_widgetwin_1",
                                                                    "mozillawindowclass"};

std::string Lower(std::string_view text) {
  std::string out(text.substr(0, kMaxClassNameLength));
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

bool NamesBrowser(const std::string& part) {
  const auto named = [&part](std::string_view name) {
    return part == name ||
           (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '-');
  };
  const auto contains = [&part](std::string_view name) {
    return part.find(name) != std::string::npos;
  };
  return std::any_of(kBrowserClasses.begin(), kBrowserClasses.end(), named) ||
         std::any_of(kBrowserWindowsClasses.begin(), kBrowserWindowsClasses.end(), contains);
}

bool ContainsAny(std::string_view text, std::span<const std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [text](std::string_view part) { return text.find(part) != text.npos; });
}

// Windows that may show a game: applications' own windows, not parts of the desktop.
bool IsApplicationWindow(WindowType type) {
  return type == WindowType::kNormal || type == WindowType::kDialog;
}

}  // namespace

std::vector<WindowId> EnumerateCandidateWindows(const Windows& windows) {
  std::vector<WindowId> candidates;
  for (const WindowId w : windows.TopLevelWindows()) {
    if (!windows.IsVisible(w) || windows.IsMinimized(w)) continue;
    if (!IsApplicationWindow(windows.Type(w))) continue;
    const std::string title = windows.Title(w).substr(0, kMaxTitleLength);
    if (title.empty()) continue;
    const std::string className = windows.ClassName(w).substr(0, kMaxClassNameLength);
    if (ContainsAny(className, kIgnoredClasses)) continue;
    if (title.find(kIgnoredTitle) != std::string::npos) continue;
    const auto rect = windows.WindowRect(w);
    if (!rect || rect->Width() <= kMinCandidateWidth || rect->Height() <= kMinCandidateHeight)
      continue;
    candidates.push_back(w);
  }
  return candidates;
}

bool IsAnchorVisible(const Windows& windows, WindowId candidate, Point anchor) {
  const auto rect = windows.WindowRect(candidate);
  if (!rect) return false;
  const WindowId desktop = windows.DesktopWindow();
  WindowId w = windows.WindowAt(Point{rect->left, rect->top} + anchor);
  while (w && w != desktop) {
    const WindowId parent = windows.Parent(w);
    if (!parent || parent == desktop) break;
    w = parent;
  }
  return w && w == candidate;
}

bool IsBrowserClass(std::string_view className, std::string_view instanceName) {
  return NamesBrowser(Lower(className)) || NamesBrowser(Lower(instanceName));
}

bool IsBrowserWindow(const Windows& windows, WindowId window) {
  return IsBrowserClass(windows.ClassName(window), windows.InstanceName(window));
}

}  // namespace brovik

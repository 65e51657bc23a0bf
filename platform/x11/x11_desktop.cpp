#include "platform/x11/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/random.h"
#include "platform/real_clock.h"
#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_keys.h"
#include "platform/x11/x11_window_types.h"

namespace brovik {
namespace {

using x11::Connection;
using x11::kWindowTypeNames;

// ICCCM WM_STATE values.
constexpr unsigned long kWithdrawnState = 0;
constexpr unsigned long kIconicState = 3;

// Property reads, in 32-bit units.
constexpr long kMaxWindowListLength = 1 << 16;
constexpr long kMaxTextLength = 1 << 12;
constexpr long kMaxAtomListLength = 1 << 10;
constexpr long kWindowLength = 1;
constexpr long kWmStateLength = 2;
constexpr long kFrameExtentsLength = 4;

// The window manager's frames and helper windows lie this many levels above a client at most.
constexpr int kMaxFrameDepth = 4;

// How long a move or resize of a managed window waits for the window manager to carry it out,
// and how often it looks meanwhile.
constexpr std::chrono::milliseconds kWindowManagerWait{1000};
constexpr std::chrono::milliseconds kWindowManagerPoll{5};

// _NET_MOVERESIZE_WINDOW: which values the message carries, and who sends it (a pager-like
// tool, whose requests window managers carry out without second-guessing).
constexpr long kMoveResizeX = 1L << 8;
constexpr long kMoveResizeY = 1L << 9;
constexpr long kMoveResizeWidth = 1L << 10;
constexpr long kMoveResizeHeight = 1L << 11;
constexpr long kSourceIsTool = 2L << 12;

// X core buttons of the physical buttons, and their number in the pointer map.
constexpr unsigned kLeftButton = 1;
constexpr unsigned kMiddleButton = 2;
constexpr unsigned kRightButton = 3;
constexpr int kMaxPointerButtons = 256;
constexpr unsigned kCoreButtonsWithMask = 5;  // Button1Mask .. Button5Mask

constexpr unsigned XButtonOf(MouseButton b) {
  switch (b) {
    case MouseButton::kLeft:
      return kLeftButton;
    case MouseButton::kRight:
      return kRightButton;
    case MouseButton::kMiddle:
      break;
  }
  return kMiddleButton;
}

// How long an input call waits for the server to take its event in, and how often it looks.
// A window manager that watches clicks (click to focus) freezes the pointer at a press until it
// has looked at it, so the press, and everything after it, reaches windows and the pointer's
// state a moment later.
constexpr std::chrono::milliseconds kInputSettleWait{250};
constexpr std::chrono::milliseconds kInputSettlePoll{1};

constexpr int kKeymapBits = 8;

// Logical pixels per inch when the desktop says nothing (Xft.dpi).
constexpr int kDefaultDpi = 96;
constexpr int kMinDpi = 24;
constexpr int kMaxDpi = 960;

// Window handles. A handle carries the X window id in its low 32 bits (X ids have 29) and a
// generation in the high 32 bits. An id gets a new generation each time it is seen again after
// its window was destroyed, so the handle of a destroyed window never names a later window that
// the server gives the same id (ids are reused when a client disconnects and another takes its
// place). The desktop learns of destruction through DestroyNotify, which it selects on every
// window it hands out; the root window's handle is its bare id.
class HandleTable {
 public:
  static constexpr int kGenerationShift = 32;
  static constexpr std::uint64_t kIdMask = 0xFFFFFFFFull;

  explicit HandleTable(Window root) : root_(root) {}

  WindowId Root() const { return WindowId{root_}; }

  std::optional<WindowId> Find(Window w) const {
    if (w == root_) return Root();
    auto it = generations_.find(w);
    if (it == generations_.end()) return std::nullopt;
    return Make(w, it->second);
  }

  WindowId Add(Window w) {
    auto [it, added] = generations_.emplace(w, nextGeneration_);
    if (added) ++nextGeneration_;
    return Make(w, it->second);
  }

  std::optional<Window> Resolve(WindowId id) const {
    if (!id) return std::nullopt;
    if (id.value == root_) return root_;
    const auto w = static_cast<Window>(id.value & kIdMask);
    const auto generation = static_cast<std::uint32_t>(id.value >> kGenerationShift);
    auto it = generations_.find(w);
    if (it == generations_.end() || it->second != generation) return std::nullopt;
    return w;
  }

  void Forget(Window w) { generations_.erase(w); }

 private:
  static WindowId Make(Window w, std::uint32_t generation) {
    return WindowId{(std::uint64_t{generation} << kGenerationShift) | (w & kIdMask)};
  }

  Window root_;
  std::unordered_map<Window, std::uint32_t> generations_;
  std::uint32_t nextGeneration_ = 1;
};

struct Atoms {
  Atom wmState = None;
  Atom utf8String = None;
  Atom netSupported = None;
  Atom netSupportingWmCheck = None;
  Atom netClientListStacking = None;
  Atom netActiveWindow = None;
  Atom netFrameExtents = None;
  Atom netWmName = None;
  Atom netWmState = None;
  Atom netWmStateHidden = None;
  Atom netWmWindowType = None;
  Atom netMoveResizeWindow = None;
  std::array<Atom, kWindowTypeNames.size()> windowTypes{};

  static Atoms Intern(Connection& c) {
    std::vector<std::string_view> names{"WM_STATE",
                                        "UTF8_STRING",
                                        "_NET_SUPPORTED",
                                        "_NET_SUPPORTING_WM_CHECK",
                                        "_NET_CLIENT_LIST_STACKING",
                                        "_NET_ACTIVE_WINDOW",
                                        "_NET_FRAME_EXTENTS",
                                        "_NET_WM_NAME",
                                        "_NET_WM_STATE",
                                        "_NET_WM_STATE_HIDDEN",
                                        "_NET_WM_WINDOW_TYPE",
                                        "_NET_MOVERESIZE_WINDOW"};
    for (const auto& [name, type] : kWindowTypeNames) names.push_back(name);
    const std::vector<Atom> a = c.InternAtoms(names);
    Atoms out;
    std::size_t i = 0;
    for (Atom* field :
         {&out.wmState, &out.utf8String, &out.netSupported, &out.netSupportingWmCheck,
          &out.netClientListStacking, &out.netActiveWindow, &out.netFrameExtents, &out.netWmName,
          &out.netWmState, &out.netWmStateHidden, &out.netWmWindowType, &out.netMoveResizeWindow})
      *field = a[i++];
    for (Atom& type : out.windowTypes) type = a[i++];
    return out;
  }
};

// A window's place: the outer corner relative to its parent, its inside size and its border.
struct Geometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int border = 0;
  bool viewable = false;
  bool mapped = false;
  bool inputOnly = false;
  bool overrideRedirect = false;

  // The outer rectangle when the parent's inside origin is at `parentOrigin` (root pixels).
  Rect Outer(Point parentOrigin) const {
    return Rect{parentOrigin.x + x, parentOrigin.y + y, parentOrigin.x + x + width + 2 * border,
                parentOrigin.y + y + height + 2 * border};
  }
  // Where the window's own inside begins, for the same parent origin.
  Point Origin(Point parentOrigin) const {
    return Point{parentOrigin.x + x + border, parentOrigin.y + y + border};
  }
};

int ReadDpi(Display* d) {
  const char* resources = XResourceManagerString(d);
  if (!resources) return kDefaultDpi;
  constexpr std::string_view kKey = "Xft.dpi:";
  const std::string_view all(resources);
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    double dpi = 0;
    if (std::from_chars(line.data(), line.data() + line.size(), dpi).ec != std::errc()) break;
    const long rounded = std::lround(dpi);
    if (rounded >= kMinDpi && rounded <= kMaxDpi) return static_cast<int>(rounded);
    break;
  }
  return kDefaultDpi;
}

int ReadBitsPerPixel(Display* d, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(d, &count);
  int bits = depth;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  if (formats) XFree(formats);
  return bits;
}

}  // namespace

struct X11Desktop::State {
  State(std::unique_ptr<Connection> c, const X11Options& options)
      : connection(std::move(c)),
        display(connection->Get()),
        root(connection->Root()),
        atoms(Atoms::Intern(*connection)),
        handles(root),
        capture(*connection, options.allowSharedMemory),
        windowsPart(*this),
        screenPart(*this),
        inputPart(*this),
        platform{windowsPart, screenPart, inputPart, clock, random} {
    const int screen = connection->ScreenNumber();
    width = DisplayWidth(display, screen);
    height = DisplayHeight(display, screen);
    bitsPerPixel = ReadBitsPerPixel(display, DefaultDepth(display, screen));
    dpi = ReadDpi(display);
    // Size changes of the screen arrive as ConfigureNotify of the root.
    XSelectInput(display, root, StructureNotifyMask);
    // Synthesised input keeps working while another client grabs the server.
    XTestGrabControl(display, True);
    connection->Sync();
  }

  // ----- with the connection locked -----

  // Reads what the server has to say (destroyed windows, screen size, keyboard mapping): one
  // round trip.
  void Refresh() {
    connection->Sync();
    DrainEvents();
  }

  // Handles the events read so far; reads nothing from the server.
  void DrainEvents() {
    connection->DrainEvents([this](const XEvent& e) {
      switch (e.type) {
        case DestroyNotify:
          handles.Forget(e.xdestroywindow.window);
          break;
        case ConfigureNotify:
          if (e.xconfigure.window == root) {
            width = e.xconfigure.width;
            height = e.xconfigure.height;
          }
          break;
        case MappingNotify: {
          XMappingEvent mapping = e.xmapping;
          XRefreshKeyboardMapping(&mapping);
          break;
        }
        default:
          break;
      }
    });
  }

  std::optional<Window> Resolve(WindowId id) const {
    if (connection->Lost()) return std::nullopt;
    return handles.Resolve(id);
  }

  // Handles for windows, watching those not watched yet. Windows that are gone are left out.
  std::vector<WindowId> Watch(const std::vector<Window>& windows) {
    std::vector<std::pair<Window, unsigned long>> fresh;
    for (Window w : windows) {
      if (handles.Find(w)) continue;
      fresh.emplace_back(w, connection->NextSerial());
      XSelectInput(display, w, StructureNotifyMask);
    }
    if (!fresh.empty()) {
      const std::vector<x11::ErrorRecord> errors = connection->Sync();
      for (const auto& [w, serial] : fresh)
        if (!Connection::Failed(errors, serial)) handles.Add(w);
    }
    std::vector<WindowId> out;
    for (Window w : windows)
      if (std::optional<WindowId> id = handles.Find(w)) out.push_back(*id);
    return out;
  }

  WindowId WatchOne(Window w) {
    if (w == None) return kNoWindow;
    const std::vector<WindowId> ids = Watch({w});
    return ids.empty() ? kNoWindow : ids.front();
  }

  struct Tree {
    Window parent = None;
    std::vector<Window> children;  // bottom to top, as the server stacks them
  };
  std::optional<Tree> QueryTree(Window w) {
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &rootReturn, &parent, &children, &count)) return std::nullopt;
    Tree t{parent, std::vector<Window>(children, children + count)};
    if (children) XFree(children);
    return t;
  }

  std::optional<Geometry> GetGeometry(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a)) return std::nullopt;
    return Geometry{a.x,
                    a.y,
                    a.width,
                    a.height,
                    a.border_width,
                    a.map_state == IsViewable,
                    a.map_state != IsUnmapped,
                    a.c_class == InputOnly,
                    a.override_redirect != False};
  }

  // Where the window's inside begins, in root pixels.
  std::optional<Point> Origin(Window w) {
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child)) return std::nullopt;
    return Point{x, y};
  }

  std::optional<unsigned long> WmState(Window w) {
    std::optional<x11::Property> p =
        connection->ReadProperty(w, atoms.wmState, kWmStateLength, atoms.wmState);
    if (!p || p->format != 32 || p->items.empty()) return std::nullopt;
    return p->items.front();
  }

  std::vector<unsigned long> ReadList(Window w, Atom property, long length, Atom type) {
    std::optional<x11::Property> p = connection->ReadProperty(w, property, length, type);
    if (!p || p->format != 32) return {};
    return p->items;
  }

  // True while an EWMH window manager runs: the root names a check window that names itself.
  bool WindowManagerRuns() {
    const std::vector<unsigned long> check =
        ReadList(root, atoms.netSupportingWmCheck, kWindowLength, XA_WINDOW);
    if (check.empty() || check.front() == None) return false;
    const std::vector<unsigned long> self =
        ReadList(check.front(), atoms.netSupportingWmCheck, kWindowLength, XA_WINDOW);
    return !self.empty() && self.front() == check.front();
  }

  bool WindowManagerSupports(Atom feature) {
    const std::vector<unsigned long> supported =
        ReadList(root, atoms.netSupported, kMaxAtomListLength, XA_ATOM);
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
  }

  // The client window of a child of the root: the root child itself when it carries WM_STATE
  // or when nothing below it does (no window manager), else the window below it that does
  // (the root child is a window manager's frame).
  Window ClientOf(Window rootChild) {
    if (WmState(rootChild)) return rootChild;
    std::vector<Window> level{rootChild};
    for (int depth = 0; depth < kMaxFrameDepth && !level.empty(); ++depth) {
      std::vector<Window> next;
      for (Window w : level) {
        std::optional<Tree> t = QueryTree(w);
        if (!t) continue;
        for (Window c : t->children) {
          if (WmState(c)) return c;
          next.push_back(c);
        }
      }
      level = std::move(next);
    }
    return rootChild;
  }

  // A top-level window: a client of the window manager, or a child of the root.
  bool IsTopLevel(Window w, Window parent) { return parent == root || WmState(w).has_value(); }

  // The top-level window that `w` belongs to (itself when it is one); None when gone.
  Window TopLevelOf(Window w) {
    for (Window current = w; current != None && current != root;) {
      if (WmState(current)) return current;
      std::optional<Tree> t = QueryTree(current);
      if (!t) return None;
      if (t->parent == root) return ClientOf(current);
      current = t->parent;
    }
    return None;
  }

  // The child of the root that holds `w` (its frame, when a window manager runs).
  std::optional<Window> RootChildOf(Window w) {
    for (Window current = w; current != None;) {
      std::optional<Tree> t = QueryTree(current);
      if (!t) return std::nullopt;
      if (t->parent == root) return current;
      current = t->parent;
    }
    return std::nullopt;
  }

  // The top-level windows, topmost first: the window manager's clients in its stacking order,
  // or without one the root's children that are not menus or tooltips (override-redirect) and
  // not withdrawn.
  std::vector<Window> TopLevels() {
    if (WindowManagerRuns()) {
      std::optional<x11::Property> p = connection->ReadProperty(root, atoms.netClientListStacking,
                                                                kMaxWindowListLength, XA_WINDOW);
      if (p && p->format == 32) {
        std::vector<Window> out(p->items.rbegin(), p->items.rend());  // the list is bottom first
        return out;
      }
    }
    std::vector<Window> out;
    std::optional<Tree> t = QueryTree(root);
    if (!t) return out;
    for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) {
      std::optional<Geometry> g = GetGeometry(*it);
      if (!g || g->overrideRedirect || g->inputOnly) continue;
      const Window client = ClientOf(*it);
      const std::optional<unsigned long> state = WmState(client);
      if (state && *state == kWithdrawnState) continue;
      out.push_back(client);
    }
    return out;
  }

  // Iconified (WM_STATE) or hidden (_NET_WM_STATE).
  bool Minimised(Window client) {
    const std::optional<unsigned long> state = WmState(client);
    if (state && *state == kIconicState) return true;
    const std::vector<unsigned long> netState =
        ReadList(client, atoms.netWmState, kMaxAtomListLength, XA_ATOM);
    return std::find(netState.begin(), netState.end(), atoms.netWmStateHidden) != netState.end();
  }

  // A top-level window is shown while it is minimised or its frame is on the screen; another
  // window while it and every window up to its top-level window are mapped and that one is
  // shown.
  bool Shown(Window w) {
    if (w == root) return true;
    for (Window current = w;;) {
      std::optional<Geometry> g = GetGeometry(current);
      std::optional<Tree> t = QueryTree(current);
      if (!g || !t) return false;
      if (IsTopLevel(current, t->parent)) {
        if (Minimised(current)) return true;
        if (t->parent == root) return g->viewable;
        std::optional<Window> frame = RootChildOf(current);
        std::optional<Geometry> frameGeometry =
            frame ? GetGeometry(*frame) : std::optional<Geometry>();
        return frameGeometry && frameGeometry->viewable && g->mapped;
      }
      if (!g->mapped) return false;
      current = t->parent;
    }
  }

  // The outer rectangle: the window's own with its border, for a top-level window widened by
  // the frame the window manager reports (_NET_FRAME_EXTENTS) or, failing that, the frame
  // window around it.
  std::optional<Rect> OuterRect(Window w) {
    if (w == root) return Rect{0, 0, width, height};
    std::optional<Geometry> g = GetGeometry(w);
    std::optional<Point> origin = Origin(w);
    std::optional<Tree> t = QueryTree(w);
    if (!g || !origin || !t) return std::nullopt;
    const Rect own{origin->x - g->border, origin->y - g->border, origin->x + g->width + g->border,
                   origin->y + g->height + g->border};
    if (t->parent == root || !WmState(w)) return own;
    const std::vector<unsigned long> extents =
        ReadList(w, atoms.netFrameExtents, kFrameExtentsLength, XA_CARDINAL);
    if (extents.size() == 4) {  // left, right, top, bottom
      const auto e = [&](std::size_t i) { return static_cast<int>(extents[i]); };
      return Rect{own.left - e(0), own.top - e(2), own.right + e(1), own.bottom + e(3)};
    }
    std::optional<Window> frame = RootChildOf(w);
    std::optional<Geometry> fg = frame ? GetGeometry(*frame) : std::optional<Geometry>();
    if (!fg) return own;
    return fg->Outer(Point{0, 0});
  }

  // The deepest shown window under `p` among the children of `w`, whose inside begins at
  // `origin` and is visible within `clip`; `w` itself when no child holds the point.
  Window DeepestAt(Window w, Point origin, const Rect& clip, Point p) {
    std::optional<Tree> t = QueryTree(w);
    if (!t) return w;
    for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) {
      std::optional<Geometry> g = GetGeometry(*it);
      if (!g || !g->viewable || g->inputOnly) continue;
      const Rect visible = g->Outer(origin).Intersect(clip);
      if (!visible.Contains(p)) continue;
      const Point inner = g->Origin(origin);
      const Rect inside{inner.x, inner.y, inner.x + g->width, inner.y + g->height};
      const Rect childClip = inside.Intersect(visible);
      if (!childClip.Contains(p)) return *it;  // on its border
      return DeepestAt(*it, inner, childClip, p);
    }
    return w;
  }

  // The window under a screen point, by the server's real stacking (menus and tooltips
  // included, windows that take no drawing such as input-only ones left out).
  Window WindowAt(Point p) {
    std::optional<Tree> t = QueryTree(root);
    if (!t) return root;
    for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) {
      std::optional<Geometry> g = GetGeometry(*it);
      if (!g || !g->viewable || g->inputOnly) continue;
      const Rect outer = g->Outer(Point{0, 0});
      if (!outer.Contains(p)) continue;
      const Window client = ClientOf(*it);
      if (client != *it && Minimised(client)) continue;
      if (client == *it) return DeepestAt(client, g->Origin(Point{0, 0}), outer, p);
      std::optional<Geometry> cg = GetGeometry(client);
      std::optional<Point> origin = Origin(client);
      if (!cg || !origin) continue;
      const Rect inside =
          Rect{origin->x, origin->y, origin->x + cg->width, origin->y + cg->height}.Intersect(
              outer);
      if (!inside.Contains(p)) return client;  // on the frame
      return DeepestAt(client, *origin, inside, p);
    }
    return root;
  }

  void CollectDescendants(Window w, std::vector<Window>& out) {
    std::optional<Tree> t = QueryTree(w);
    if (!t) return;
    for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) {
      out.push_back(*it);
      CollectDescendants(*it, out);
    }
  }

  std::string Text(Window w, Atom property) {
    std::optional<x11::Property> p = connection->ReadProperty(w, property, kMaxTextLength);
    if (!p || p->format != 8) return {};
    std::string text(p->bytes.begin(), p->bytes.end());
    if (p->type == XA_STRING) return x11::Latin1ToUtf8(text);
    if (p->type == atoms.utf8String) return text;
    // COMPOUND_TEXT and other encodings: Xlib converts what the locale allows.
    XTextProperty encoded{p->bytes.data(), p->type, p->format, p->bytes.size()};
    char** list = nullptr;
    int count = 0;
    std::string out;
    if (Xutf8TextPropertyToTextList(display, &encoded, &list, &count) >= Success && list) {
      if (count > 0 && list[0]) out = list[0];
      XFreeStringList(list);
    }
    return out;
  }

  std::pair<std::string, std::string> ClassHint(Window w) {
    XClassHint hint{nullptr, nullptr};
    if (!XGetClassHint(display, w, &hint)) return {};
    std::pair<std::string, std::string> out{hint.res_class ? hint.res_class : "",
                                            hint.res_name ? hint.res_name : ""};
    if (hint.res_class) XFree(hint.res_class);
    if (hint.res_name) XFree(hint.res_name);
    return {x11::Latin1ToUtf8(out.first), x11::Latin1ToUtf8(out.second)};
  }

  // Sends a move and/or resize of `w` to its outer rectangle `target` and waits for it to take
  // effect. `lock` is the caller's hold on the connection; it is let go while waiting.
  bool Reshape(std::unique_lock<std::mutex>& lock, Window w, const Rect& target, bool move,
               bool resize) {
    std::optional<Rect> before = OuterRect(w);
    std::optional<Geometry> g = GetGeometry(w);
    std::optional<Tree> t = QueryTree(w);
    if (!before || !g || !t) return false;
    if (*before == target) return true;
    // What the frame and border add around the inside.
    const int insideWidth = target.Width() - (before->Width() - g->width);
    const int insideHeight = target.Height() - (before->Height() - g->height);
    if (insideWidth < 1 || insideHeight < 1) return false;  // X windows are never empty

    // A client of a window manager (also one that a tool marked minimised without one).
    const bool managed = WmState(w).has_value();
    const bool viaWindowManager = managed && WindowManagerRuns();
    if (viaWindowManager && WindowManagerSupports(atoms.netMoveResizeWindow)) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = atoms.netMoveResizeWindow;
      e.xclient.format = 32;
      // North-west gravity: x and y place the frame's outer corner.
      e.xclient.data.l[0] = NorthWestGravity | kSourceIsTool |
                            (move ? kMoveResizeX | kMoveResizeY : 0) |
                            (resize ? kMoveResizeWidth | kMoveResizeHeight : 0);
      e.xclient.data.l[1] = target.left;
      e.xclient.data.l[2] = target.top;
      e.xclient.data.l[3] = insideWidth;
      e.xclient.data.l[4] = insideHeight;
      XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
      XWindowChanges changes{};
      unsigned mask = 0;
      if (move) {
        // Children are placed relative to their parent's inside; top-level windows (and the
        // frame a window manager puts around them) by their outer corner.
        Point parentOrigin{0, 0};
        if (!managed) {
          std::optional<Point> o = Origin(t->parent);
          if (!o) return false;
          parentOrigin = *o;
        }
        changes.x = target.left - parentOrigin.x;
        changes.y = target.top - parentOrigin.y;
        mask |= CWX | CWY;
      }
      if (resize) {
        changes.width = insideWidth;
        changes.height = insideHeight;
        mask |= CWWidth | CWHeight;
      }
      const unsigned long serial = connection->NextSerial();
      XConfigureWindow(display, w, mask, &changes);
      if (Connection::Failed(connection->Sync(), serial)) return false;
    }
    if (!viaWindowManager) return true;

    // The window manager carries the request out in its own time.
    const auto deadline = std::chrono::steady_clock::now() + kWindowManagerWait;
    std::optional<Rect> now = before;
    while (true) {
      Refresh();
      now = OuterRect(w);
      if (!now || *now == target || std::chrono::steady_clock::now() >= deadline) break;
      lock.unlock();
      std::this_thread::sleep_for(kWindowManagerPoll);
      lock.lock();
    }
    return now && *now != *before;
  }

  // ----- the platform's parts -----

  class X11Windows final : public Windows {
   public:
    explicit X11Windows(State& s) : s_(s) {}

    std::vector<WindowId> TopLevelWindows() const override {
      auto lock = s_.Begin();
      if (s_.connection->Lost()) return {};
      return s_.Watch(s_.TopLevels());
    }
    bool IsWindow(WindowId w) const override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      return x && (*x == s_.root || s_.GetGeometry(*x));
    }
    bool IsVisible(WindowId w) const override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      return x && s_.Shown(*x);
    }
    bool IsMinimized(WindowId w) const override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      if (!x || *x == s_.root) return false;
      std::optional<Tree> t = s_.QueryTree(*x);
      return t && s_.IsTopLevel(*x, t->parent) && s_.Minimised(*x);
    }
    std::string ClassName(WindowId w) const override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      return x ? s_.ClassHint(*x).first : std::string();
    }
    std::string InstanceName(WindowId w) const override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      return x ? s_.ClassHint(*x).second : std::string();
    }
    std::string Title(WindowId w) const override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      if (!x) return {};
      std::string title = s_.Text(*x, s_.atoms.netWmName);
      return title.empty() ? s_.Text(*x, XA_WM_NAME) : title;
    }
    WindowType Type(WindowId w) const override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      if (!x) return WindowType::kNormal;
      for (unsigned long atom :
           s_.ReadList(*x, s_.atoms.netWmWindowType, kMaxAtomListLength, XA_ATOM)) {
        for (std::size_t i = 0; i < kWindowTypeNames.size(); ++i)
          if (s_.atoms.windowTypes[i] == atom) return kWindowTypeNames[i].second;
      }
      return WindowType::kNormal;
    }
    std::optional<Rect> WindowRect(WindowId w) const override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      return x ? s_.OuterRect(*x) : std::nullopt;
    }
    WindowId WindowAt(Point p) const override {
      auto lock = s_.Begin();
      if (s_.connection->Lost() || !Rect{0, 0, s_.width, s_.height}.Contains(p)) return kNoWindow;
      return s_.WatchOne(s_.WindowAt(p));
    }
    WindowId Parent(WindowId w) const override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      if (!x || *x == s_.root) return kNoWindow;
      std::optional<Tree> t = s_.QueryTree(*x);
      if (!t || s_.IsTopLevel(*x, t->parent)) return kNoWindow;
      return s_.WatchOne(t->parent);
    }
    std::vector<WindowId> Descendants(WindowId w) const override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      if (!x) return {};
      std::vector<Window> out;
      if (*x == s_.root) {
        for (Window top : s_.TopLevels()) {
          out.push_back(top);
          s_.CollectDescendants(top, out);
        }
      } else {
        s_.CollectDescendants(*x, out);
      }
      return s_.Watch(out);
    }
    WindowId ForegroundWindow() const override {
      auto lock = s_.Begin();
      if (s_.connection->Lost()) return kNoWindow;
      if (s_.WindowManagerRuns()) {
        std::optional<x11::Property> active = s_.connection->ReadProperty(
            s_.root, s_.atoms.netActiveWindow, kWindowLength, XA_WINDOW);
        if (active && active->format == 32 && !active->items.empty())
          return s_.WatchOne(static_cast<Window>(active->items.front()));
      }
      Window focus = None;
      int revert = 0;
      XGetInputFocus(s_.display, &focus, &revert);
      if (focus == None || focus == PointerRoot || focus == s_.root) return kNoWindow;
      return s_.WatchOne(s_.TopLevelOf(focus));
    }
    WindowId DesktopWindow() const override { return s_.handles.Root(); }
    bool ResizeWindow(WindowId w, int width, int height) override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      if (!x || *x == s_.root || width < 0 || height < 0) return false;
      std::optional<Rect> r = s_.OuterRect(*x);
      if (!r) return false;
      return s_.Reshape(lock, *x, Rect{r->left, r->top, r->left + width, r->top + height}, false,
                        true);
    }
    bool MoveWindow(WindowId w, Point topLeft) override {
      auto lock = s_.Begin();
      std::optional<Window> x = s_.Resolve(w);
      if (!x || *x == s_.root) return false;
      std::optional<Rect> r = s_.OuterRect(*x);
      if (!r) return false;
      return s_.Reshape(lock, *x, r->Offset(topLeft.x - r->left, topLeft.y - r->top), true, false);
    }

   private:
    State& s_;
  };

  class X11Screen final : public Screen {
   public:
    explicit X11Screen(State& s) : s_(s) {}
    std::optional<Image> Capture(const Rect& rect) const override {
      if (rect.Empty() || rect.Width() > kMaxCaptureSide || rect.Height() > kMaxCaptureSide)
        return std::nullopt;
      auto lock = s_.connection->Lock();
      if (s_.connection->Lost()) return std::nullopt;
      s_.DrainEvents();
      Image out(rect.Width(), rect.Height());  // black: off-screen pixels stay so
      const Rect onScreen = rect.Intersect(Rect{0, 0, s_.width, s_.height});
      if (onScreen.Empty()) return out;
      if (s_.capture.CaptureInto(onScreen, out, onScreen.left - rect.left, onScreen.top - rect.top))
        return out;
      // The screen may have shrunk since the last look: look again and retry once.
      s_.Refresh();
      const Rect again = rect.Intersect(Rect{0, 0, s_.width, s_.height});
      if (again.Empty()) return out;
      if (s_.capture.CaptureInto(again, out, again.left - rect.left, again.top - rect.top))
        return out;
      return std::nullopt;
    }
    int BitsPerPixel() const override { return s_.bitsPerPixel; }
    int Width() const override { return s_.width; }
    int Height() const override { return s_.height; }
    int LogicalDpi() const override { return s_.dpi; }

   private:
    State& s_;
  };

  class X11Input final : public Input {
   public:
    explicit X11Input(State& s) : s_(s) {}
    void MoveMouseAbsolute(int x, int y) override {
      auto lock = s_.Begin();
      if (s_.connection->Lost()) return;
      const Point target{PixelFromAbsolute(x, s_.width), PixelFromAbsolute(y, s_.height)};
      XTestFakeMotionEvent(s_.display, s_.connection->ScreenNumber(), target.x, target.y,
                           CurrentTime);
      s_.connection->Sync();
      s_.Settle(lock, [&] {
        std::optional<Pointer> p = s_.QueryPointer();
        return !p || p->position == target;
      });
    }
    void MouseButtonDown(MouseButton button) override { Button(button, true); }
    void MouseButtonUp(MouseButton button) override { Button(button, false); }
    void KeyDown(VirtualKey key) override { Key(key, true); }
    void KeyUp(VirtualKey key) override { Key(key, false); }
    Point CursorPosition() const override {
      auto lock = s_.connection->Lock();
      std::optional<Pointer> p = s_.QueryPointer();
      return p ? p->position : Point{};
    }
    bool IsButtonDown(MouseButton button) const override {
      auto lock = s_.connection->Lock();
      std::optional<Pointer> p = s_.QueryPointer();
      if (!p) return false;
      // The pointer's state names logical buttons; the map says which one this physical
      // button is.
      const std::optional<unsigned> mask = s_.StateMaskOf(button);
      return mask && (p->mask & *mask) != 0;
    }
    bool ButtonsSwapped() const override {
      auto lock = s_.connection->Lock();
      const std::vector<unsigned char> map = s_.PointerMap();
      return map.size() >= kRightButton && map[kRightButton - 1] == kLeftButton;
    }

   private:
    void Button(MouseButton button, bool down) {
      auto lock = s_.connection->Lock();
      if (s_.connection->Lost()) return;
      XTestFakeButtonEvent(s_.display, XButtonOf(button), down ? True : False, CurrentTime);
      s_.connection->Sync();
      const std::optional<unsigned> mask = s_.StateMaskOf(button);
      if (!mask) return;
      s_.Settle(lock, [&] {
        std::optional<Pointer> p = s_.QueryPointer();
        return !p || ((p->mask & *mask) != 0) == down;
      });
    }
    void Key(VirtualKey key, bool down) {
      auto lock = s_.connection->Lock();
      if (s_.connection->Lost()) return;
      s_.DrainEvents();  // a keyboard mapping change first
      const KeySym keysym = x11::KeysymForVirtualKey(key);
      const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(s_.display, keysym);
      if (code == 0) return;  // no key of this keyboard makes the symbol
      XTestFakeKeyEvent(s_.display, code, down ? True : False, CurrentTime);
      s_.connection->Sync();
      s_.Settle(lock, [&] {
        char keys[32] = {};
        XQueryKeymap(s_.display, keys);
        const bool isDown = (keys[code / kKeymapBits] >> (code % kKeymapBits)) & 1;
        return s_.connection->Lost() || isDown == down;
      });
    }

    State& s_;
  };

  struct Pointer {
    Point position;
    unsigned mask = 0;
  };
  std::optional<Pointer> QueryPointer() {
    if (connection->Lost()) return std::nullopt;
    Window rootReturn = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask)) {
      connection->TakeErrors();
      return std::nullopt;
    }
    return Pointer{Point{rootX, rootY}, mask};
  }
  // The mask of the pointer's state that shows a physical button down: the pointer map says
  // which logical button it is. None for buttons without one.
  std::optional<unsigned> StateMaskOf(MouseButton button) {
    const std::vector<unsigned char> map = PointerMap();
    const unsigned physical = XButtonOf(button);
    if (map.size() < physical) return std::nullopt;
    const unsigned logical = map[physical - 1];
    if (logical < 1 || logical > kCoreButtonsWithMask) return std::nullopt;
    return Button1Mask << (logical - 1);
  }

  // Waits (a little) until `done` holds; the connection is let go between looks.
  template <typename Done>
  void Settle(std::unique_lock<std::mutex>& lock, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kInputSettleWait;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      lock.unlock();
      std::this_thread::sleep_for(kInputSettlePoll);
      lock.lock();
    }
  }

  std::vector<unsigned char> PointerMap() {
    if (connection->Lost()) return {};
    std::array<unsigned char, kMaxPointerButtons> map{};
    const int count = XGetPointerMapping(display, map.data(), static_cast<int>(map.size()));
    connection->TakeErrors();
    return std::vector<unsigned char>(map.begin(),
                                      map.begin() + std::clamp(count, 0, kMaxPointerButtons));
  }

  // Locks the connection and reads what the server has to say; every window query starts so.
  std::unique_lock<std::mutex> Begin() {
    auto lock = connection->Lock();
    if (!connection->Lost()) Refresh();
    return lock;
  }
  std::unique_ptr<Connection> connection;
  Display* display;
  Window root;
  Atoms atoms;
  HandleTable handles;  // guarded by the connection's lock
  x11::ScreenCapture capture;
  std::atomic<int> width{0};
  std::atomic<int> height{0};
  int bitsPerPixel = 0;
  int dpi = kDefaultDpi;

  RealClock clock;
  SystemRandomSource random;
  X11Windows windowsPart;
  X11Screen screenPart;
  X11Input inputPart;
  Platform platform;
};

std::unique_ptr<X11Desktop> X11Desktop::Open(const X11Options& options, std::string& error) {
  std::unique_ptr<Connection> connection = Connection::Open(options.displayName, error);
  if (!connection) return nullptr;
  {
    auto lock = connection->Lock();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(connection->Get(), &eventBase, &errorBase, &major, &minor)) {
      error = "the X display \"" + connection->Name() +
              "\" has no XTEST extension, which Brovik needs to send input";
      return nullptr;
    }
  }
  // The state talks to the server while it is made; the lock stays with the connection.
  auto lock = connection->Lock();
  auto state = std::make_unique<State>(std::move(connection), options);
  lock.unlock();
  return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(state)));
}

X11Desktop::X11Desktop(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11Desktop::~X11Desktop() {
  // The capture's segment is detached with the connection locked, before the connection goes.
  auto lock = state_->connection->Lock();
  std::unique_ptr<Connection> connection = std::move(state_->connection);
  state_.reset();
  lock.unlock();
}

Platform& X11Desktop::GetPlatform() {
  return state_->platform;
}

X11Desktop::CaptureMethod X11Desktop::UsedCaptureMethod() const {
  auto lock = state_->connection->Lock();
  return state_->capture.Method() == x11::CaptureMethod::kSharedMemory
             ? CaptureMethod::kSharedMemory
             : CaptureMethod::kGetImage;
}

bool X11Desktop::ConnectionLost() const {
  return state_->connection->Lost();
}

std::string X11Desktop::DisplayName() const {
  return state_->connection->Name();
}

WindowId X11Desktop::HandleOf(unsigned long xWindow) {
  auto lock = state_->Begin();
  if (state_->connection->Lost()) return kNoWindow;
  return state_->WatchOne(static_cast<Window>(xWindow));
}

unsigned long X11Desktop::XWindowOf(WindowId w) {
  auto lock = state_->Begin();
  return state_->Resolve(w).value_or(None);
}

}  // namespace brovik

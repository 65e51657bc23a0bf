/*
 * Simulates a desktop behind the platform's interfaces: a tree of windows, screen capture, mouse
 * and keyboard input, and timers run by VirtualTime. All state lives in State under one recursive
 * mutex; the public SimDesktop methods and the Windows, Screen and Input parts each take that lock
 * and then call State's helpers, and every call into a window's client is wrapped in WindowCode.
 * Synthesised input goes from SimInput through Synthesise, where an optional hook drops, doubles
 * or delays it, then is applied at once or queued behind a desktop timer, and is routed by Press,
 * Release, MoveCursor and Key to a client, with each delivery reported to an optional watcher. A
 * capture either copies one window's canvas or composes the background and every drawn window,
 * bottom to top, asking clients to paint only when their frame version changed.
 */
#include "platform/sim/sim_desktop.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/input.h"

namespace brovik::sim {
namespace {

// Window ids 0 and 1 are taken by kNoWindow and the desktop, so ids handed to created windows
// start at 2 and only ever grow; a destroyed window's id is never reused.
constexpr WindowId kDesktopId{1};
constexpr std::uint64_t kFirstWindowId = 2;

// Off-screen pixels of a capture.
constexpr Rgb kOffScreenColour{0, 0, 0};

// Indexes buttonDown by the physical button's enumerator value, so the array of three covers left,
// right and middle.
constexpr std::size_t ButtonIndex(MouseButton b) {
  return static_cast<std::size_t>(b);
}

// Widens an n-bit channel value back to 8 bits by repeating its high bits.
constexpr std::uint8_t Widen(unsigned v, unsigned bits) {
  // Repeats the n-bit value from the top of the byte downward until the low bits are filled. For
  // bits 5 and v 2 (0x12 >> 3): shift 3 gives 16, shift -2 adds 2 >> 2 = 0, shift -7 ends the
  // loop, so 0x10, as the static assertion below checks.
  unsigned out = 0;
  for (int shift = 8 - static_cast<int>(bits); shift > -static_cast<int>(bits);
       shift -= static_cast<int>(bits)) {
    out |= shift >= 0 ? v << shift : v >> -shift;
  }
  return static_cast<std::uint8_t>(out & 0xFF);
}

// Keeps the top `bits` bits of the channel and widens them again, so a colour loses exactly what a
// display of that depth cannot show.
constexpr std::uint8_t Quantise(std::uint8_t c, unsigned bits) {
  return Widen(static_cast<unsigned>(c) >> (8 - bits), bits);
}

// The colour a display of `bitsPerPixel` shows for `c`.
constexpr Rgb DisplayColour(Rgb c, int bitsPerPixel) {
  // Depths of 24 and 32 show every colour unchanged; only 16 (5-6-5) and 8 (3-3-2) bits lose
  // precision.
  switch (bitsPerPixel) {
    case 16:
      return Rgb{Quantise(c.r, 5), Quantise(c.g, 6), Quantise(c.b, 5)};
    case 8:
      return Rgb{Quantise(c.r, 3), Quantise(c.g, 3), Quantise(c.b, 2)};
    default:
      return c;
  }
}

// Full white survives quantising: 31 widened from 5 bits is 248 | 7 = 255.
static_assert(DisplayColour(Rgb{0xFF, 0xFF, 0xFF}, 16) == Rgb{0xFF, 0xFF, 0xFF});
static_assert(DisplayColour(Rgb{0x12, 0x34, 0x56}, 16) == Rgb{0x10, 0x34, 0x52});
// Green 0x80 at 3 bits keeps 4, widened to 128 | 16 | 2 = 0x92; blue 0x40 at 2 bits keeps 1,
// widened to 0x55.
static_assert(DisplayColour(Rgb{0xFF, 0x80, 0x40}, 8) == Rgb{0xFF, 0x92, 0x55});

// A window may be empty but not inverted, and neither side may exceed kMaxWindowSide; CreateWindow
// and SetRect refuse any other rectangle.
constexpr bool IsValidWindowRect(const Rect& r) {
  return r.Width() >= 0 && r.Height() >= 0 && r.Width() <= kMaxWindowSide &&
         r.Height() <= kMaxWindowSide;
}

// Any other depth is refused: the constructor falls back to 32 and SetBitsPerPixel ignores it.
constexpr bool IsValidDepth(int bitsPerPixel) {
  return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

// Fills [left, right) x [top, bottom) of `image`, which the caller keeps inside it: the first
// row pixel by pixel, every other row as a copy of the first.
void FillInside(Image& image, const Rect& r, Rgb c) {
  // An empty rectangle would make `first` point at a row that may not exist, so it returns before
  // touching the image.
  if (r.Empty()) return;
  std::uint8_t* first =
      image.Row(r.top) + static_cast<std::ptrdiff_t>(r.left) * Image::kBytesPerPixel;
  const auto bytes = static_cast<std::size_t>(r.Width()) * Image::kBytesPerPixel;
  for (std::size_t i = 0; i < bytes; i += Image::kBytesPerPixel) {
    first[i] = c.r;
    first[i + 1] = c.g;
    first[i + 2] = c.b;
  }
  // Copies the finished first row into each later row instead of writing each pixel again.
  for (int y = r.top + 1; y < r.bottom; ++y)
    std::copy_n(first, bytes,
                image.Row(y) + static_cast<std::ptrdiff_t>(r.left) * Image::kBytesPerPixel);
}

// Copies the part [part.left, part.right) x [part.top, part.bottom) of `src` (clipped to `src`)
// with its top-left corner at (x, y) of `dst`, clipped to `dst`.
void BlitPart(Image& dst, const Image& src, const Rect& part, int x, int y) {
  // Clips the part to the source first, so the amount copied never reads outside `src`.
  const int srcLeft = std::max(part.left, 0);
  const int srcTop = std::max(part.top, 0);
  const int srcRight = std::min(part.right, src.Width());
  const int srcBottom = std::min(part.bottom, src.Height());
  if (srcLeft >= srcRight || srcTop >= srcBottom) return;
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  // The destination spans the clipped part's size from (x, y), clipped again to `dst`; a part at x
  // = -3 loses its first three columns, which the source offset srcLeft + left - x skips.
  const int right = std::min(x + srcRight - srcLeft, dst.Width());
  const int bottom = std::min(y + srcBottom - srcTop, dst.Height());
  if (left >= right || top >= bottom) return;
  const auto bytes = static_cast<std::size_t>(right - left) * Image::kBytesPerPixel;
  for (int row = top; row < bottom; ++row)
    std::copy_n(src.Row(srcTop + row - y) +
                    static_cast<std::ptrdiff_t>(srcLeft + left - x) * Image::kBytesPerPixel,
                bytes, dst.Row(row) + static_cast<std::ptrdiff_t>(left) * Image::kBytesPerPixel);
}

// One window's record; `rect` is in screen coordinates even for a child, so moving a parent must
// move every descendant (OffsetTree).
struct SimWindow {
  std::string className;
  std::string instanceName;
  std::string title;
  WindowType type = WindowType::kNormal;
  Rect rect;
  WindowId parent;
  Rgb colour;
  bool visible = true;
  bool minimized = false;
  // Lists child ids topmost first: hit-testing walks it forward and drawing walks it backward.
  std::vector<WindowId> children;  // topmost first
  std::shared_ptr<WindowClient> client;
  // The image the client paints into, kept between captures so that its memory is reused.
  Image canvas;
  // Until this tick captures show `canvas` as it is instead of painting (HoldWindowPaint).
  Tick paintHeldUntil = 0;
  // The frame version (WindowClient::FrameVersion) `canvas` shows; nullopt when it must be
  // painted at the next capture.
  std::optional<std::uint64_t> canvasVersion;
};

// The frame version of a window without a client: its colour never changes.
constexpr std::uint64_t kPlainWindowVersion = 0;

// A call of the platform's input waiting in the input queue.
struct QueuedInput {
  // The call as the platform's input made it, applied when virtual time reaches `due`.
  InputRecord call;
  Tick due = 0;
};

// The last single press that could start a double click: where, with which logical button, and
// when.
struct PressRecord {
  WindowId window;
  LogicalButton button = LogicalButton::kPrimary;
  Tick time = 0;
  Point screen;
};

}  // namespace

struct SimDesktop::State {
  explicit State(const SimOptions& o)
      : options(o),
        windowsApi(*this),
        screenApi(*this),
        inputApi(*this),
        time(mutex, o.startTick, o.deadlockPatience),
        randomApi(o.seed),
        platformParts{windowsApi, screenApi, inputApi, time.GetClock(), randomApi} {
    // Clamps the screen to at least one pixel each way so OnScreen's clamp range and ScreenRect
    // are never empty.
    options.width = std::max(options.width, 1);
    options.height = std::max(options.height, 1);
    if (!IsValidDepth(options.bitsPerPixel)) options.bitsPerPixel = 32;
  }

  // Marks a call into a window's code (see VirtualTime::EnterWindowCode).
  class WindowCode {
   public:
    // Brackets a call into client code so VirtualTime knows the thread is inside a window's
    // handler for the scope's lifetime.
    explicit WindowCode(VirtualTime& t) : time_(t) { time_.EnterWindowCode(); }
    ~WindowCode() { time_.LeaveWindowCode(); }
    WindowCode(const WindowCode&) = delete;
    WindowCode& operator=(const WindowCode&) = delete;

   private:
    VirtualTime& time_;
  };

  // ----- window bookkeeping (all with `mutex` held) -----

  SimWindow* Find(WindowId w) {
    // Returns a pointer into `windows`; it stays valid only until a window is created or
    // destroyed, which is why callers look the window up again after calling a client.
    auto it = windows.find(w.value);
    return it == windows.end() ? nullptr : &it->second;
  }
  const SimWindow* Find(WindowId w) const {
    auto it = windows.find(w.value);
    return it == windows.end() ? nullptr : &it->second;
  }

  std::vector<WindowId>& Siblings(const SimWindow& w) {
    // A child's parent must exist: Destroy removes children before their parent, so the lookup
    // never fails for a live window.
    if (!w.parent) return topLevel;
    return Find(w.parent)->children;
  }

  bool Shown(WindowId id) const {
    if (id == kDesktopId) return true;
    // Walks up to the top-level ancestor; any hidden ancestor hides the window, while minimisation
    // is not considered here.
    for (const SimWindow* w = Find(id); w; w = Find(w->parent)) {
      if (!w->visible) return false;
      if (!w->parent) return true;
    }
    return false;
  }

  // Visible and not minimised: the window is drawn and can be hit.
  static bool Drawn(const SimWindow& w) { return w.visible && !w.minimized; }

  // Follows parent links up to the top-level window; kNoWindow when `id` is unknown.
  WindowId TopLevelOf(WindowId id) const {
    const SimWindow* w = Find(id);
    while (w && w->parent) {
      id = w->parent;
      w = Find(id);
    }
    return w ? id : kNoWindow;
  }

  Rect ScreenRect() const { return Rect{0, 0, options.width, options.height}; }

  // Takes the first drawn window containing the point, since the list is topmost first, then
  // descends into its children; a child outside its parent's rectangle is never hit there, because
  // the parent must contain the point first.
  WindowId HitChild(const std::vector<WindowId>& list, Point p) const {
    for (WindowId id : list) {
      const SimWindow* w = Find(id);
      if (w && Drawn(*w) && w->rect.Contains(p)) {
        WindowId deeper = HitChild(w->children, p);
        return deeper ? deeper : id;
      }
    }
    return kNoWindow;
  }

  // Off-screen points hit nothing; on-screen points with no window over them hit the desktop.
  WindowId WindowAt(Point p) const {
    if (!ScreenRect().Contains(p)) return kNoWindow;
    WindowId hit = HitChild(topLevel, p);
    return hit ? hit : kDesktopId;
  }

  // Depth first, parent before its children, children in topmost-first order.
  void CollectDescendants(const SimWindow& w, std::vector<WindowId>& out) const {
    for (WindowId c : w.children) {
      out.push_back(c);
      CollectDescendants(*Find(c), out);
    }
  }

  void OffsetTree(SimWindow& w, int dx, int dy) {
    w.rect = w.rect.Offset(dx, dy);
    for (WindowId c : w.children) OffsetTree(*Find(c), dx, dy);
  }

  bool SetRect(WindowId id, const Rect& r) {
    SimWindow* w = Find(id);
    if (!w || !IsValidWindowRect(r)) return false;
    const bool resized = r.Width() != w->rect.Width() || r.Height() != w->rect.Height();
    // Moves the window and all its descendants by the change of its top-left corner, then sets its
    // own rectangle in full so a new size is taken too.
    OffsetTree(*w, r.left - w->rect.left, r.top - w->rect.top);
    w->rect = r;
    // Only a change of size tells the client; a plain move does not. The shared pointer is copied
    // so the client stays alive if OnResize destroys the window.
    if (resized && w->client) {
      std::shared_ptr<WindowClient> client = w->client;
      const WindowCode code(time);
      client->OnResize(r.Width(), r.Height());
    }
    return true;
  }

  // The window must exist. Moving it to the front of its sibling list puts it on top; to the back
  // puts it at the bottom.
  void Restack(WindowId id, bool top) {
    SimWindow* w = Find(id);
    std::vector<WindowId>& list = Siblings(*w);
    list.erase(std::find(list.begin(), list.end(), id));
    list.insert(top ? list.begin() : list.end(), id);
  }

  void Destroy(WindowId id) {
    SimWindow* w = Find(id);
    // Copies the child list because each recursive Destroy erases the child from this very list.
    const std::vector<WindowId> children = w->children;
    for (WindowId c : children) Destroy(c);
    std::vector<WindowId>& list = Siblings(*w);
    list.erase(std::find(list.begin(), list.end(), id));
    // Removes every trace of the window that input routing or timers would otherwise use: its
    // timers, the grab, the foreground and a pending double click.
    time.KillWindowTimers(id);
    if (grab == id) grab = kNoWindow;
    if (foreground == id) foreground = kNoWindow;
    if (lastPress && lastPress->window == id) lastPress.reset();
    // Keep the client alive until the window's record is gone: its destructor may call back.
    std::shared_ptr<WindowClient> client = std::move(w->client);
    // Erasing the record invalidates `w`; the client, held in `client`, is destroyed only when
    // this function returns.
    windows.erase(id.value);
  }

  // ----- capture -----

  // The client's frame version of a window; kPlainWindowVersion for one without a client.
  std::optional<std::uint64_t> FrameVersionOf(const SimWindow& w) {
    // A window without a client has a fixed version, so its canvas is painted once and reused.
    if (!w.client) return kPlainWindowVersion;
    std::shared_ptr<WindowClient> client = w.client;
    const WindowCode code(time);
    return client->FrameVersion();
  }

  // Brings the canvas of window `id` up to date for a capture: a held window shows its last
  // frame again, and so does one whose frame version is the one its canvas shows; any other
  // is painted. A client that gives frame versions gets its last frame to paint over, any
  // other a canvas of the window's colour. The window, or null when the client destroyed it.
  SimWindow* UpdateCanvas(WindowId id, std::optional<std::uint64_t> version) {
    SimWindow* w = Find(id);
    // The window's own canvas, taken out while the client paints: the client may destroy
    // the window.
    Image canvas = std::move(w->canvas);
    // A canvas of the wrong size, including the empty canvas of a window never captured, cannot be
    // held or reused.
    const bool sized = canvas.Width() == w->rect.Width() && canvas.Height() == w->rect.Height();
    // A hold applies only to a non-empty canvas of the right size, and ends once virtual time
    // reaches paintHeldUntil.
    const bool held = sized && canvas.Width() > 0 && time.Now() < w->paintHeldUntil;
    // A nullopt version never matches, so a client without frame versions is painted at every
    // capture.
    const bool current = sized && version && w->canvasVersion == version;
    if (!held && !current) {
      // A resized window gets a fresh canvas of its colour; a client without versions gets its old
      // canvas wiped to the colour; a versioned client keeps its last frame to paint over.
      if (!sized)
        canvas = Image(w->rect.Width(), w->rect.Height(), w->colour);
      else if (!version)
        FillInside(canvas, Rect{0, 0, canvas.Width(), canvas.Height()}, w->colour);
      w->canvasVersion = version;
      if (w->client) {
        std::shared_ptr<WindowClient> client = w->client;
        {
          const WindowCode code(time);
          client->Paint(canvas);
        }
        // Looks the window up again because Paint may have created or destroyed windows,
        // invalidating the old pointer.
        w = Find(id);  // the client may have changed the window list
        if (!w) return nullptr;
      }
    }
    // Puts the canvas back even when held or current, since it was moved out above.
    w->canvas = std::move(canvas);
    return w;
  }

  void Draw(WindowId id, const Rect& clip, const Rect& target, Image& out) {
    SimWindow* w = Find(id);
    // Hidden or minimised windows, and with them all their descendants, draw nothing.
    if (!w || !Drawn(*w)) return;
    const Rect visible = clip.Intersect(w->rect);
    if (visible.Empty()) return;
    // Updating the canvas may destroy the window, in which case nothing of it or its children is
    // drawn.
    w = UpdateCanvas(id, FrameVersionOf(*w));
    if (!w) return;
    const Image& canvas = w->canvas;
    const Rect part = visible.Offset(-w->rect.left, -w->rect.top);
    // `target` is the captured rectangle, so the offset places the visible part relative to the
    // image's top-left corner.
    BlitPart(out, canvas, part, visible.left - target.left, visible.top - target.top);
    // Children are clipped to the parent's visible part and drawn bottom first, so the topmost
    // child is painted last; the list is copied because painting may change it.
    const std::vector<WindowId> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) Draw(*it, visible, target, out);
  }

  // The rectangle `r` of the screen without any window: the desktop colour, and the
  // off-screen colour outside the screen. Kept for the last few rectangles captured, which
  // come back turn after turn, so that a capture starts from a copy.
  Image Background(const Rect& r) {
    const Rect screen = ScreenRect();
    for (const BackgroundEntry& e : backgrounds)
      if (e.rect == r && e.screen == screen) return e.image;
    Image image(r.Width(), r.Height(), kOffScreenColour);
    const Rect onScreen = r.Intersect(screen);
    if (!onScreen.Empty()) FillInside(image, onScreen.Offset(-r.left, -r.top), kDesktopColour);
    // Keeps at most kKeptBackgrounds entries, replacing them in turn: with four kept, the fifth
    // new rectangle overwrites the first.
    if (backgrounds.size() < kKeptBackgrounds) backgrounds.emplace_back();
    backgrounds[nextBackground] = BackgroundEntry{r, screen, image};
    nextBackground = (nextBackground + 1) % kKeptBackgrounds;
    return image;
  }

  // The window whose canvas alone shows what a capture of `r` shows, if there is one: the
  // topmost window drawn over `r` covers all of it with no child drawn over it, and neither it
  // nor a window under it paints at every capture (each gives frame versions or has no
  // client, so leaving the windows under it unpainted changes nothing). Its frame version is
  // put in `version`.
  std::optional<WindowId> CoveringWindow(const Rect& r, std::optional<std::uint64_t>& version) {
    std::optional<WindowId> cover;
    for (WindowId id : topLevel) {
      const SimWindow* w = Find(id);
      // Windows that miss `r` or are not drawn do not matter to the capture.
      if (!Drawn(*w) || w->rect.Intersect(r).Empty()) continue;
      const std::optional<std::uint64_t> v = FrameVersionOf(*w);
      // Any window over `r` that paints at every capture rules out the shortcut, whether it lies
      // above or below the candidate.
      if (!v) return std::nullopt;
      // Below the cover, windows are only checked for frame versions, as just above.
      if (cover) continue;
      // The topmost window over `r` must contain both corners, that is all of `r`; a partial cover
      // means other windows or the desktop show too.
      if (!w->rect.Contains(Point{r.left, r.top}) ||
          !w->rect.Contains(Point{r.right - 1, r.bottom - 1}))
        return std::nullopt;
      for (WindowId c : w->children) {
        const SimWindow* child = Find(c);
        if (Drawn(*child) && !child->rect.Intersect(r).Empty()) return std::nullopt;
      }
      cover = id;
      version = v;
    }
    return cover;
  }

  std::optional<Image> Capture(const Rect& r) {
    // An empty capture or one wider or taller than kMaxCaptureSide fails before any window is
    // painted.
    if (r.Empty() || r.Width() > Screen::kMaxCaptureSide || r.Height() > Screen::kMaxCaptureSide)
      return std::nullopt;
    // The optional hook set by SetCaptureFaults decides whether this capture fails, before any
    // painting.
    if (captureFails && captureFails()) return std::nullopt;
    const Rect onScreen = r.Intersect(ScreenRect());
    // A capture of one window's canvas is a copy of part of it (the display shows every
    // colour at 24 bits and more).
    std::optional<std::uint64_t> version;
    // The shortcut applies only when the whole rectangle is on screen and the depth shows colours
    // unchanged, since a copy of a canvas is neither clipped nor quantised.
    if (onScreen == r && options.bitsPerPixel >= 24) {
      if (const auto cover = CoveringWindow(r, version)) {
        if (const SimWindow* w = UpdateCanvas(*cover, version)) {
          // A rectangle exactly equal to the window's returns the whole canvas; any other is
          // cropped out in the window's own coordinates.
          if (r == w->rect) return w->canvas;
          const Rect part = r.Offset(-w->rect.left, -w->rect.top);
          return w->canvas.Crop(part.left, part.top, part.right, part.bottom);
        }
      }
    }
    // Falls through to full composition when there is no cover or the cover's client destroyed its
    // window while painting.
    Image out = Background(r);
    if (onScreen.Empty()) return out;
    const Rect local = onScreen.Offset(-r.left, -r.top);
    // Copies the stacking order because drawing calls clients, which may restack or destroy
    // windows; windows are drawn bottom first.
    const std::vector<WindowId> order = topLevel;
    for (auto it = order.rbegin(); it != order.rend(); ++it) Draw(*it, onScreen, r, out);
    // Quantises only the on-screen part: the off-screen colour is black, which every depth shows
    // unchanged.
    if (options.bitsPerPixel < 24) {
      for (int y = local.top; y < local.bottom; ++y)
        for (int x = local.left; x < local.right; ++x)
          out.Set(x, y, DisplayColour(out.At(x, y), options.bitsPerPixel));
    }
    return out;
  }

  // ----- input -----

  LogicalButton Logical(MouseButton physical) const {
    // Swapped buttons exchange left and right; the middle button is the middle button either way.
    switch (physical) {
      case MouseButton::kLeft:
        return swapped ? LogicalButton::kSecondary : LogicalButton::kPrimary;
      case MouseButton::kRight:
        return swapped ? LogicalButton::kPrimary : LogicalButton::kSecondary;
      case MouseButton::kMiddle:
        break;
    }
    return LogicalButton::kMiddle;
  }

  void Watch(WindowId id, WindowEvent::Kind kind) {
    // Reports every routed event, including those to no window, with whether it came from the
    // platform's input and whether any button is down after the change.
    if (watchDeliveries)
      watchDeliveries(Delivery{time.Now(), kind, id, synthesising, AnyButtonDown()});
  }

  void Deliver(WindowId id, WindowEvent e) {
    Watch(id, e.kind);
    SimWindow* w = Find(id);
    // An event for kNoWindow or a window without a client is watched but goes nowhere.
    if (!w || !w->client) return;
    // Clients get positions relative to their window's top-left corner: a press at (150, 80) on a
    // window at (100, 50) arrives as (50, 30).
    e.position = Point{e.position.x - w->rect.left, e.position.y - w->rect.top};
    std::shared_ptr<WindowClient> client = w->client;
    const WindowCode code(time);
    client->OnInput(e);
  }

  // The window that pointer events go to: the grabbing window, else the one under the cursor.
  WindowId PointerTarget() const {
    // While a button is held the grabbing window gets every pointer event, even with the cursor
    // over another window.
    if (grab) return grab;
    WindowId hit = WindowAt(cursor);
    return hit == kDesktopId ? kNoWindow : hit;
  }

  Point OnScreen(Point p) const {
    // Clamps to the last pixel on each side, so a move to (-5, 9000) on a 1024 x 768 screen lands
    // at (0, 767).
    return Point{std::clamp(p.x, 0, options.width - 1), std::clamp(p.y, 0, options.height - 1)};
  }

  void MoveCursor(Point p) {
    // Delivered even over the bare desktop, where PointerTarget gives kNoWindow, so the watcher
    // still sees the move.
    cursor = OnScreen(p);
    WindowEvent e;
    e.kind = WindowEvent::Kind::kMouseMove;
    e.position = cursor;
    Deliver(PointerTarget(), e);
  }

  bool AnyButtonDown() const {
    return std::any_of(buttonDown.begin(), buttonDown.end(), [](bool b) { return b; });
  }

  bool IsDoubleClick(WindowId target, LogicalButton button) const {
    if (!lastPress || lastPress->window != target || lastPress->button != button) return false;
    // Each axis may differ by half the configured distance: a distance of 4 allows 2 pixels either
    // way.
    const int reach = options.doubleClickDistance / 2;
    return time.Now() - lastPress->time <= options.doubleClickTimeMs &&
           std::abs(cursor.x - lastPress->screen.x) <= reach &&
           std::abs(cursor.y - lastPress->screen.y) <= reach;
  }

  void Press(MouseButton physical) {
    // Read before marking this button down: a second button pressed during a drag must not steal
    // the grab from the first.
    const bool grabbed = AnyButtonDown();
    buttonDown[ButtonIndex(physical)] = true;
    const WindowId target = PointerTarget();
    // A press over the bare desktop or off any window is watched, clears any double-click
    // candidate and sets no grab, but the button stays down.
    if (!target) {
      Watch(kNoWindow, WindowEvent::Kind::kButtonDown);
      lastPress.reset();
      return;
    }
    if (!grabbed) grab = target;
    // With clickActivates, the clicked window's top-level window becomes foreground and is raised,
    // before the event is delivered.
    if (options.clickActivates) {
      const WindowId top = TopLevelOf(target);
      if (top != foreground) {
        foreground = top;
        Restack(top, true);
      }
    }
    const LogicalButton button = Logical(physical);
    WindowEvent e;
    e.position = cursor;
    e.button = button;
    // A double click clears the record, so a third quick press counts as a single press again.
    if (IsDoubleClick(target, button)) {
      e.kind = WindowEvent::Kind::kDoubleClick;
      lastPress.reset();
    } else {
      e.kind = WindowEvent::Kind::kButtonDown;
      lastPress = PressRecord{target, button, time.Now(), cursor};
    }
    Deliver(target, e);
  }

  void Release(MouseButton physical) {
    buttonDown[ButtonIndex(physical)] = false;
    // The target is taken before the grab is cleared, so the release reaches the window that got
    // the press.
    const WindowId target = PointerTarget();
    if (!AnyButtonDown()) grab = kNoWindow;
    WindowEvent e;
    e.kind = WindowEvent::Kind::kButtonUp;
    e.position = cursor;
    e.button = Logical(physical);
    Deliver(target, e);
  }

  void Key(VirtualKey key, bool down) {
    WindowEvent e;
    e.kind = down ? WindowEvent::Kind::kKeyDown : WindowEvent::Kind::kKeyUp;
    e.key = key;
    e.position = cursor;
    // Keys go to the foreground window, to no client at all when none is foreground.
    Deliver(foreground, e);
  }

  // ----- synthesised input: the input queue and its faults -----

  // Applies one call of the platform's input. A move carries the pixel it goes to.
  void Apply(const InputRecord& call) {
    // Marks the deliveries made while this call is applied as synthesised for the watcher; input
    // from UserMoveCursor and friends leaves it false.
    synthesising = true;
    switch (call.kind) {
      case InputRecord::Kind::kMove:
        MoveCursor(call.position);
        break;
      case InputRecord::Kind::kButtonDown:
        Press(call.button);
        break;
      case InputRecord::Kind::kButtonUp:
        Release(call.button);
        break;
      case InputRecord::Kind::kKeyDown:
        Key(call.key, true);
        break;
      case InputRecord::Kind::kKeyUp:
        Key(call.key, false);
        break;
    }
    synthesising = false;
  }

  // One call of the platform's input: its fault decided, then applied now, twice, later or
  // never, and recorded with the pointer as it is after the call.
  void Synthesise(const InputRecord& call) {
    const InputFault fault = inputFaults ? inputFaults(call) : InputFault{};
    // Drop applies the call zero times, duplicate twice, anything else once; a negative delay
    // counts as none.
    const int times = fault.kind == InputFault::Kind::kDrop        ? 0
                      : fault.kind == InputFault::Kind::kDuplicate ? 2
                                                                   : 1;
    const Tick delay =
        fault.kind == InputFault::Kind::kDelay ? std::max<Tick>(fault.delayMs, 0) : 0;
    for (int k = 0; k < times; ++k) {
      // Applies at once only when nothing is waiting, so an undelayed call never overtakes queued
      // ones.
      if (inputQueue.empty() && delay == 0) {
        Apply(call);
        continue;
      }
      // Due no earlier than the last queued call, which keeps the queue in order: with one call
      // due at 1200 and now 1000, an undelayed call is also due at 1200.
      const Tick due = std::max(time.Now() + delay, inputQueue.empty() ? 0 : inputQueue.back().due);
      inputQueue.push_back(QueuedInput{call, due});
      // The timer is armed only when the queue goes from empty to one call; DrainInputQueue rearms
      // it for later calls.
      if (inputQueue.size() == 1) ArmInputQueue();
    }
    // The record is kept even for a dropped call and holds the pointer at the time of the call,
    // which may not yet include queued moves.
    if (recordInput) {
      InputRecord record = call;
      record.time = time.Now();
      record.position = cursor;
      recordedInput.push_back(record);
    }
  }

  // The pointer and a button as they will be once the queued calls are applied: what a query
  // of the platform's input answers, as a window system answers a query only after the
  // requests its client made before it.
  Point QueuedCursor() const {
    Point p = cursor;
    for (const QueuedInput& q : inputQueue)
      if (q.call.kind == InputRecord::Kind::kMove) p = OnScreen(q.call.position);
    return p;
  }
  bool QueuedButtonDown(MouseButton b) const {
    bool down = buttonDown[ButtonIndex(b)];
    for (const QueuedInput& q : inputQueue) {
      // Only button calls for this physical button change the answer; the last one queued wins.
      if (q.call.button != b) continue;
      if (q.call.kind == InputRecord::Kind::kButtonDown) down = true;
      if (q.call.kind == InputRecord::Kind::kButtonUp) down = false;
    }
    return down;
  }

  // A desktop timer for the first call in the queue.
  void ArmInputQueue() {
    // A one-shot desktop timer, period 0, for the time left until the front call is due.
    time.SetWindowTimer(
        kDesktopId, inputQueue.front().due - time.Now(), [this] { DrainInputQueue(); }, 0);
  }

  void DrainInputQueue() {
    // Applies every call now due, including a duplicate with the same due tick, in queue order,
    // then arms a timer for the next one if any remains.
    while (!inputQueue.empty() && inputQueue.front().due <= time.Now()) {
      const InputRecord call = inputQueue.front().call;
      inputQueue.pop_front();
      Apply(call);
    }
    if (!inputQueue.empty()) ArmInputQueue();
  }

  // ----- the platform's parts -----

  class SimWindows final : public Windows {
   public:
    explicit SimWindows(State& s) : s_(s) {}
    std::vector<WindowId> TopLevelWindows() const override {
      std::lock_guard lock(s_.mutex);
      return s_.topLevel;
    }
    bool IsWindow(WindowId w) const override {
      std::lock_guard lock(s_.mutex);
      // The desktop counts as a window even though it has no record.
      return w == kDesktopId || s_.Find(w) != nullptr;
    }
    bool IsVisible(WindowId w) const override {
      std::lock_guard lock(s_.mutex);
      // Visible means every ancestor is shown; a minimised window still counts as visible here.
      return s_.Shown(w);
    }
    bool IsMinimized(WindowId w) const override {
      std::lock_guard lock(s_.mutex);
      const SimWindow* win = s_.Find(w);
      return win && win->minimized;
    }
    std::string ClassName(WindowId w) const override {
      std::lock_guard lock(s_.mutex);
      const SimWindow* win = s_.Find(w);
      return win ? win->className : std::string();
    }
    std::string InstanceName(WindowId w) const override {
      std::lock_guard lock(s_.mutex);
      const SimWindow* win = s_.Find(w);
      return win ? win->instanceName : std::string();
    }
    std::string Title(WindowId w) const override {
      std::lock_guard lock(s_.mutex);
      const SimWindow* win = s_.Find(w);
      return win ? win->title : std::string();
    }
    WindowType Type(WindowId w) const override {
      std::lock_guard lock(s_.mutex);
      const SimWindow* win = s_.Find(w);
      return win ? win->type : WindowType::kNormal;
    }
    std::optional<Rect> WindowRect(WindowId w) const override {
      std::lock_guard lock(s_.mutex);
      // The desktop's rectangle is the whole screen.
      if (w == kDesktopId) return s_.ScreenRect();
      const SimWindow* win = s_.Find(w);
      if (!win) return std::nullopt;
      return win->rect;
    }
    WindowId WindowAt(Point screen) const override {
      std::lock_guard lock(s_.mutex);
      return s_.WindowAt(screen);
    }
    WindowId Parent(WindowId w) const override {
      std::lock_guard lock(s_.mutex);
      const SimWindow* win = s_.Find(w);
      return win ? win->parent : kNoWindow;
    }
    std::vector<WindowId> Descendants(WindowId w) const override {
      std::lock_guard lock(s_.mutex);
      std::vector<WindowId> out;
      // For the desktop, every window on it: each top-level window followed by its descendants.
      if (w == kDesktopId) {
        for (WindowId t : s_.topLevel) {
          out.push_back(t);
          s_.CollectDescendants(*s_.Find(t), out);
        }
      } else if (const SimWindow* win = s_.Find(w)) {
        s_.CollectDescendants(*win, out);
      }
      return out;
    }
    WindowId ForegroundWindow() const override {
      std::lock_guard lock(s_.mutex);
      return s_.foreground;
    }
    WindowId DesktopWindow() const override { return kDesktopId; }
    // Keeps the top-left corner; negative sizes are refused here and too large ones by SetRect.
    bool ResizeWindow(WindowId w, int width, int height) override {
      std::lock_guard lock(s_.mutex);
      const SimWindow* win = s_.Find(w);
      if (!win || width < 0 || height < 0) return false;
      const Rect r = win->rect;
      return s_.SetRect(w, Rect{r.left, r.top, r.left + width, r.top + height});
    }
    bool MoveWindow(WindowId w, Point topLeft) override {
      std::lock_guard lock(s_.mutex);
      const SimWindow* win = s_.Find(w);
      if (!win) return false;
      const Rect r = win->rect;
      // Keeps the size and moves the window and its children so the top-left lands at `topLeft`.
      return s_.SetRect(w, r.Offset(topLeft.x - r.left, topLeft.y - r.top));
    }

   private:
    State& s_;
  };

  class SimScreen final : public Screen {
   public:
    explicit SimScreen(State& s) : s_(s) {}
    std::optional<Image> Capture(const Rect& rect) const override {
      std::lock_guard lock(s_.mutex);
      return s_.Capture(rect);
    }
    int BitsPerPixel() const override {
      std::lock_guard lock(s_.mutex);
      return s_.options.bitsPerPixel;
    }
    // Read without the lock: nothing here changes the screen's size after the constructor.
    int Width() const override { return s_.options.width; }
    int Height() const override { return s_.options.height; }
    int LogicalDpi() const override {
      std::lock_guard lock(s_.mutex);
      return s_.options.logicalDpi;
    }

   private:
    State& s_;
  };

  class SimInput final : public Input {
   public:
    explicit SimInput(State& s) : s_(s) {}
    // Converts the absolute coordinates to a pixel of this screen before the call is recorded or
    // faulted.
    void MoveMouseAbsolute(int x, int y) override {
      std::lock_guard lock(s_.mutex);
      InputRecord call{.kind = InputRecord::Kind::kMove};
      call.position =
          Point{PixelFromAbsolute(x, s_.options.width), PixelFromAbsolute(y, s_.options.height)};
      s_.Synthesise(call);
    }
    void MouseButtonDown(MouseButton button) override {
      std::lock_guard lock(s_.mutex);
      s_.Synthesise(InputRecord{.kind = InputRecord::Kind::kButtonDown, .button = button});
    }
    void MouseButtonUp(MouseButton button) override {
      std::lock_guard lock(s_.mutex);
      s_.Synthesise(InputRecord{.kind = InputRecord::Kind::kButtonUp, .button = button});
    }
    void KeyDown(VirtualKey key) override {
      std::lock_guard lock(s_.mutex);
      s_.Synthesise(InputRecord{.kind = InputRecord::Kind::kKeyDown, .key = key});
    }
    void KeyUp(VirtualKey key) override {
      std::lock_guard lock(s_.mutex);
      s_.Synthesise(InputRecord{.kind = InputRecord::Kind::kKeyUp, .key = key});
    }
    Point CursorPosition() const override {
      std::lock_guard lock(s_.mutex);
      // Answers as if every queued call had been applied, so the caller sees the effect of its own
      // earlier calls.
      return s_.QueuedCursor();
    }
    bool IsButtonDown(MouseButton button) const override {
      std::lock_guard lock(s_.mutex);
      return s_.QueuedButtonDown(button);
    }
    bool ButtonsSwapped() const override {
      std::lock_guard lock(s_.mutex);
      return s_.swapped;
    }

   private:
    State& s_;
  };

  SimOptions options;
  // Recursive because client callbacks made under the lock may call back into the desktop and lock
  // it again; it must be declared before `time`, which is built with it.
  mutable std::recursive_mutex mutex;

  struct BackgroundEntry {
    Rect rect;
    Rect screen;
    Image image;
  };
  // Enough for the few rectangles captured turn after turn.
  static constexpr std::size_t kKeptBackgrounds = 4;
  std::vector<BackgroundEntry> backgrounds;  // see Background()
  std::size_t nextBackground = 0;

  std::map<std::uint64_t, SimWindow> windows;
  // Stacking order of top-level windows; the first is on top.
  std::vector<WindowId> topLevel;  // topmost first
  WindowId foreground;
  std::uint64_t nextWindowId = kFirstWindowId;

  Point cursor;
  // Indexed by ButtonIndex of the physical button, not the logical one, so swapping buttons does
  // not change which entry a release clears.
  std::array<bool, 3> buttonDown{};  // by physical button
  bool swapped = false;
  // The window that got the first press while buttons are held; cleared when the last button is
  // released or the window is destroyed.
  WindowId grab;
  std::optional<PressRecord> lastPress;
  bool recordInput = false;
  std::vector<InputRecord> recordedInput;
  std::function<InputFault(const InputRecord&)> inputFaults;
  std::deque<QueuedInput> inputQueue;  // delayed calls of the platform's input, oldest first
  bool synthesising = false;           // the event being routed comes from the platform's input
  std::function<void(const Delivery&)> watchDeliveries;
  std::function<bool()> captureFails;

  SimWindows windowsApi;
  SimScreen screenApi;
  SimInput inputApi;
  VirtualTime time;
  // Seeds derived from the run's seed (see SimDesktop::SubSeed).
  class SimRandom final : public RandomSource {
   public:
    // Each purpose string gets its own seed from the run's seed, so one seed replays every source
    // of randomness.
    explicit SimRandom(std::uint64_t runSeed) : runSeed_(runSeed) {}
    std::uint64_t Seed(std::string_view purpose) override { return DeriveSeed(runSeed_, purpose); }

   private:
    std::uint64_t runSeed_;
  };
  SimRandom randomApi;
  Platform platformParts;
};

SimDesktop::SimDesktop(const SimOptions& options) : state_(std::make_unique<State>(options)) {}

// Takes the lock so no callback runs halfway; each Destroy removes the front window, so the loop
// ends when none is left.
SimDesktop::~SimDesktop() {
  // Destroy the windows first, while the state their clients may call back into still exists.
  std::lock_guard lock(state_->mutex);
  while (!state_->topLevel.empty()) state_->Destroy(state_->topLevel.front());
}

Platform& SimDesktop::GetPlatform() {
  return state_->platformParts;
}

WindowId SimDesktop::CreateWindow(const WindowSpec& spec, std::shared_ptr<WindowClient> client) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  // Refuses a bad rectangle or an unknown parent; an id is taken only after both checks pass.
  if (!IsValidWindowRect(spec.rect)) return kNoWindow;
  if (spec.parent && !s.Find(spec.parent)) return kNoWindow;
  const WindowId id{s.nextWindowId++};
  SimWindow w;
  w.className = spec.className;
  w.instanceName = spec.instanceName;
  w.title = spec.title;
  w.type = spec.type;
  w.rect = spec.rect;
  w.parent = spec.parent;
  w.colour = spec.colour;
  w.visible = spec.visible;
  // Only a top-level window can start minimised, matching MinimizeWindow, which refuses children.
  w.minimized = spec.minimized && !spec.parent;
  w.client = std::move(client);
  std::vector<WindowId>& siblings = spec.parent ? s.Find(spec.parent)->children : s.topLevel;
  // A new window goes on top of its siblings but does not become foreground.
  siblings.insert(siblings.begin(), id);
  s.windows.emplace(id.value, std::move(w));
  return id;
}

bool SimDesktop::DestroyWindow(WindowId w) {
  std::lock_guard lock(state_->mutex);
  if (!state_->Find(w)) return false;
  state_->Destroy(w);
  return true;
}

bool SimDesktop::MoveWindow(WindowId w, const Rect& rect) {
  std::lock_guard lock(state_->mutex);
  // Takes a full rectangle, so it moves and resizes in one step, telling the client only when the
  // size changed.
  return state_->SetRect(w, rect);
}

bool SimDesktop::SetTitle(WindowId w, std::string_view title) {
  std::lock_guard lock(state_->mutex);
  SimWindow* win = state_->Find(w);
  if (!win) return false;
  win->title = title;
  return true;
}

bool SimDesktop::ShowWindow(WindowId w, bool visible) {
  std::lock_guard lock(state_->mutex);
  SimWindow* win = state_->Find(w);
  if (!win) return false;
  win->visible = visible;
  // Hiding the foreground window leaves no foreground; showing it again does not restore it.
  if (!visible && state_->foreground == w) state_->foreground = kNoWindow;
  return true;
}

bool SimDesktop::MinimizeWindow(WindowId w, bool minimized) {
  std::lock_guard lock(state_->mutex);
  SimWindow* win = state_->Find(w);
  // Children cannot be minimised; only top-level windows can.
  if (!win || win->parent) return false;
  win->minimized = minimized;
  if (minimized && state_->foreground == w) state_->foreground = kNoWindow;
  return true;
}

bool SimDesktop::RaiseWindow(WindowId w) {
  std::lock_guard lock(state_->mutex);
  if (!state_->Find(w)) return false;
  state_->Restack(w, true);
  return true;
}

bool SimDesktop::LowerWindow(WindowId w) {
  std::lock_guard lock(state_->mutex);
  if (!state_->Find(w)) return false;
  state_->Restack(w, false);
  return true;
}

bool SimDesktop::SetForegroundWindow(WindowId w) {
  std::lock_guard lock(state_->mutex);
  // A null id clears the foreground without raising anything.
  if (!w) {
    state_->foreground = kNoWindow;
    return true;
  }
  const SimWindow* win = state_->Find(w);
  // Only top-level windows can be foreground; the window is also raised to the top.
  if (!win || win->parent) return false;
  state_->foreground = w;
  state_->Restack(w, true);
  return true;
}

Tick SimDesktop::Now() const {
  return state_->time.Now();
}

void SimDesktop::AdvanceTime(Tick ms) {
  state_->time.Advance(ms);
}

TimerId SimDesktop::SetTimer(WindowId owner, Tick delayMs, std::function<void()> callback,
                             Tick periodMs) {
  std::lock_guard lock(state_->mutex);
  // Refuses an unknown owner or an empty callback, returning a default TimerId; the timer dies
  // with its window in Destroy.
  if (!state_->Find(owner) || !callback) return TimerId{};
  return state_->time.SetWindowTimer(owner, delayMs, std::move(callback), periodMs);
}

TimerId SimDesktop::SetThreadTimer(Tick delayMs, std::function<void()> callback, Tick periodMs) {
  return state_->time.SetThreadTimer(delayMs, std::move(callback), periodMs);
}

TimerId SimDesktop::SetDesktopTimer(Tick delayMs, std::function<void()> callback, Tick periodMs) {
  std::lock_guard lock(state_->mutex);
  if (!callback) return TimerId{};
  return state_->time.SetWindowTimer(kDesktopId, delayMs, std::move(callback), periodMs);
}

bool SimDesktop::KillTimer(TimerId timer) {
  return state_->time.KillTimer(timer);
}

void SimDesktop::SetBitsPerPixel(int bitsPerPixel) {
  std::lock_guard lock(state_->mutex);
  // An unsupported depth is ignored and the current one kept.
  if (IsValidDepth(bitsPerPixel)) state_->options.bitsPerPixel = bitsPerPixel;
}

void SimDesktop::SetLogicalDpi(int dpi) {
  std::lock_guard lock(state_->mutex);
  // Zero and negative values are ignored.
  if (dpi > 0) state_->options.logicalDpi = dpi;
}

void SimDesktop::SetCaptureFaults(std::function<bool()> fails) {
  std::lock_guard lock(state_->mutex);
  state_->captureFails = std::move(fails);
}

bool SimDesktop::HoldWindowPaint(WindowId w, Tick until) {
  std::lock_guard lock(state_->mutex);
  SimWindow* win = state_->Find(w);
  if (!win) return false;
  // Captures show the window's last frame until `until`, provided its canvas already has the
  // window's size.
  win->paintHeldUntil = until;
  return true;
}

void SimDesktop::SetButtonsSwapped(bool swapped) {
  std::lock_guard lock(state_->mutex);
  state_->swapped = swapped;
}

void SimDesktop::UserMoveCursor(Point screen) {
  std::lock_guard lock(state_->mutex);
  // The user's hand bypasses the input queue and its faults, and its deliveries are not marked as
  // synthesised.
  state_->MoveCursor(screen);
}

void SimDesktop::UserPressButton(MouseButton physical) {
  std::lock_guard lock(state_->mutex);
  state_->Press(physical);
}

void SimDesktop::UserReleaseButton(MouseButton physical) {
  std::lock_guard lock(state_->mutex);
  state_->Release(physical);
}

void SimDesktop::RecordInput(bool on) {
  std::lock_guard lock(state_->mutex);
  state_->recordInput = on;
}

std::vector<InputRecord> SimDesktop::TakeRecordedInput() {
  std::lock_guard lock(state_->mutex);
  // Hands back everything recorded so far and leaves an empty list.
  return std::exchange(state_->recordedInput, {});
}

void SimDesktop::SetInputFaults(std::function<InputFault(const InputRecord&)> decide) {
  std::lock_guard lock(state_->mutex);
  // An empty function turns faults off: each later call is applied once and at once, unless calls
  // are still queued.
  state_->inputFaults = std::move(decide);
}

bool SimDesktop::InputQueued() const {
  std::lock_guard lock(state_->mutex);
  // True while delayed calls wait to be applied.
  return !state_->inputQueue.empty();
}

void SimDesktop::WatchDeliveries(std::function<void(const Delivery&)> watch) {
  std::lock_guard lock(state_->mutex);
  state_->watchDeliveries = std::move(watch);
}

std::uint64_t SimDesktop::Seed() const {
  return state_->options.seed;
}

std::uint64_t SimDesktop::SubSeed(std::string_view purpose) const {
  // The same derivation SimRandom uses, so a purpose gets the same seed here as from the
  // platform's random source.
  return DeriveSeed(state_->options.seed, purpose);
}

}  // namespace brovik::sim

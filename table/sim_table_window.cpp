/*
 * Adapts a Table to the simulated desktop's WindowClient interface: painting renders the table's
 * state, input events become table calls, and a desktop timer calls Advance. Every entry point
 * takes the client's mutex, so painting, input, the timer and State never touch the Table at the
 * same time. The Control key's state is tracked across key-down and key-up events so that
 * Control+Z can become undo.
 */
#include "table/sim_table_window.h"

#include <optional>

#include "table/table_renderer.h"

namespace brovik::table {

namespace {

// Virtual-key numbers of the keys the table answers.
constexpr VirtualKey kKeyBackspace = 0x08;
constexpr VirtualKey kKeyReturn = 0x0D;
constexpr VirtualKey kKeyEscape = 0x1B;
constexpr VirtualKey kKeyP = 0x50;
constexpr VirtualKey kKeyZ = 0x5A;
constexpr VirtualKey kKeyF1 = 0x70;
constexpr VirtualKey kKeyF2 = 0x71;

std::optional<Key> TableKey(VirtualKey key, bool control) {
  // Backspace, or Z while Control is held, means undo; this is tested before the switch because Z
  // alone maps to nothing.
  if (key == kKeyBackspace || (control && key == kKeyZ)) return Key::kUndo;
  switch (key) {
    case kKeyReturn:
      return Key::kEnter;
    case kKeyEscape:
      return Key::kEscape;
    case kKeyP:
      return Key::kPause;
    case kKeyF1:
      return Key::kHelp;
    case kKeyF2:
      return Key::kNewGame;
    default:
      return std::nullopt;
  }
}

}  // namespace

void TableWindowClient::Paint(Image& canvas) {
  std::lock_guard lock(mutex_);
  canvas.Blit(RenderTable(table_.State()), 0, 0);
}

void TableWindowClient::OnInput(const WindowEvent& event) {
  std::lock_guard lock(mutex_);
  const Point p{event.position.x, event.position.y};
  // Presses, double-clicks and releases reach the table only for the primary button; moves are
  // passed whatever the button.
  const bool primary = event.button == LogicalButton::kPrimary;
  switch (event.kind) {
    case WindowEvent::Kind::kMouseMove:
      table_.MouseMove(p);
      break;
    case WindowEvent::Kind::kButtonDown:
      if (primary) table_.MousePress(p);
      break;
    case WindowEvent::Kind::kDoubleClick:
      if (primary) table_.MouseDoubleClick(p);
      break;
    case WindowEvent::Kind::kButtonUp:
      if (primary) table_.MouseRelease(p);
      break;
    case WindowEvent::Kind::kKeyDown:
      // Control itself is never sent to the table; it only sets the flag read on later key-downs.
      if (event.key == kKeyControl) {
        controlDown_ = true;
      } else if (const auto key = TableKey(event.key, controlDown_)) {
        table_.KeyPress(*key);
      }
      break;
    case WindowEvent::Kind::kKeyUp:
      if (event.key == kKeyControl) controlDown_ = false;
      break;
  }
}

void TableWindowClient::Advance(int ms) {
  std::lock_guard lock(mutex_);
  table_.Advance(ms);
}

TableState TableWindowClient::State() const {
  std::lock_guard lock(mutex_);
  return table_.State();
}

HostedTable HostTable(sim::SimDesktop& desktop, const TableOptions& options, brovik::Point topLeft,
                      const std::string& title) {
  auto client = std::make_shared<TableWindowClient>(options);
  sim::WindowSpec spec;
  spec.className = kTableWindowClass;
  spec.title = title;
  spec.rect = brovik::Rect{topLeft.x, topLeft.y, topLeft.x + layout::kWindowWidth,
                           topLeft.y + layout::kWindowHeight};
  spec.colour = palette::kPage;
  const WindowId window = desktop.CreateWindow(spec, client);
  desktop.SetForegroundWindow(window);
  // The timer holds only a weak pointer, so it keeps no client alive; once the last shared owner
  // drops the client, ticks do nothing.
  std::weak_ptr<TableWindowClient> weak = client;
  desktop.SetTimer(
      window, kSimTableTickMs,
      [weak] {
        if (auto c = weak.lock()) c->Advance(kSimTableTickMs);
      },
      kSimTableTickMs);
  return HostedTable{window, client};
}

}  // namespace brovik::table

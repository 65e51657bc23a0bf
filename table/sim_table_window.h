#pragma once
// Hosts the practice table as a window of the simulated desktop: the desktop paints the
// table's frames, routes mouse and key events to it in window coordinates, and a periodic
// timer moves the table's clock on in virtual time. So the assistant can play the table by
// synthesised input, deterministically from one seed.

#include <memory>
#include <mutex>
#include <string>

#include "platform/sim/sim_desktop.h"
#include "table/table.h"

namespace brovik::table {

// How often the hosted table's clock is moved on, in virtual milliseconds.
inline constexpr int kSimTableTickMs = 50;
// The window class of the hosted table.
inline constexpr char kTableWindowClass[] = "BrovikPracticeTable";

class TableWindowClient : public sim::WindowClient {
 public:
  explicit TableWindowClient(TableOptions options) : table_(options) {}

  void Paint(Image& canvas) override;
  void OnInput(const WindowEvent& event) override;
  void Advance(int ms);

  // A copy of what the table shows now (safe from any thread).
  TableState State() const;
  // Runs `f` on the table under the client's lock (for tests that set up a position).
  template <typename F>
  void With(F&& f) {
    std::lock_guard lock(mutex_);
    f(table_);
  }

 private:
  mutable std::mutex mutex_;
  Table table_;
  bool controlDown_ = false;
};

struct HostedTable {
  WindowId window;
  std::shared_ptr<TableWindowClient> client;
};

// Creates a top-level window of the table's size with its top-left corner at `topLeft` (screen
// pixels), brings it to the foreground and starts its clock.
HostedTable HostTable(sim::SimDesktop& desktop, const TableOptions& options, brovik::Point topLeft,
                      const std::string& title = "Brovik practice table");

}  // namespace brovik::table

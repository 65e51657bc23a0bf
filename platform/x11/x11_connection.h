#pragma once
// One connection to an X server, as the X11 desktop and the test tools use it.
//
// Errors. An X error (a window that vanished between two calls, a bad match) is an ordinary
// outcome here: every error the server reports for this connection is recorded and handed to
// the caller, never to Xlib's default handler (which would end the process). A request that
// waits for a reply simply fails (its Xlib call returns 0); for one-way requests, note the
// serial number before the request (`NextSerial`), `Sync`, and ask `Failed(errors, serial)`.
// A lost connection (the server ended) marks the connection lost: every later call fails
// instead of ending the process.
//
// Threads. The connection is NOT thread-safe by itself: whoever uses `Get()` holds `Lock()`
// for the whole sequence of requests, so that one thread's requests, their errors and the
// events read meanwhile stay together. (Xlib's own XInitThreads locking is not relied on.)
//
// Reading. Replies, errors and events are only ever read inside Xlib calls that wait for a
// reply (XSync, property reads, ...), never by XPending or XFlush, so every error reaches the
// connection's own handler. `DrainEvents` hands over events already read.

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brovik::x11 {

// One error the server reported.
struct ErrorRecord {
  int code = 0;                // BadWindow, BadMatch, ...
  int majorOpcode = 0;         // the request that failed
  unsigned long resource = 0;  // the resource named in the failed request
  unsigned sequence = 0;       // low 16 bits of the failed request's serial number
};

// The contents of a window property.
struct Property {
  Atom type = 0;
  int format = 0;                    // 8, 16 or 32 bits per item
  std::vector<unsigned char> bytes;  // format 8
  std::vector<unsigned long> items;  // formats 16 and 32 (Xlib widens 32-bit items to long)
};

class Connection {
 public:
  // Opens `displayName` (empty: the DISPLAY variable). On failure returns null and a one-line
  // reason in `error`.
  static std::unique_ptr<Connection> Open(const std::string& displayName, std::string& error);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  [[nodiscard]] std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }
  Display* Get() const { return display_; }
  Window Root() const { return DefaultRootWindow(display_); }
  int ScreenNumber() const { return DefaultScreen(display_); }
  const std::string& Name() const { return name_; }

  // True once the connection to the server is lost.
  bool Lost() const { return lost_.load(std::memory_order_acquire); }

  // The serial number of the next request.
  unsigned long NextSerial() const { return NextRequest(display_); }

  // Waits until the server has handled every request sent so far. Returns the errors recorded
  // since the last Sync or TakeErrors, and forgets them.
  std::vector<ErrorRecord> Sync();
  std::vector<ErrorRecord> TakeErrors();

  // True when one of `errors` belongs to the request numbered `serial`.
  static bool Failed(const std::vector<ErrorRecord>& errors, unsigned long serial);

  // Calls `handle` for every event already read from the server, oldest first.
  void DrainEvents(const std::function<void(const XEvent&)>& handle);

  // Interns the names, in order.
  std::vector<Atom> InternAtoms(const std::vector<std::string_view>& names);

  // A property of `window`; nullopt when the window has no such property or is gone. At most
  // `maxLength` 32-bit units are read (four bytes of text, or one item of a 32-bit list).
  std::optional<Property> ReadProperty(Window window, Atom property, long maxLength,
                                       Atom type = AnyPropertyType);

  // Called from the Xlib hooks (see the .cpp).
  void RecordError(const ErrorRecord& error);
  void MarkLost() { lost_.store(true, std::memory_order_release); }

 private:
  Connection() = default;

  Display* display_ = nullptr;
  std::string name_;
  mutable std::mutex mutex_;
  std::atomic<bool> lost_{false};
  std::vector<ErrorRecord> errors_;  // guarded by mutex_ (the hooks run inside Xlib calls)
};

// Latin-1 text (STRING properties) as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace brovik::x11

#include "platform/x11/x11_connection.h"

#include <cstdlib>
#include <mutex>
#include <utility>

// Xlib's extension hooks (XESetError) and the wire format of errors live in its internal
// header; it defines min and max as macros, which must not leak into the code below.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace brovik::x11 {
namespace {

// The entry this code hangs on a display's extension list: it carries the Connection, and its
// release function (which frees nothing: the Connection owns itself) marks the display as one
// of ours.
int ReleaseNothing(XExtData* /*data*/) {
  return 0;
}

Connection* ConnectionOf(Display* display) {
  XEDataObject object;
  object.display = display;
  for (XExtData* data = *XEHeadOfExtensionList(object); data; data = data->next)
    if (data->free_private == ReleaseNothing)
      return reinterpret_cast<Connection*>(data->private_data);
  return nullptr;
}

// Every error that Xlib meets while it waits for a reply on one of our displays ends here: it
// is recorded, and the waiting call returns 0.
int OnReplyError(Display* display, xError* error, XExtCodes* /*codes*/, int* returnCode) {
  Connection* connection = ConnectionOf(display);
  if (!connection) return 0;
  connection->RecordError(
      ErrorRecord{error->errorCode, error->majorCode, error->resourceID, error->sequenceNumber});
  *returnCode = 0;
  return 1;  // handled: Xlib's process-wide handler is not called
}

void OnConnectionLost(Display* display, void* /*data*/) {
  if (Connection* connection = ConnectionOf(display)) connection->MarkLost();
}

// Xlib's handlers for errors and lost connections are process-wide; installed once, they look
// after our displays and hand every other display to the handler that was there before (for
// example a toolkit's). Written once, under std::call_once, and read-only afterwards.
struct ProcessHandlers {
  XErrorHandler previousError = nullptr;
  XIOErrorHandler previousIo = nullptr;
};

ProcessHandlers& Handlers() {
  static ProcessHandlers handlers;
  return handlers;
}

// A backstop for errors read outside a reply wait (this code does not read that way, but Xlib
// may flush a full request buffer on its own).
int OnProcessError(Display* display, XErrorEvent* event) {
  if (Connection* connection = ConnectionOf(display)) {
    connection->RecordError(ErrorRecord{event->error_code, event->request_code, event->resourceid,
                                        static_cast<unsigned>(event->serial & 0xFFFF)});
    return 0;
  }
  return Handlers().previousError ? Handlers().previousError(display, event) : 0;
}

// Xlib ends the process after this handler unless it returns; for our displays it returns,
// and the display's own exit handler (OnConnectionLost) then marks the connection lost.
int OnProcessIoError(Display* display) {
  if (ConnectionOf(display)) return 0;
  return Handlers().previousIo ? Handlers().previousIo(display) : 0;
}

void InstallProcessHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    Handlers().previousError = XSetErrorHandler(OnProcessError);
    Handlers().previousIo = XSetIOErrorHandler(OnProcessIoError);
  });
}

constexpr unsigned long kSequenceMask = 0xFFFF;

}  // namespace

std::unique_ptr<Connection> Connection::Open(const std::string& displayName, std::string& error) {
  InstallProcessHandlers();
  const char* name = displayName.empty() ? nullptr : displayName.c_str();
  Display* display = XOpenDisplay(name);
  if (!display) {
    const char* shown = XDisplayName(name);
    error = std::string("cannot open the X display \"") + (shown ? shown : "") + "\"";
    return nullptr;
  }
  std::unique_ptr<Connection> connection(new Connection());
  connection->display_ = display;
  connection->name_ = DisplayString(display);

  XExtCodes* codes = XAddExtension(display);
  auto* data = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));  // Xlib frees it
  if (!codes || !data) {
    std::free(data);
    XCloseDisplay(display);
    connection->display_ = nullptr;
    error = "out of memory while connecting to the X display";
    return nullptr;
  }
  data->number = codes->extension;
  data->private_data = reinterpret_cast<XPointer>(connection.get());
  data->free_private = ReleaseNothing;
  XEDataObject object;
  object.display = display;
  XAddToExtensionList(XEHeadOfExtensionList(object), data);
  XESetError(display, codes->extension, OnReplyError);
  XSetIOErrorExitHandler(display, OnConnectionLost, nullptr);
  return connection;
}

Connection::~Connection() {
  if (display_) XCloseDisplay(display_);
}

std::vector<ErrorRecord> Connection::Sync() {
  if (!Lost()) XSync(display_, False);
  return TakeErrors();
}

std::vector<ErrorRecord> Connection::TakeErrors() {
  return std::exchange(errors_, {});
}

bool Connection::Failed(const std::vector<ErrorRecord>& errors, unsigned long serial) {
  for (const ErrorRecord& e : errors)
    if (e.sequence == (serial & kSequenceMask)) return true;
  return false;
}

void Connection::RecordError(const ErrorRecord& error) {
  // Bounded: a caller that never looks keeps only the latest errors.
  constexpr std::size_t kMaxKeptErrors = 4096;
  if (errors_.size() >= kMaxKeptErrors) errors_.erase(errors_.begin());
  errors_.push_back(error);
}

void Connection::DrainEvents(const std::function<void(const XEvent&)>& handle) {
  if (Lost()) return;
  // QueuedAlready: only events that are read already; nothing is read from the server here.
  while (XEventsQueued(display_, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (handle) handle(event);
  }
}

std::vector<Atom> Connection::InternAtoms(const std::vector<std::string_view>& names) {
  std::vector<std::string> owned(names.begin(), names.end());
  std::vector<char*> pointers;
  for (std::string& s : owned) pointers.push_back(s.data());
  std::vector<Atom> atoms(names.size(), None);
  if (!Lost() && !names.empty())
    XInternAtoms(display_, pointers.data(), static_cast<int>(pointers.size()), False, atoms.data());
  return atoms;
}

std::optional<Property> Connection::ReadProperty(Window window, Atom property, long maxLength,
                                                 Atom type) {
  if (Lost() || window == None || property == None) return std::nullopt;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, property, 0, maxLength, False, type, &actualType,
                         &format, &count, &remaining, &data) != Success) {
    return std::nullopt;
  }
  std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
  if (actualType == None) return std::nullopt;
  Property p;
  p.type = actualType;
  p.format = format;
  if (format == 8) {
    p.bytes.assign(data, data + count);
  } else if (format == 16) {
    const auto* items = reinterpret_cast<const short*>(data);
    for (unsigned long i = 0; i < count; ++i)
      p.items.push_back(static_cast<unsigned short>(items[i]));
  } else if (format == 32) {
    const auto* items = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i)
      p.items.push_back(static_cast<unsigned long>(items[i]));
  }
  return p;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace brovik::x11

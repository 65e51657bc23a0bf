#pragma once
// A private X server for tests and benchmarks: an Xvfb on a display number of its own
// (the server picks a free one), optionally with openbox as window manager. It needs nothing
// from the user's session (no DISPLAY, no home folder, no window-manager settings) and takes
// its processes down with it, also when the test process dies.
//
//   std::string error;
//   auto server = PrivateXServer::Start({.windowManager = WindowManager::kOpenbox}, error);
//   if (!server) FAIL() << error;
//   X11Options options{.displayName = server->DisplayName()};

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// Not the Xlib headers: their macros (None, Status, ...) must not reach the files that include
// this one.
namespace brovik::x11 {
class Connection;
}  // namespace brovik::x11

namespace brovik::testing {

enum class WindowManager : unsigned char { kNone, kOpenbox };

struct XServerOptions {
  int width = 1920;
  int height = 1080;
  int depth = 24;  // 8, 16 or 24
  WindowManager windowManager = WindowManager::kNone;
  bool sharedMemory = true;  // false: the server offers no MIT-SHM extension
};

class PrivateXServer {
 public:
  // Starts the server (and the window manager) and waits until both are ready. On failure
  // returns null and a one-line reason in `error`.
  static std::unique_ptr<PrivateXServer> Start(const XServerOptions& options, std::string& error);
  // Stops the window manager and the server and removes their files.
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N".
  const std::string& DisplayName() const { return displayName_; }
  const XServerOptions& Options() const { return options_; }
  // The server's process (for measuring what it spends).
  pid_t ServerProcess() const { return server_; }
  // A private folder for files of programs started on this server; removed with it.
  const std::string& Folder() const { return folder_; }

  // The environment entries a program started on this server gets in place of the user's:
  // DISPLAY, HOME and the XDG folders (all inside Folder()).
  std::vector<std::string> Environment() const;

 private:
  PrivateXServer() = default;

  XServerOptions options_;
  std::string displayName_;
  std::string folder_;
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  // The connection that probed the window manager, open while the server runs: the window
  // manager may still be handling the probe windows' requests after they are gone, and must
  // not mistake a later client's window for one of them (a closed connection's window ids
  // are handed to the next client).
  std::unique_ptr<x11::Connection> probe_;
};

// Starts `argv` with `environment` in place of this process's environment, its output going to
// `logPath`; the child gets SIGTERM when this process dies. Returns its process id, or -1.
pid_t SpawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& logPath, int keepOpenFd = -1);

// Asks a child to end (SIGTERM), waits up to a few seconds, then ends it (SIGKILL) and reaps it.
void StopChild(pid_t pid);

}  // namespace brovik::testing

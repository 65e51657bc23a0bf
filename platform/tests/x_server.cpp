/*
 * Starts Xvfb as a child process inside a fresh temporary folder, learns its display number
 * through a pipe passed as -displayfd, and, when asked, starts openbox with a copy of its
 * configuration that has iconify animation turned off. Openbox counts as ready once it sets
 * WM_STATE on a probe window, mapped on a connection that then stays open in probe_. Children are
 * started by SpawnChild, which sends their output to a log whose last bytes become the error text.
 * Every failure after the folder exists returns null, and destroying the half-built object stops
 * whatever was started and deletes the folder.
 */
#include "platform/tests/x_server.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/x11/x11_connection.h"

extern char** environ;

namespace brovik::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = 20s;
constexpr auto kStopTimeout = 5s;
constexpr auto kPollInterval = 10ms;
// The child's exit status when it cannot open its log or /dev/null, or when exec fails.
constexpr int kExecFailed = 127;

// When this file cannot be opened, kMinimalOpenboxConfig is used instead.
constexpr const char* kOpenboxSystemConfig = "/etc/xdg/openbox/rc.xml";
// Iconify animations would leave a window on the screen for a moment after it is minimised.
constexpr std::string_view kAnimatedIconify = "<animateIconify>yes</animateIconify>";
// Swapped in only where the system file has exactly kAnimatedIconify, and only at its first place.
constexpr std::string_view kStillIconify = "<animateIconify>no</animateIconify>";
constexpr std::string_view kMinimalOpenboxConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
    "  <theme><animateIconify>no</animateIconify></theme>\n"
    "</openbox_config>\n";

// Reads the whole log and keeps its last 400 bytes, with newlines turned into spaces so the error
// stays on one line. A missing log gives an empty string.
std::string Tail(const std::string& path) {
  constexpr std::size_t kShownBytes = 400;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  if (s.size() > kShownBytes) s = s.substr(s.size() - kShownBytes);
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

// Non-blocking. When it returns true it has also reaped the child, so that pid must not be waited
// on or signalled again.
bool Exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

// The display number Xvfb writes to its -displayfd once it accepts connections. `server`
// becomes -1 when the server ended (and was reaped) meanwhile.
std::optional<int> ReadDisplayNumber(int fd, pid_t& server) {
  // Reads may deliver the number in pieces, so bytes collect here until the newline arrives. For
  // example, "9" then "9\n" gives 99, because atoi stops at the newline.
  std::string text;
  const auto deadline = Clock::now() + kStartTimeout;
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Each poll waits at most 10 ms. A timeout or a poll error falls through to the exit check
    // below.
    const int ready = poll(&p, 1, static_cast<int>(kPollInterval.count()));
    if (ready > 0) {
      char buffer[32];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      // End of file comes only once every write end is closed. The parent closes its own copy
      // before calling, so this means Xvfb closed the pipe or exited.
      if (n <= 0) return std::nullopt;  // the server closed it without a number
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.find('\n') != std::string::npos) return std::atoi(text.c_str());
    } else if (Exited(server)) {
      server = -1;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// True once the window manager manages new windows. It announces itself (the EWMH check
// window) before it is ready, and may drop the windows mapped meanwhile; so a probe window is
// mapped, and the window manager is ready when it takes the probe on (sets WM_STATE).
bool WindowManagerReady(x11::Connection& c) {
  // One call waits at most 300 ms. Start keeps calling with fresh probes until its own 20 s
  // deadline.
  constexpr auto kProbeWait = 300ms;
  // The lock is held for the whole probe, so no other user of the connection interleaves requests
  // with it.
  auto lock = c.Lock();
  Display* d = c.Get();
  const Atom wmState = c.InternAtoms({"WM_STATE"}).front();
  const Window probe = XCreateSimpleWindow(d, c.Root(), 0, 0, 1, 1, 0, 0, 0);
  XMapWindow(d, probe);
  c.Sync();
  bool managed = false;
  for (const auto deadline = Clock::now() + kProbeWait; !managed && Clock::now() < deadline;) {
    std::this_thread::sleep_for(kPollInterval);
    c.Sync();
    // The window manager sets WM_STATE, of type WM_STATE, when it takes a window on, so finding
    // the property means the probe was managed.
    managed = c.ReadProperty(probe, wmState, 2, wmState).has_value();
  }
  // The probe is destroyed whatever the outcome, but the connection that made it is kept open.
  XDestroyWindow(d, probe);
  c.Sync();
  return managed;
}

std::string OpenboxConfig() {
  std::ifstream in(kOpenboxSystemConfig);
  if (!in) return std::string(kMinimalOpenboxConfig);
  std::stringstream text;
  text << in.rdbuf();
  std::string config = text.str();
  const std::size_t at = config.find(kAnimatedIconify);
  if (at != std::string::npos) config.replace(at, kAnimatedIconify.size(), kStillIconify);
  return config;
}

}  // namespace

// An empty argv returns -1 without forking.
pid_t SpawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& logPath, int keepOpenFd) {
  if (argv.empty()) return -1;
  // Everything the child needs is made before fork: between fork and exec only
  // async-signal-safe calls are allowed.
  std::vector<char*> args;
  // exec takes non-const char pointers. The strings belong to the caller's vectors, which outlive
  // the fork.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  // Taken before fork so the child can tell whether it was reparented.
  const pid_t parent = getpid();

  const pid_t pid = fork();
  if (pid != 0) return pid;  // the parent (or -1)
  // The child asks for SIGTERM when its parent dies. If the parent died before this call, getppid
  // no longer matches and the child exits at once.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(kExecFailed);  // the parent died before prctl
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int nothing = open("/dev/null", O_RDONLY);
  if (log < 0 || nothing < 0) _exit(kExecFailed);
  dup2(nothing, STDIN_FILENO);
  dup2(log, STDOUT_FILENO);
  dup2(log, STDERR_FILENO);
  // pipe2 made the descriptor close-on-exec. Clearing the flag here, in the child only, lets just
  // this program inherit it.
  if (keepOpenFd >= 0) fcntl(keepOpenFd, F_SETFD, 0);  // survives exec
  execvpe(args[0], args.data(), env.data());
  _exit(kExecFailed);
}

// Ids of zero or below are ignored. The child gets 5 s after SIGTERM, checked every 10 ms, before
// SIGKILL and a blocking wait reap it.
void StopChild(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto deadline = Clock::now() + kStopTimeout;
  while (Clock::now() < deadline) {
    if (Exited(pid)) return;
    std::this_thread::sleep_for(kPollInterval);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Everything but PATH is replaced; PATH keeps the caller's value or falls back to a fixed list.
// Xvfb is spawned before displayName_ is set, so its DISPLAY entry has no value.
std::vector<std::string> PrivateXServer::Environment() const {
  std::vector<std::string> env{"DISPLAY=" + displayName_,
                               "HOME=" + folder_ + "/home",
                               "XDG_CONFIG_HOME=" + folder_ + "/config",
                               "XDG_CACHE_HOME=" + folder_ + "/cache",
                               "XDG_DATA_HOME=" + folder_ + "/data",
                               "XDG_RUNTIME_DIR=" + folder_ + "/runtime",
                               "LANG=C.UTF-8"};
  const char* path = std::getenv("PATH");
  env.push_back(std::string("PATH=") + (path ? path : "/usr/local/bin:/usr/bin:/bin"));
  return env;
}

std::unique_ptr<PrivateXServer> PrivateXServer::Start(const XServerOptions& options,
                                                      std::string& error) {
  std::unique_ptr<PrivateXServer> server(new PrivateXServer());
  server->options_ = options;

  // mkdtemp rewrites the XXXXXX in place, which is why a writable string is passed.
  std::string pattern = (std::filesystem::temp_directory_path() / "brovik-x-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error = "cannot make a folder for the X server: " + std::string(std::strerror(errno));
    return nullptr;
  }
  server->folder_ = pattern;
  for (const char* sub : {"/home", "/config", "/cache", "/data", "/runtime"})
    mkdir((server->folder_ + sub).c_str(), 0700);

  int pipeFds[2];
  // Both ends are close-on-exec, so no child inherits the pipe unless SpawnChild is told to keep
  // the write end.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = "cannot make a pipe for the X server";
    return nullptr;
  }
  // With the defaults the screen argument reads 1920x1080x24.
  std::vector<std::string> argv{"Xvfb",
                                "-displayfd",
                                std::to_string(pipeFds[1]),
                                "-screen",
                                "0",
                                std::to_string(options.width) + "x" +
                                    std::to_string(options.height) + "x" +
                                    std::to_string(options.depth),
                                "-nolisten",
                                "tcp"};
  if (!options.sharedMemory) argv.insert(argv.end(), {"-extension", "MIT-SHM"});
  const std::string serverLog = server->folder_ + "/xvfb.log";
  server->server_ = SpawnChild(argv, server->Environment(), serverLog, pipeFds[1]);
  // Closing the parent's write end lets ReadDisplayNumber see end of file when Xvfb closes or
  // dies.
  close(pipeFds[1]);
  const std::optional<int> number =
      server->server_ > 0 ? ReadDisplayNumber(pipeFds[0], server->server_) : std::nullopt;
  close(pipeFds[0]);
  if (!number) {
    error = "Xvfb did not start: " + Tail(serverLog);
    return nullptr;
  }
  // For example, 99 becomes ":99".
  server->displayName_ = ":" + std::to_string(*number);

  if (options.windowManager == WindowManager::kOpenbox) {
    const std::string config = server->folder_ + "/openbox-rc.xml";
    std::ofstream(config) << OpenboxConfig();
    const std::string log = server->folder_ + "/openbox.log";
    server->windowManager_ = SpawnChild({"openbox", "--config-file", config, "--sm-disable"},
                                        server->Environment(), log);
    server->probe_ = x11::Connection::Open(server->displayName_, error);
    if (!server->probe_) return nullptr;
    const auto deadline = Clock::now() + kStartTimeout;
    while (!WindowManagerReady(*server->probe_)) {
      if (Clock::now() >= deadline || Exited(server->windowManager_)) {
        // When Exited has reaped openbox, clearing the id keeps the destructor from signalling a
        // pid that may now belong to another process.
        server->windowManager_ = -1;
        error = "openbox did not start: " + Tail(log);
        return nullptr;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  return server;
}

// The probe connection closes while the server still runs. Openbox stops before Xvfb, whose client
// it is, and the folder goes last.
PrivateXServer::~PrivateXServer() {
  probe_.reset();
  StopChild(windowManager_);
  StopChild(server_);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

}  // namespace brovik::testing

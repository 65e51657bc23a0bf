#pragma once
// How tests start the browsers the served table is shown in (Debian's Chromium and Firefox ESR)
// with a fresh profile, a window of a given size and nothing that goes online or shows
// first-run pages, and what the window manager sees of their windows. A started program runs in
// a session of its own, so that stopping it stops every process it started.

#include <sys/types.h>

#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <iosfwd>

namespace brovik::table::web {

struct Browser {
  const char* name;
  const char* program;
  // The command line that opens `url` in a window of `size` with the profile folder `profile`
  // (which exists and is empty).
  QStringList (*arguments)(const QString& profile, const QString& url, QSize size);
  // What the window manager sees of the browser's window: WM_CLASS's instance begins with
  // this, and its class is this.
  const char* instancePrefix;
  const char* className;
};

QStringList ChromiumArguments(const QString& profile, const QString& url, QSize size);
QStringList FirefoxArguments(const QString& profile, const QString& url, QSize size);

inline constexpr Browser kChromium{"Chromium", "chromium", ChromiumArguments, "chromium",
                                   "Chromium"};
inline constexpr Browser kFirefox{"Firefox", "firefox-esr", FirefoxArguments, "Navigator",
                                  "firefox-esr"};
inline constexpr Browser kBrowsers[] = {kChromium, kFirefox};

// Test names and messages show the browser's name.
void PrintTo(const Browser& browser, std::ostream* out);

// A program run in a session of its own, stopped with every process it started.
class ChildProgram {
 public:
  ChildProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& env);
  ~ChildProgram() { Stop(); }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool Started() const { return group_ > 0; }
  QProcess& Process() { return process_; }
  // Asks the program to end (SIGTERM to its session), then ends what is left of it (SIGKILL).
  void Stop();

 private:
  QProcess process_;
  pid_t group_ = 0;
};

}  // namespace brovik::table::web

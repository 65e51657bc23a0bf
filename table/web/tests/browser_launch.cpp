/*
 * Starts browsers for the tests and stops them together with everything they started.
 * ChromiumArguments and FirefoxArguments build command lines that put each browser on a throwaway
 * profile and open the URL in a window of the given size at the top-left corner. They turn off
 * first-run pages, updates and background traffic; for Firefox these settings go into a user.js
 * written into the profile before launch. ChildProgram starts the program in a session of its own
 * so that Stop can signal its whole process group, first with SIGTERM, then with SIGKILL. Signals
 * and setsid make this POSIX only.
 */
#include "table/web/tests/browser_launch.h"

#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <ostream>

namespace brovik::table::web {

namespace {

constexpr int kStartMs = 20000;  // a program's process starting on a busy machine
constexpr int kStopMs = 10000;   // a program closing on SIGTERM before SIGKILL

}  // namespace

QStringList ChromiumArguments(const QString& profile, const QString& url, QSize size) {
  return {"--no-sandbox",  // as root, and in containers without user namespaces
          "--test-type",   // no bar warning about --no-sandbox over the page
          "--user-data-dir=" + profile,
          "--no-first-run",
          "--no-default-browser-check",
          "--disable-background-networking",
          "--disable-component-update",
          "--disable-sync",
          "--disable-default-apps",
          "--disable-extensions",
          "--disable-features=Translate,MediaRouter",
          "--password-store=basic",
          "--window-position=0,0",
          QString("--window-size=%1,%2").arg(size.width()).arg(size.height()),
          url};
}

QStringList FirefoxArguments(const QString& profile, const QString& url, QSize size) {
  // Preferences that keep a fresh profile from showing first-run pages or going online.
  QFile prefs(profile + "/user.js");
  // If user.js cannot be written, the arguments are still returned and the browser starts without
  // these preferences.
  if (prefs.open(QIODevice::WriteOnly)) {
    prefs.write(
        "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
        "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
        "user_pref(\"browser.startup.page\", 0);\n"
        "user_pref(\"startup.homepage_welcome_url\", \"\");\n"
        "user_pref(\"startup.homepage_welcome_url.additional\", \"\");\n"
        "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
        "user_pref(\"trailhead.firstrun.didSeeAboutWelcome\", true);\n"
        "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
        "user_pref(\"datareporting.healthreport.uploadEnabled\", false);\n"
        "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
        "user_pref(\"browser.tabs.warnOnClose\", false);\n"
        "user_pref(\"app.update.enabled\", false);\n"
        "user_pref(\"app.normandy.enabled\", false);\n"
        "user_pref(\"extensions.update.enabled\", false);\n"
        "user_pref(\"browser.safebrowsing.malware.enabled\", false);\n"
        "user_pref(\"browser.safebrowsing.phishing.enabled\", false);\n"
        "user_pref(\"network.captive-portal-service.enabled\", false);\n"
        "user_pref(\"browser.newtabpage.enabled\", false);\n");
  }
  // --no-remote and --new-instance keep the URL from being handed to a Firefox that is already
  // running, so this process is the one that opens it.
  return {"--no-remote",
          "--new-instance",
          "-profile",
          profile,
          "-width",
          QString::number(size.width()),
          "-height",
          QString::number(size.height()),
          url};
}

void PrintTo(const Browser& browser, std::ostream* out) {
  *out << browser.name;
}

ChildProgram::ChildProgram(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& env) {
  process_.setProgram(program);
  process_.setArguments(arguments);
  process_.setProcessEnvironment(env);
  // setsid runs in the child before the program. It makes the child the leader of a new session
  // and process group whose id is its own pid, which is why the pid serves as the group below.
  process_.setChildProcessModifier([] { setsid(); });
  process_.start();
  // When the start fails or takes longer than kStartMs, no group is recorded and Stop does
  // nothing.
  if (process_.waitForStarted(kStartMs)) group_ = static_cast<pid_t>(process_.processId());
}

void ChildProgram::Stop() {
  if (group_ <= 0) return;
  // A negative pid sends the signal to every process in the group, not only to the browser's first
  // process.
  kill(-group_, SIGTERM);
  if (!process_.waitForFinished(kStopMs)) kill(-group_, SIGKILL);
  // A second wait collects the process after SIGKILL; a process that had already exited makes it
  // return at once.
  process_.waitForFinished(kStopMs);
  // Whatever the program left in its session goes too.
  kill(-group_, SIGKILL);
  // Cleared so that a second Stop sends no signals to a group id that may since have been reused.
  group_ = 0;
}

}  // namespace brovik::table::web

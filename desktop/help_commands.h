#pragma once
// The help and support commands of the main dialog's menus:
//   Help > Website                 Forum: the project's home page in the browser
//   Help > Instructions            HelpFile: the user guide shipped beside the program
//   Help > Submit a bug report     BugReport: a folder with what a report needs, then opened
//   Options > Request a feature    RequestAFeature: the feature-request page in the browser
// Nothing is sent over the network: the user reads the bug-report folder and attaches it to a
// report on the project's page if they wish.

#include <chrono>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/web_address.h"
#include "platform/image.h"

namespace brovik {

// The user guide's file name, beside the executable (or in ../share/doc/brovik/).
inline constexpr std::string_view kUserGuideFileName = "user-guide.html";

// The status texts most recently shown, oldest first, for bug reports. Repeats of the latest
// text are not kept again, and only the last kCapacity texts are.
class RecentStatusTexts {
 public:
  static constexpr std::size_t kCapacity = 50;

  void Add(const std::string& text);
  std::vector<std::string> Texts() const { return {texts_.begin(), texts_.end()}; }

 private:
  std::deque<std::string> texts_;
};

// What a bug report holds; the dialog fills it from what it has.
struct BugReportInputs {
  std::string origin = "hlpmenu";         // where the report was asked for
  std::string gameWindow;                 // the last game window found; empty when none was
  std::filesystem::path settingsFile;     // copied into the report when it exists
  std::string board;                      // the last board in the board notation; may be empty
  Image capture;                          // the last capture of the game area; may be empty
  std::vector<std::string> recentStatus;  // oldest first
  std::chrono::system_clock::time_point time = std::chrono::system_clock::now();
};

// Where bug reports are written: "brovik/bug-reports" in $XDG_DATA_HOME (when absolute) or in
// ~/.local/share.
std::filesystem::path DefaultBugReportsFolder();

// Files of a bug-report folder.
namespace bug_report_files {
inline constexpr std::string_view kReport = "report.txt";
inline constexpr std::string_view kSettings = "Solitaire.ini";
inline constexpr std::string_view kBoard = "board.txt";
inline constexpr std::string_view kCapture = "capture.png";
}  // namespace bug_report_files

class HelpCommands {
 public:
  // `programFolder` is where the user guide is looked for; bug reports go into folders inside
  // `bugReportsFolder`; web pages and folders are handed to `opener`.
  HelpCommands(UrlOpener opener, std::string programFolder,
               std::filesystem::path bugReportsFolder = DefaultBugReportsFolder());

  OpenResult Forum();
  OpenResult HelpFile();
  OpenResult RequestAFeature();
  // Writes the report folder and opens it. The status names the folder, or says what failed.
  OpenResult BugReport(const BugReportInputs& inputs);

  // The folder the last BugReport wrote; empty before the first or after a failure.
  const std::filesystem::path& LastReportFolder() const { return lastReportFolder_; }

 private:
  UrlOpener opener_;
  std::string programFolder_;
  std::filesystem::path bugReportsFolder_;
  std::filesystem::path lastReportFolder_;
};

// The user guide beside the program, or in the shared documentation folder of an installed
// program; empty when neither exists.
std::filesystem::path FindUserGuide(const std::filesystem::path& programFolder);

}  // namespace brovik

/*
 * Implements the help commands: opening the website and feature-request addresses and the local
 * user guide through the injected URL opener, and writing a bug report into a folder of its own.
 * BugReport creates a folder named after the local time under the reports folder. It copies the
 * settings file, the board text and a PNG of the capture into it, then writes the report text
 * last. If any write fails, it deletes the whole folder. RecentStatusTexts keeps the short history
 * of status texts that the report lists, and DefaultBugReportsFolder and FindUserGuide work out
 * the paths the commands start from.
 */
#include "desktop/help_commands.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "desktop/project_info.h"
#include "settings/atomic_file.h"
#include "settings/paths.h"

namespace brovik {
namespace {

// Where the user guide of an installed program lives, relative to its executable's folder.
constexpr std::string_view kInstalledGuideFolder = "../share/doc/brovik";
// Bug reports inside the user's data folder, and that folder inside the home folder when
// $XDG_DATA_HOME is not usable.
constexpr std::string_view kBugReportsInDataFolder = "brovik/bug-reports";
// Used only when XDG_DATA_HOME is unset, empty or not an absolute path; it is joined to the home
// folder.
constexpr std::string_view kDefaultDataFolderInHome = ".local/share";
// A report folder is named after its local time; a second report within the same second gets
// "-2", "-3" and so on, up to this many tries.
constexpr const char* kReportFolderTimeFormat = "bug-report-%Y%m%d-%H%M%S";
constexpr const char* kReportTimeFormat = "%Y-%m-%d %H:%M:%S";
constexpr int kReportFolderTries = 100;
// strftime returns 0 when the text does not fit, so a time text longer than 63 characters comes
// out empty rather than cut.
constexpr std::size_t kTimeTextChars = 64;

// localtime_r fills a caller-owned tm instead of a shared static one, so concurrent calls do not
// overwrite each other's result.
std::string LocalTimeText(std::chrono::system_clock::time_point time, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[kTimeTextChars];
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

// Copies row by row, not as one block, because QImage pads each scanline to a multiple of 4 bytes;
// only the Width × kBytesPerPixel pixel bytes of each row are copied, and the padding is left
// alone.
QImage ToQImage(const Image& image) {
  QImage converted(image.Width(), image.Height(), QImage::Format_RGB888);
  const auto rowBytes = static_cast<std::size_t>(image.Width()) * Image::kBytesPerPixel;
  for (int y = 0; y < image.Height(); ++y) {
    std::copy_n(image.Row(y), rowBytes, converted.scanLine(y));
  }
  return converted;
}

// Creates a new, empty report folder inside `parent`.
std::filesystem::path CreateReportFolder(const std::filesystem::path& parent,
                                         std::chrono::system_clock::time_point time,
                                         std::string& error) {
  // create_directories succeeds when the parent already exists and builds any missing folders
  // above it.
  std::error_code code;
  std::filesystem::create_directories(parent, code);
  if (code) {
    error = "Cannot create the folder " + parent.string() + ": " + code.message();
    return {};
  }
  const std::string name = LocalTimeText(time, kReportFolderTimeFormat);
  // create_directory returns false without setting code when the folder already exists, so the
  // loop moves to the next suffix. Only a real error ends it. The first try uses the bare name,
  // then "-2" through "-100".
  for (int attempt = 1; attempt <= kReportFolderTries; ++attempt) {
    const std::filesystem::path folder =
        parent / (attempt == 1 ? name : name + "-" + std::to_string(attempt));
    if (std::filesystem::create_directory(folder, code)) return folder;
    if (code) {
      error = "Cannot create the folder " + folder.string() + ": " + code.message();
      return {};
    }
  }
  error = "Too many bug reports in " + parent.string() + " within one second";
  return {};
}

// The board and capture lines name their files under the same conditions BugReport uses to write
// them (board text not empty, capture taken), so the text never points to a file that is absent.
std::string ReportText(const BugReportInputs& in, std::string_view settingsNote, bool hasCapture) {
  std::string text;
  text += "Brovik bug report\n=================\n\n";
  text += "Version: " + std::string(BrovikVersion()) + "\n";
  text += "Written: " + LocalTimeText(in.time, kReportTimeFormat) + " (local time)\n";
  text += "Asked for from: " + in.origin + "\n";
  text += "Game window: " + (in.gameWindow.empty() ? "none found" : in.gameWindow) + "\n";
  text += "Settings: " + std::string(settingsNote) + "\n";
  text +=
      "Board: " + (in.board.empty() ? "none read" : std::string(bug_report_files::kBoard)) + "\n";
  text += "Game-area capture: ";
  text += hasCapture ? std::string(bug_report_files::kCapture) + " (" +
                           std::to_string(in.capture.Width()) + " x " +
                           std::to_string(in.capture.Height()) + ")"
                     : std::string("none taken");
  text += "\n\nRecent status texts (oldest first):\n";
  if (in.recentStatus.empty()) text += "  (none)\n";
  for (const std::string& status : in.recentStatus) text += "  " + status + "\n";
  text += "\nNothing has been sent anywhere. To report the problem, describe what you did and\n";
  text += "what you expected, and attach the files of this folder to a new issue at\n  ";
  text += std::string(kBugReportUrl) + "\n";
  return text;
}

}  // namespace

// Drops empty texts and a text equal to the newest one, so only consecutive repeats are merged:
// adding a, a, b, a keeps a, b, a. Past kCapacity the oldest entry is removed, so at most
// kCapacity of the newest stay.
void RecentStatusTexts::Add(const std::string& text) {
  if (text.empty() || (!texts_.empty() && texts_.back() == text)) return;
  texts_.push_back(text);
  if (texts_.size() > kCapacity) texts_.pop_front();
}

// A relative XDG_DATA_HOME is ignored. Without a home folder the reports go under the system
// temporary folder.
std::filesystem::path DefaultBugReportsFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') {
    return std::filesystem::path(dataHome) / kBugReportsInDataFolder;
  }
  const std::string home = CurrentSettingsPlaces().home;
  const std::filesystem::path base = home.empty()
                                         ? std::filesystem::temp_directory_path()
                                         : std::filesystem::path(home) / kDefaultDataFolderInHome;
  return base / kBugReportsInDataFolder;
}

// The guide beside the executable is preferred over the installed location. The error_code
// overload makes a failing check count as "not there" instead of throwing. lexically_normal folds
// the ".." of the installed path.
std::filesystem::path FindUserGuide(const std::filesystem::path& programFolder) {
  for (const std::filesystem::path& candidate :
       {programFolder / kUserGuideFileName,
        programFolder / kInstalledGuideFolder / kUserGuideFileName}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) {
      return candidate.lexically_normal();
    }
  }
  return {};
}

HelpCommands::HelpCommands(UrlOpener opener, std::string programFolder,
                           std::filesystem::path bugReportsFolder)
    : opener_(std::move(opener)),
      programFolder_(std::move(programFolder)),
      bugReportsFolder_(std::move(bugReportsFolder)) {}

OpenResult HelpCommands::Forum() {
  return OpenWebAddress(kWebsiteUrl, opener_);
}

OpenResult HelpCommands::RequestAFeature() {
  return OpenWebAddress(kFeatureRequestUrl, opener_);
}

// A missing guide and an opener that fails give different messages, so the user can tell whether
// the file was found.
OpenResult HelpCommands::HelpFile() {
  const std::filesystem::path guide = FindUserGuide(programFolder_);
  if (guide.empty()) {
    return {false, "The user guide " + std::string(kUserGuideFileName) +
                       " is missing from the program folder " + programFolder_};
  }
  if (!opener_(QUrl::fromLocalFile(QString::fromStdString(guide.string())))) {
    return {false, "The user guide could not be opened: " + guide.string()};
  }
  return {true, {}};
}

// lastReportFolder_ is cleared first, so any failure leaves it empty. Once the folder exists,
// every failure goes through fail, which deletes the folder with everything already written.
OpenResult HelpCommands::BugReport(const BugReportInputs& inputs) {
  lastReportFolder_.clear();
  std::string error;
  const std::filesystem::path folder = CreateReportFolder(bugReportsFolder_, inputs.time, error);
  if (folder.empty()) return {false, "The bug report was not written. " + error};
  const auto fail = [&folder](const std::string& why) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return OpenResult{false, "The bug report was not written. " + why};
  };

  // An absent or unreadable settings file is only noted in the report; it does not stop the report
  // from being written.
  std::string settingsNote;
  if (inputs.settingsFile.empty()) {
    settingsNote = "not given";
  } else {
    const FileRead settings = ReadWholeFile(inputs.settingsFile);
    switch (settings.status) {
      case ReadStatus::kAbsent:
        settingsNote = inputs.settingsFile.string() + " does not exist (defaults in use)";
        break;
      case ReadStatus::kUnreadable:
        settingsNote = settings.error;
        break;
      case ReadStatus::kRead:
        settingsNote = inputs.settingsFile.string() + ", copied as " +
                       std::string(bug_report_files::kSettings);
        if (const WriteResult w =
                WriteFileAtomically(folder / bug_report_files::kSettings, settings.contents);
            !w) {
          return fail(w.error);
        }
    }
  }
  if (!inputs.board.empty()) {
    if (const WriteResult w =
            WriteFileAtomically(folder / bug_report_files::kBoard, inputs.board + "\n");
        !w) {
      return fail(w.error);
    }
  }
  const bool hasCapture = !inputs.capture.Empty();
  if (hasCapture) {
    const std::filesystem::path png = folder / bug_report_files::kCapture;
    if (!ToQImage(inputs.capture).save(QString::fromStdString(png.string()), "PNG")) {
      return fail("Cannot write " + png.string());
    }
  }
  // The report text is written after the other files, so its file lines describe what actually
  // reached the folder.
  if (const WriteResult w = WriteFileAtomically(folder / bug_report_files::kReport,
                                                ReportText(inputs, settingsNote, hasCapture));
      !w) {
    return fail(w.error);
  }

  // Set before the folder is opened: a report whose folder cannot be shown is still a success,
  // with a note in the message.
  lastReportFolder_ = folder;
  if (!opener_(QUrl::fromLocalFile(QString::fromStdString(folder.string())))) {
    return {true, "Bug report written to " + folder.string() + " (the folder could not be opened)"};
  }
  return {true, "Bug report written to " + folder.string()};
}

}  // namespace brovik

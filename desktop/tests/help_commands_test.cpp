// The help commands: web pages, the shipped user guide, and the bug-report folder.

#include "desktop/help_commands.h"

#include <gtest/gtest.h>

#include <QImage>

#include "desktop/project_info.h"
#include "desktop/tests/url_recorder.h"
#include "settings/paths.h"
#include "settings/tests/temp_folder.h"

namespace brovik {
namespace {

using testing_desktop::UrlRecorder;
using testing_files::ReadText;
using testing_files::TempFolder;
using testing_files::WriteText;

// Members are built in declaration order, so the temporary folder and the recorder already exist
// when help_ takes the recorder's opener and a reports folder inside the temporary one.
class HelpCommandsTest : public ::testing::Test {
 protected:
  HelpCommandsTest() : help_(desktop_.Opener(), GetProgramFolder(), folder_ / "reports") {}

  TempFolder folder_;
  UrlRecorder desktop_;
  HelpCommands help_;
};

TEST_F(HelpCommandsTest, WebsiteAndRequestAFeatureOpenTheProjectPages) {
  EXPECT_TRUE(help_.Forum().done);
  EXPECT_TRUE(help_.RequestAFeature().done);
  // Each command opens one page, recorded in call order, so index 0 is the website and index 1 the
  // feature-request page.
  ASSERT_EQ(desktop_.opened.size(), 2u);
  EXPECT_EQ(desktop_.opened[0].toString().toStdString(), kWebsiteUrl);
  EXPECT_EQ(desktop_.opened[1].toString().toStdString(), kFeatureRequestUrl);
  for (const QUrl& url : desktop_.opened) EXPECT_EQ(url.scheme(), "https");
}

TEST_F(HelpCommandsTest, InstructionsOpenTheGuideShippedBesideTheProgram) {
  // Relies on the build placing the user guide in the test program's own folder.
  ASSERT_TRUE(help_.HelpFile().done);
  ASSERT_EQ(desktop_.opened.size(), 1u);
  const QUrl guide = desktop_.opened[0];
  EXPECT_TRUE(guide.isLocalFile());
  EXPECT_EQ(guide.toLocalFile().toStdString(),
            (std::filesystem::path(GetProgramFolder()) / "user-guide.html").string());
  const std::string html = ReadText(guide.toLocalFile().toStdString());
  // The title and the settings file's name show that the real guide was opened, not just any file
  // with that name.
  EXPECT_NE(html.find("<title>Brovik user guide</title>"), std::string::npos);
  EXPECT_NE(html.find("Solitaire.ini"), std::string::npos);
}

TEST_F(HelpCommandsTest, TheGuideIsFoundWhereAnInstalledProgramKeepsIt) {
  // A bin folder beside share/doc/brovik mimics an installed layout, where the guide sits one
  // level up from bin.
  std::filesystem::create_directories(folder_ / "bin");
  std::filesystem::create_directories(folder_ / "share/doc/brovik");
  WriteText(folder_ / "share/doc/brovik/user-guide.html", "<html></html>");
  EXPECT_EQ(FindUserGuide(folder_ / "bin"), folder_ / "share/doc/brovik/user-guide.html");

  // A program folder that does not exist has no guide in either place, so HelpFile fails, names
  // the file it looked for and opens nothing.
  HelpCommands missing(desktop_.Opener(), (folder_ / "nowhere").string(), folder_ / "reports");
  const OpenResult result = missing.HelpFile();
  EXPECT_FALSE(result.done);
  EXPECT_NE(result.status.find("user-guide.html"), std::string::npos) << result.status;
  EXPECT_TRUE(desktop_.opened.empty());
}

TEST_F(HelpCommandsTest, ABugReportHoldsWhatTheDialogHandsOverAndOpensItsFolder) {
  WriteText(folder_ / "Solitaire.ini", "[OPTIONS]\nPlayTime=2\n");
  BugReportInputs inputs;
  inputs.gameWindow = "\"Rainy Day Spider Solitaire - Browser\" (0x3a00007)";
  inputs.settingsFile = folder_ / "Solitaire.ini";
  inputs.board = "10|KS QS|... (the board notation)";
  // A 3 x 2 capture of one colour, with the pixel at x 2, y 1 changed, checks that pixel positions
  // survive the PNG round trip.
  inputs.capture = Image(3, 2, Rgb{10, 20, 30});
  inputs.capture.Set(2, 1, Rgb{200, 100, 50});
  inputs.recentStatus = {"Game not found", "Playing", "No moves left"};

  const OpenResult result = help_.BugReport(inputs);
  ASSERT_TRUE(result.done) << result.status;
  const std::filesystem::path report = help_.LastReportFolder();
  // Each report gets its own folder directly inside the reports folder given to the constructor.
  EXPECT_EQ(report.parent_path(), folder_ / "reports");
  EXPECT_EQ(result.status, "Bug report written to " + report.string());
  ASSERT_EQ(desktop_.opened.size(), 1u);
  EXPECT_EQ(desktop_.opened[0].toLocalFile().toStdString(), report.string());

  EXPECT_EQ(ReadText(report / "Solitaire.ini"), "[OPTIONS]\nPlayTime=2\n");
  // The settings file is copied byte for byte, while the board text gets one newline added.
  EXPECT_EQ(ReadText(report / "board.txt"), inputs.board + "\n");
  const QImage capture(QString::fromStdString((report / "capture.png").string()));
  ASSERT_EQ(capture.size(), QSize(3, 2));
  EXPECT_EQ(capture.pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_EQ(capture.pixel(2, 1), qRgb(200, 100, 50));
  const std::string text = ReadText(report / "report.txt");
  // The report text must carry the version, the default origin, the window, the status texts one
  // per line indented two spaces, the address for filing reports and the capture's size.
  for (const std::string& part :
       {std::string("Version: ") + std::string(BrovikVersion()), std::string("hlpmenu"),
        inputs.gameWindow, std::string("  Game not found\n  Playing\n  No moves left\n"),
        std::string(kBugReportUrl), std::string("capture.png (3 x 2)")}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

TEST_F(HelpCommandsTest, ABugReportBeforeAnyGameWasFoundSaysSo) {
  BugReportInputs first;
  // A default input has no window, board or capture, and this settings path does not exist, so
  // every optional part is reported as missing and no optional file is written.
  first.settingsFile = folder_ / "absent.ini";
  ASSERT_TRUE(help_.BugReport(first).done);
  const std::filesystem::path report = help_.LastReportFolder();
  const std::string text = ReadText(report / "report.txt");
  EXPECT_NE(text.find("Game window: none found"), std::string::npos) << text;
  EXPECT_NE(text.find("does not exist (defaults in use)"), std::string::npos) << text;
  EXPECT_NE(text.find("Board: none read"), std::string::npos) << text;
  EXPECT_NE(text.find("Game-area capture: none taken"), std::string::npos) << text;
  for (const char* absent : {"board.txt", "capture.png", "Solitaire.ini"}) {
    EXPECT_FALSE(std::filesystem::exists(report / absent)) << absent;
  }

  // A second report in the same second gets a folder of its own.
  ASSERT_TRUE(help_.BugReport(first).done);
  EXPECT_NE(help_.LastReportFolder(), report);
  // The clash is resolved by appending -2 to the first folder's name.
  EXPECT_EQ(help_.LastReportFolder().string(), report.string() + "-2");
}

TEST_F(HelpCommandsTest, AReportThatCannotBeWrittenSaysWhyAndOpensNothing) {
  // A plain file where a folder must be makes creating the reports folder fail.
  WriteText(folder_ / "blocked", "a file where the reports folder should be");
  HelpCommands blocked(desktop_.Opener(), GetProgramFolder(), folder_ / "blocked" / "reports");
  const OpenResult result = blocked.BugReport(BugReportInputs{});
  EXPECT_FALSE(result.done);
  // rfind from position 0 can only match at the start, so this checks a prefix.
  EXPECT_EQ(result.status.rfind("The bug report was not written. ", 0), 0u) << result.status;
  EXPECT_TRUE(desktop_.opened.empty());
  EXPECT_TRUE(blocked.LastReportFolder().empty());

  // Written, but the desktop cannot show the folder: still done, and the status says where.
  desktop_.succeeds = false;
  const OpenResult unopened = help_.BugReport(BugReportInputs{});
  EXPECT_TRUE(unopened.done);
  EXPECT_NE(unopened.status.find("could not be opened"), std::string::npos);
}

TEST(RecentStatusTexts, KeepsTheLastTextsWithoutRepeats) {
  RecentStatusTexts recent;
  // The second Waiting repeats the latest text and the empty text is dropped, but the last Waiting
  // follows Playing and so is kept.
  for (const char* text : {"Waiting", "Waiting", "", "Playing", "Waiting"}) recent.Add(text);
  EXPECT_EQ(recent.Texts(), (std::vector<std::string>{"Waiting", "Playing", "Waiting"}));
  // Adding 55 more makes 58 texts; keeping the last 50 drops the three earlier ones and text 0 to
  // text 4, leaving text 5 to text 54.
  for (std::size_t i = 0; i < RecentStatusTexts::kCapacity + 5; ++i) {
    recent.Add("text " + std::to_string(i));
  }
  const std::vector<std::string> texts = recent.Texts();
  ASSERT_EQ(texts.size(), RecentStatusTexts::kCapacity);
  EXPECT_EQ(texts.front(), "text 5");
  EXPECT_EQ(texts.back(), "text " + std::to_string(RecentStatusTexts::kCapacity + 4));
}

}  // namespace
}  // namespace brovik

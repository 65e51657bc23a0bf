// The practice table served as a web page, in Chromium and in Firefox with fresh profiles, played
// by the engine on the real desktop: it finds the browser's window by its class, resets a page
// zoom of 110 % with the browsers' Ctrl+0, locates the game in the page, reads it exactly and
// plays moves through the browser.

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "e2e/play_desktop.h"
#include "recognition/candidate_windows.h"
#include "table/table_state_text.h"
#include "table/web/table_server.h"
#include "table/web/tests/browser_launch.h"

namespace brovik::e2e {
namespace {

using table::web::Browser;

constexpr char kPageTitle[] = "Spider Solitaire";
// The browser's window: the table's 1048 rows fit below the browser's bars (about 90 rows), and
// the splash's help button (534 rows down the table) lies in the window's lower half, where the
// engine looks for the game's help button: between about 1140 and 1240 rows.
constexpr QSize kBrowserSize{1100, 1200};
constexpr int kPageShownMs = 120000;  // a browser's first page on a busy machine
constexpr int kPageSettleMs = 1500;   // the page drawing its first frames
constexpr int kZoomMs = 20000;        // a zoom step reaching the page
constexpr int kFoundMs = 60000;       // the engine's zoom reset and first exact reading
// The colour of the page's note that it needs a zoom of 100 % (#f0c440; the table has a little
// of it too), and how many more pixels of it the note shows at least.
constexpr Rgb kZoomNoteColour{240, 196, 64};
constexpr int kZoomNoteMinPixels = 1000;
constexpr table::TableOptions kDeal{
    .seed = 3, .preset = table::Preset::kRainy, .suits = 4, .popups = false, .splash = false};
constexpr int kMovesToPlay = 2;
constexpr int kMostCycles = 10;

class BrowserPlayTest : public PlayDesktopTest, public ::testing::WithParamInterface<Browser> {
 protected:
  // The test's browser showing the served table: its window once the page is up.
  struct OpenedPage {
    std::unique_ptr<table::web::ChildProgram> browser;
    std::optional<WindowId> window;
  };

  // Opens the served table in the test's browser with a fresh profile and waits until the page
  // is up: a window titled with the game, and the table's frames drawn in it. No window when the
  // browser did not start or show the page in time (the failure is recorded).
  OpenedPage OpenPage(const table::web::TableServer& server) {
    const Browser& b = GetParam();
    const QString profile = QString::fromStdString(Server().Folder()) + "/profile";
    EXPECT_TRUE(QDir().mkpath(profile));
    OpenedPage page;
    page.browser = std::make_unique<table::web::ChildProgram>(
        b.program, b.arguments(profile, QString::fromStdString(server.Url()), kBrowserSize),
        ProgramEnvironment());
    if (!page.browser->Started()) {
      ADD_FAILURE() << b.program << " did not start";
      return page;
    }
    if (PumpUntil(
            [&] {
              return WindowTitled(kPageTitle).has_value() && server.CurrentStats().roundTrips > 0;
            },
            kPageShownMs))
      page.window = WindowTitled(kPageTitle);
    else
      ADD_FAILURE() << b.name << " did not show the page";
    return page;
  }

  // Pixels of the page's zoom note in the window.
  int ZoomNotePixels(WindowId window) {
    const auto rect = GetPlatform().windows.WindowRect(window);
    if (!rect) return 0;
    const auto image = GetPlatform().screen.Capture(*rect);
    if (!image) return 0;
    int n = 0;
    for (int y = 0; y < image->Height(); ++y)
      for (int x = 0; x < image->Width(); ++x) n += image->At(x, y) == kZoomNoteColour ? 1 : 0;
    return n;
  }
};

TEST_P(BrowserPlayTest, ResetsTheZoomReadsThePageAndPlaysThroughTheBrowser) {
  const Browser& b = GetParam();
  table::web::TableServer server(OpenedDeal(kDeal));
  std::string error;
  ASSERT_TRUE(server.Listen(0, error)) << error;
  const OpenedPage page = OpenPage(server);
  ASSERT_TRUE(page.window.has_value());
  const WindowId window = *page.window;
  Windows& windows = GetPlatform().windows;
  std::cout << "[ e2e      ] " << b.name << ": WM_CLASS \"" << windows.InstanceName(window)
            << "\", \"" << windows.ClassName(window) << "\"; title \"" << windows.Title(window)
            << "\"" << std::endl;
  EXPECT_EQ(windows.InstanceName(window).rfind(b.instancePrefix, 0), 0U);
  EXPECT_EQ(windows.ClassName(window), b.className);
  EXPECT_TRUE(IsBrowserWindow(windows, window));

  // Zoomed to 110 %, the page no longer shows the table 1:1 and says so.
  // (Once the page's first frames are drawn: the table shows a little of the note's colour.)
  QTest::qWait(kPageSettleMs);
  const int notePixelsAt100 = ZoomNotePixels(window);
  ASSERT_TRUE(RunTool("xdotool", {"key", "--clearmodifiers", "ctrl+KP_Add"}));
  ASSERT_TRUE(PumpUntil(
      [&] { return ZoomNotePixels(window) >= notePixelsAt100 + kZoomNoteMinPixels; }, kZoomMs))
      << "the page shows no note about the zoom";

  // The engine, while automatic play is off, finds the browser's window, resets the zoom with
  // Ctrl+0 once the window has been the game's for a while, and then reads the table exactly.
  SetAutomaticPlay(false);
  ASSERT_TRUE(ReadsExactly([&] { return TableLayout(server.GetTable()); }, kFoundMs));
  EXPECT_EQ(GetEngine().Reader().GameWindow(), window);
  EXPECT_FALSE(GetEngine().Reader().ZoomResetPending());
  EXPECT_EQ(ZoomNotePixels(window), notePixelsAt100);
  EXPECT_EQ(InputsSent(GetEngine()), 0) << "a hint turn sent mouse input";

  // Automatic play: moves dragged through the browser reach the table.
  SetAutomaticPlay(true);
  GetBoard().ResetGameState();
  const Played played = PlayAndCompare([&]() -> const table::Table& { return server.GetTable(); },
                                       kMovesToPlay, kMostCycles);
  EXPECT_EQ(played.moves, kMovesToPlay) << "too few card moves in " << kMostCycles << " turns";
  const Point anchor = GetEngine().Reader().Anchor();
  std::cout << "[ e2e      ] " << b.name << ": anchor (" << anchor.x << ", " << anchor.y
            << ") in the window's outer rectangle; " << InputsSent(GetEngine()) << " inputs sent; "
            << table::web::FormatSessionStats(server.CurrentStats()) << std::endl;
}

// A whole game at real speed: run by scripts/play-game-in-browser, not by ./test.
constexpr int kWholeGameMs = 50 * 60 * 1000;
constexpr int kGameCheckMs = 1000;
// A game whose table has not changed for this long is stuck: the run ends and says so.
constexpr int kStuckMs = 5 * 60 * 1000;
// The folder the script gives for the game's log and the picture of its end.
constexpr char kRunFolderVariable[] = "BROVIK_GAME_RUN_FOLDER";

// The game's log: a line for every turn of the worker (its decision, the screen read and the
// status text) and for every change of the table's screen or game. Lines come from the worker's
// thread and the test's thread.
class GameLog final : public TurnObserver {
 public:
  GameLog(const std::string& path, const ScreenReader& reader) : reader_(reader), file_(path) {}
  void Line(const std::string& text) {
    const std::lock_guard lock(mutex_);
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - start_;
    file_ << std::fixed << std::setprecision(1) << since.count() << " s  " << text << std::endl;
  }
  void TurnEnds(const Board& board, const TurnRecord& record) override {
    std::ostringstream text;
    text << "turn " << DecisionName(record.decision) << (record.result ? "" : " (nothing done)")
         << " from " << record.fromPile << ":" << record.fromIndex << " to " << record.toPile
         << " slot " << record.slot << " steps " << record.planSteps << "; screen "
         << ScreenKindName(reader_.LastScreen()) << ", status \"" << board.statusText.Text()
         << "\"";
    Line(text.str());
  }

 private:
  const ScreenReader& reader_;
  std::mutex mutex_;
  std::ofstream file_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A captured image as a picture Qt can save.
QImage PictureOf(const Image& image) {
  QImage picture(image.Width(), image.Height(), QImage::Format_RGB32);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Rgb c = image.At(x, y);
      picture.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  return picture;
}

// The table's screen and game in a line of the log.
std::string TableLine(const table::TableState& s) {
  std::ostringstream text;
  text << "table: screen " << table::ScreenName(s.screen) << ", game " << s.gameNumber << ", moves "
       << s.game.moves << ", opens " << s.game.opens << ", suits " << s.game.completedSuits
       << ", bonuses " << s.game.bonusesGranted << ", played " << s.gamesPlayed << ", won "
       << s.gamesWon;
  return text.str();
}

TEST_P(BrowserPlayTest, DISABLED_PlaysAWholeGame) {
  const Browser& b = GetParam();
  const char* runFolder = std::getenv(kRunFolderVariable);
  const std::string folder = runFolder != nullptr ? runFolder : Server().Folder();
  GameLog log(folder + "/game.log", GetEngine().Reader());
  std::cout << "[ e2e      ] log: " << folder << "/game.log" << std::endl;
  table::TableOptions options = kDeal;
  options.splash = true;
  table::web::TableServer server(options);
  std::string error;
  ASSERT_TRUE(server.Listen(0, error)) << error;
  const OpenedPage page = OpenPage(server);
  ASSERT_TRUE(page.window.has_value());
  const WindowId window = *page.window;

  // Automatic play on the worker (through the splash) until the table counts the game played.
  SetAutomaticPlay(true);
  GetEngine().Turns().SetObserver(&log);
  GetEngine().Worker().StartWorker();
  const int played = server.GetTable().State().gamesPlayed;
  QElapsedTimer time;
  time.start();
  std::string lastTable;
  QElapsedTimer unchanged;
  unchanged.start();
  bool stuck = false;
  const bool ended = PumpUntil(
                         [&] {
                           QTest::qWait(kGameCheckMs);
                           const table::TableState now = server.GetTable().State();
                           if (const std::string line = TableLine(now); line != lastTable) {
                             log.Line(line);
                             lastTable = line;
                             unchanged.restart();
                           }
                           stuck = unchanged.elapsed() > kStuckMs;
                           return now.gamesPlayed > played || stuck;
                         },
                         kWholeGameMs) &&
                     !stuck;
  GetEngine().Worker().StopWorker();
  GetEngine().Turns().SetObserver(nullptr);
  const table::TableState last = server.GetTable().State();
  log.Line(TableLine(last));
  const ExecutionCounts& c = GetEngine().Executor().Counts();
  std::ostringstream result;
  result << b.name << ": "
         << (stuck ? "stuck (the table unchanged for " + std::to_string(kStuckMs / 1000) +
                         " s; the engine says \"" + GetBoard().statusText.Text() + "\")"
             : !ended           ? std::string("time up")
             : last.lastGameWon ? std::string("won")
                                : std::string("lost"))
         << " after " << time.elapsed() / 1000 << " s; suits completed " << last.game.completedSuits
         << "; the table counts " << last.game.moves << " card moves; the engine sent " << c.moves
         << " moves, " << c.presses << " presses, " << c.deals << " deals, " << c.undoPresses
         << " undo presses, " << c.newGamePresses << " new-game presses";
  log.Line(result.str());
  std::cout << "[ e2e      ] " << result.str() << std::endl;
  // The end as the screen shows it.
  if (const auto rect = GetPlatform().windows.WindowRect(window)) {
    if (const auto image = GetPlatform().screen.Capture(*rect)) {
      const std::string picture = folder + "/end.png";
      if (PictureOf(*image).save(QString::fromStdString(picture)))
        std::cout << "[ e2e      ] the end: " << picture << std::endl;
    }
  }
  EXPECT_TRUE(ended);
}

INSTANTIATE_TEST_SUITE_P(Browsers, BrowserPlayTest, ::testing::ValuesIn(table::web::kBrowsers),
                         [](const ::testing::TestParamInfo<Browser>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace brovik::e2e

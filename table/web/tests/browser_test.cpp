// The served table in real browsers (Chromium and Firefox) on a private X server with openbox:
// the page shows the table's own frames pixel for pixel, the mouse and the keys reach the
// table through the browser, and the page asks for a zoom of 100 % when it is not at 100 %.
//
// Each browser runs with a fresh profile in a temporary folder and a home folder of its own;
// every program the test starts runs in its own session and is stopped with everything it
// started. Set BROVIK_SCREENSHOT_DIR to keep a screenshot of each browser window (PNG).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>

#include "table/table_renderer.h"
#include "table/web/table_server.h"
#include "table/web/tests/browser_launch.h"
#include "table/web/tests/x_session.h"

namespace brovik::table::web {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1320;
constexpr int kBrowserWidth = 1100;  // room for the whole table below the browser's bars
constexpr int kBrowserHeight = 1260;
constexpr int kStartMs = 20000;             // the X server and the window manager
constexpr int kPageShownMs = 120000;        // a browser's first page on a busy machine
constexpr int kStepMs = 30000;              // the page showing the table's answer to input
constexpr int kHelpButtonRadius = 9;        // the help button's 19 x 19 pattern around the anchor
constexpr Rgb kNoticeColour{240, 196, 64};  // the page's note (#f0c440)
constexpr int kNoticeProbeX = 500;          // a point of the note, from the page's corner
constexpr int kNoticeProbeY = 5;
constexpr int kSweepMoves = 40;   // pointer moves of the frame-rate measurement
constexpr int kSweepStepMs = 25;  // between two of them

// Where the table's frame lies on the screen: the help button's pattern found, then the whole
// frame equal there.
std::optional<Point> FindFrame(const Image& screen, const Image& frame) {
  const Point a = layout::kAnchor;
  const int side = 2 * kHelpButtonRadius + 1;
  const std::size_t patchRow = static_cast<std::size_t>(side) * Image::kBytesPerPixel;
  const std::size_t frameRow = static_cast<std::size_t>(frame.Width()) * Image::kBytesPerPixel;
  const auto patch = [&](int row) {
    return frame.Row(a.y - kHelpButtonRadius + row) +
           static_cast<std::size_t>(a.x - kHelpButtonRadius) * Image::kBytesPerPixel;
  };
  const auto at = [&](int x, int y) {
    return screen.Row(y) + static_cast<std::size_t>(x) * Image::kBytesPerPixel;
  };
  for (int y = 0; y + side <= screen.Height(); ++y) {
    for (int x = 0; x + side <= screen.Width(); ++x) {
      bool same = true;
      for (int row = 0; row < side && same; ++row) {
        same = std::memcmp(at(x, y + row), patch(row), patchRow) == 0;
      }
      if (!same) continue;
      const Point origin{x - (a.x - kHelpButtonRadius), y - (a.y - kHelpButtonRadius)};
      if (origin.x < 0 || origin.y < 0 || origin.x + frame.Width() > screen.Width() ||
          origin.y + frame.Height() > screen.Height()) {
        continue;
      }
      for (int row = 0; row < frame.Height() && same; ++row) {
        same = std::memcmp(at(origin.x, origin.y + row), frame.Row(row), frameRow) == 0;
      }
      if (same) return origin;
    }
  }
  return std::nullopt;
}

class BrowserTest : public testing::TestWithParam<Browser> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    QDir(home_.path()).mkpath("profile");
    env_ = QProcessEnvironment::systemEnvironment();
    // Nothing of the user's session: no display, bus or home of theirs.
    env_.remove("WAYLAND_DISPLAY");
    env_.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    env_.insert("HOME", home_.path());
    env_.insert("XDG_CONFIG_HOME", home_.path() + "/config");
    env_.insert("XDG_CACHE_HOME", home_.path() + "/cache");
    env_.insert("XDG_DATA_HOME", home_.path() + "/data");
    env_.insert("MOZ_CRASHREPORTER_DISABLE", "1");

    // An X server on a free display number: it writes the number it took to its output.
    xvfb_ = std::make_unique<ChildProgram>(
        "Xvfb",
        QStringList{"-displayfd", "1", "-screen", "0",
                    QString("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight), "-nolisten", "tcp"},
        env_);
    ASSERT_TRUE(xvfb_->Started()) << "Xvfb did not start";
    ASSERT_TRUE(QTest::qWaitFor([&] { return xvfb_->Process().canReadLine(); }, kStartMs));
    display_ = ":" + QString::fromLatin1(xvfb_->Process().readLine()).trimmed();
    env_.insert("DISPLAY", display_);
    x_ = XSession::Open(display_.toStdString());
    ASSERT_TRUE(x_) << "cannot open display " << display_.toStdString();

    openbox_ = std::make_unique<ChildProgram>("openbox", QStringList{"--sm-disable"}, env_);
    ASSERT_TRUE(openbox_->Started()) << "openbox did not start";
    ASSERT_TRUE(QTest::qWaitFor([&] { return x_->WindowManagerRunning(); }, kStartMs));

    std::string error;
    ASSERT_TRUE(server_.Listen(0, error)) << error;
  }

  void TearDown() override {
    if (browser_) browser_->Stop();
    x_.reset();
    if (openbox_) openbox_->Stop();
    if (xvfb_) xvfb_->Stop();
  }

  void StartBrowser() {
    const Browser& b = GetParam();
    const QString url = QString::fromStdString(server_.Url());
    browser_ = std::make_unique<ChildProgram>(
        b.program,
        b.arguments(home_.path() + "/profile", url, QSize(kBrowserWidth, kBrowserHeight)), env_);
    ASSERT_TRUE(browser_->Started()) << b.program << " did not start";
  }

  // The browser's window, once its title names the game.
  std::optional<XWindowInfo> GameWindow() const {
    for (const XWindowInfo& w : x_->Windows()) {
      if (w.title.find("Spider Solitaire") != std::string::npos) return w;
    }
    return std::nullopt;
  }

  // Waits until the screen shows the table's own rendering of its state, 1:1, and returns
  // where the frame's top-left corner lies.
  std::optional<Point> WaitForTable(int timeoutMs) {
    std::optional<Point> origin;
    const bool shown = QTest::qWaitFor(
        [&] {
          origin = FindFrame(x_->Capture(), RenderTable(server_.GetTable().State()));
          return origin.has_value();
        },
        timeoutMs);
    return shown ? origin : std::nullopt;
  }

  void SaveScreenshot(const XWindowInfo& window) {
    const QString dir = qEnvironmentVariable("BROVIK_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    const Image screen = x_->Capture();
    const Image shot = screen.Crop(window.left, window.top, window.left + window.width,
                                   window.top + window.height);
    const QImage image(shot.Row(0), shot.Width(), shot.Height(),
                       static_cast<qsizetype>(shot.Width()) * Image::kBytesPerPixel,
                       QImage::Format_RGB888);
    const QString file =
        dir + "/table-in-" + QString::fromLatin1(GetParam().name).toLower() + ".png";
    EXPECT_TRUE(image.save(file)) << file.toStdString();
  }

  QTemporaryDir home_;
  QProcessEnvironment env_;
  std::unique_ptr<ChildProgram> xvfb_;
  std::unique_ptr<ChildProgram> openbox_;
  std::unique_ptr<ChildProgram> browser_;
  std::unique_ptr<XSession> x_;
  QString display_;
  TableServer server_{TableOptions{3, Preset::kRainy, 4, false, false}};
};

TEST_P(BrowserTest, ShowsTheTableOneToOneAndTakesItsInput) {
  const Browser& b = GetParam();
  // The pointer rests outside the browser window, below it.
  x_->MovePointer(kScreenWidth - 1, kScreenHeight - 1);
  StartBrowser();

  // The page shows the table's frame pixel for pixel.
  const std::optional<Point> origin = WaitForTable(kPageShownMs);
  ASSERT_TRUE(origin) << b.name << " never showed the table 1:1";
  const std::optional<XWindowInfo> window = GameWindow();
  ASSERT_TRUE(window) << "no window titled with the game";
  std::cout << "[ browser  ] " << b.name << ": WM_CLASS \"" << window->instance << "\", \""
            << window->className << "\"; title \"" << window->title << "\"; table at (" << origin->x
            << ", " << origin->y << ") on the screen" << std::endl;
  EXPECT_EQ(window->instance.rfind(b.instancePrefix, 0), 0U) << window->instance;
  EXPECT_EQ(window->className, b.className);
  RecordProperty("wm_class", window->instance + " / " + window->className);

  // A press on a closed card opens it; the page then shows the open card.
  const Point card = ColumnCardRef(server_.GetTable().Game(), 0, kDealtPerColumn[0] - 1);
  x_->Click(origin->x + card.x, origin->y + card.y + 9);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return server_.GetTable().Game().columns[0].back().faceUp; }, kStepMs))
      << "the press did not reach the table";
  x_->MovePointer(kScreenWidth - 1, kScreenHeight - 1);
  ASSERT_EQ(WaitForTable(kStepMs), origin);
  SaveScreenshot(*window);

  // The table's keys pass through the browser.
  x_->PressKey("F1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server_.GetTable().CurrentScreen() == Screen::kHelp; },
                              kStepMs));
  x_->PressKey("Escape");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return server_.GetTable().CurrentScreen() == Screen::kPlaying; }, kStepMs));

  // The pointer going to and fro over two closed cards, each move lighting one: how fast frames
  // reach the screen while the server's event loop runs freely (a rough figure, printed).
  const SessionStats before = server_.CurrentStats();
  QElapsedTimer sweep;
  sweep.start();
  for (int i = 0; i < kSweepMoves; ++i) {
    const int column = 2 + i % 2;
    const Point closed =
        ColumnCardRef(server_.GetTable().Game(), column, kDealtPerColumn[column] - 1);
    x_->MovePointer(origin->x + closed.x, origin->y + closed.y + 9);
    QTest::qWait(kSweepStepMs);
  }
  const SessionStats after = server_.CurrentStats();
  const int frames = after.roundTrips - before.roundTrips;
  EXPECT_GT(frames, 0);
  std::cout << "[ browser  ] " << b.name << ": pointer sweep: " << frames << " frames drawn in "
            << sweep.elapsed() << " ms, drawn "
            << (after.roundTripMsTotal - before.roundTripMsTotal) / std::max(1, frames)
            << " ms after sending on average" << std::endl;
  x_->MovePointer(kScreenWidth - 1, kScreenHeight - 1);

  // Zoomed in, the page asks for 100 %; Ctrl+0 brings the table back 1:1.
  x_->PressKey("KP_Add", true);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const Image screen = x_->Capture();
        return screen.At(origin->x + kNoticeProbeX, origin->y + kNoticeProbeY) == kNoticeColour;
      },
      kStepMs))
      << "no note about the zoom";
  x_->PressKey("0", true);
  ASSERT_EQ(WaitForTable(kStepMs), origin);

  const SessionStats stats = server_.CurrentStats();
  std::cout << "[ browser  ] " << b.name << ": " << FormatSessionStats(stats) << std::endl;
  EXPECT_GT(stats.roundTrips, 0);
}

INSTANTIATE_TEST_SUITE_P(Browsers, BrowserTest, testing::ValuesIn(kBrowsers),
                         [](const testing::TestParamInfo<Browser>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace brovik::table::web

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

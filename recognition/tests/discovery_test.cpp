/*
 * Checks on a simulated desktop how the game window and its anchor are found: which top-level
 * windows are candidates, when a window point is visible, which classes are browsers, and how
 * GameWindowFinder behaves over repeated calls. The fixture opens a browser whose client shows a
 * page with one look of the help button centred at kAnchor, in window coordinates, and the finder
 * reads it through a WindowCapture built on synthetic references. LocateGameArea fails for three
 * calls, finds the anchor on the fourth with the full lower-right search, and later confirms it
 * near its last match. Further tests cover resizing, covering windows, broken references, a held
 * mouse button, the zoom-reset keys, the regions and screen capture clamping.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/sim/sim_desktop.h"
#include "recognition/candidate_windows.h"
#include "recognition/game_window_finder.h"
#include "recognition/screen_tests.h"
#include "synthetic_game.h"

namespace brovik {
namespace {

using testing::DrawCentred;
using testing::PictureClient;
using testing::RecordingClicker;

// The defaults give a normal window titled "Game" with an empty rectangle, so tests set the
// rectangle wherever size matters.
struct Made {
  const char* cls = "Browser";
  const char* title = "Game";
  Rect rect = {};
  WindowType type = WindowType::kNormal;
  const char* instance = "";
};

// Copies the description into a WindowSpec and creates the window with `client` attached, under
// `parent`.
WindowId Make(sim::SimDesktop& desk, const Made& made,
              std::shared_ptr<sim::WindowClient> client = nullptr, WindowId parent = kNoWindow) {
  sim::WindowSpec spec;
  spec.className = made.cls;
  spec.instanceName = made.instance;
  spec.title = made.title;
  spec.rect = made.rect;
  spec.type = made.type;
  spec.parent = parent;
  return desk.CreateWindow(spec, std::move(client));
}

TEST(EnumerateCandidateWindows, FiltersByStateTypeTitleClassAndSize) {
  sim::SimDesktop desk;
  struct Case {
    Made made;
    bool candidate;
  };
  const Rect big{10, 10, 910, 710};
  // The first three rows show the size limit: 451 by 401 passes, and one pixel less in width or
  // height fails. The two button classes differ only in case, yet only one is refused.
  const Case cases[] = {
      {{"MozillaWindowClass", "Game", {10, 10, 461, 411}}, true},
      {{"MozillaWindowClass", "Game", {10, 10, 461, 410}}, false},
      {{"MozillaWindowClass", "Game", {10, 10, 460, 411}}, false},
      {{"MozillaWindowClass", "", big}, false},
      {{"MozillaWindowClass", "Apps - Microsoft Store", big}, false},
      {{"MyButtonClass", "Game", big}, false},
      {{"MYBUTTONCLASS", "Game", big}, true},
      {{"Shell_TrayWnd", "Taskbar", big}, false},
      {{"Chromium", "Game - Chromium", big, WindowType::kNormal, "chromium"}, true},
      {{"Gimp", "Layers", big, WindowType::kDialog}, true},
      // Parts of the desktop and short-lived helpers, by their type whatever their class.
      {{"Xfce4-panel", "Panel", {0, 0, 1920, 800}, WindowType::kDock}, false},
      {{"Plank", "Dock", big, WindowType::kDock}, false},
      {{"Xfdesktop", "Desktop", {0, 0, 1920, 1080}, WindowType::kDesktop}, false},
      {{"Firefox", "Tip", big, WindowType::kTooltip}, false},
      {{"Xfce4-notifyd", "Mail", big, WindowType::kNotification}, false},
      {{"Firefox", "Menu", big, WindowType::kPopupMenu}, false},
      {{"Firefox", "Menu", big, WindowType::kDropdownMenu}, false},
      {{"Gimp", "Loading", big, WindowType::kSplash}, false},
      {{"Gimp", "Tools", big, WindowType::kUtility}, false},
      {{"Gimp", "Tools", big, WindowType::kToolbar}, false},
  };
  std::vector<WindowId> expected;
  for (const Case& c : cases) {
    const WindowId w = Make(desk, c.made);
    if (c.candidate) expected.insert(expected.begin(), w);  // created last is topmost
  }
  // Both pass every other filter, but the hidden and the minimised window must stay out of the
  // result.
  const WindowId hidden = Make(desk, {.title = "Hidden", .rect = big});
  desk.ShowWindow(hidden, false);
  const WindowId minimised = Make(desk, {.title = "Minimised", .rect = big});
  desk.MinimizeWindow(minimised, true);
  EXPECT_EQ(EnumerateCandidateWindows(desk.GetPlatform().windows), expected);
}

TEST(IsAnchorVisible, CoveredUncoveredAndThroughAChild) {
  sim::SimDesktop desk;
  const WindowId browser = Make(desk, {.rect = {100, 100, 1100, 900}});
  const Windows& windows = desk.GetPlatform().windows;
  // Points are in window coordinates, so (500, 400) in a window at (100, 100) is screen point
  // (600, 500), inside the child's rectangle.
  EXPECT_TRUE(IsAnchorVisible(windows, browser, {500, 400}));
  // A child of the browser (a plug-in area) at the anchor climbs to the browser.
  Make(desk, {.cls = "PluginArea", .title = "", .rect = {550, 450, 700, 600}}, nullptr, browser);
  EXPECT_TRUE(IsAnchorVisible(windows, browser, {500, 400}));
  // Another top-level window over the anchor hides the game; elsewhere it does not.
  const WindowId cover =
      Make(desk, {.cls = "Editor", .title = "Notes", .rect = {580, 480, 640, 540}});
  // The cover spans screen x 580 to 640 and y 480 to 540 and holds (600, 500); window point (100,
  // 100) is screen (200, 200), outside it.
  EXPECT_FALSE(IsAnchorVisible(windows, browser, {500, 400}));
  EXPECT_TRUE(IsAnchorVisible(windows, browser, {100, 100}));
  desk.DestroyWindow(cover);
  EXPECT_TRUE(IsAnchorVisible(windows, browser, {500, 400}));
  // An unknown window is never visible.
  EXPECT_FALSE(IsAnchorVisible(windows, WindowId{999}, {5, 5}));
}

TEST(IsBrowserClass, TheCommonBrowsersByEitherPartOfTheirClassWithoutRegardToCase) {
  struct Case {
    const char* className;
    const char* instanceName;
    bool browser;
  };
  // A name matches in either string, in any case; "Operator" and "Navigator2" show that merely
  // starting with a browser's name is not enough.
  const Case cases[] = {
      {"Chromium", "chromium", true},
      {"Chromium-browser", "chromium-browser", true},
      {"Google-chrome", "google-chrome", true},
      {"Google-chrome-beta", "google-chrome-beta", true},
      {"Microsoft-edge", "microsoft-edge", true},
      {"Brave-browser", "brave-browser", true},
      {"Vivaldi-stable", "vivaldi-stable", true},
      {"Opera", "opera", true},
      {"firefox", "Navigator", true},
      {"firefox-esr", "Navigator", true},
      {"", "NAVIGATOR", true},
      {"Epiphany", "epiphany", true},
      {"org.gnome.Epiphany", "org.gnome.Epiphany", true},
      {"MozillaWindowClass", "", true},
      {"MOZILLAWINDOWCLASS", "", true},
      {"Chrome_WidgetWin_1", "", true},
      {"IEFrame", "", true},
      {"Gedit", "gedit", false},
      {"Operator", "operator", false},
      {"Navigator2", "navigator2", false},
      {"Thunderbird", "Mail", false},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsBrowserClass(c.className, c.instanceName), c.browser)
        << c.className << " / " << c.instanceName;
}

// A browser showing the game's help button at kAnchor, on a 1920 x 1080 desktop.
class DiscoveryTest : public ::testing::Test {
 protected:
  // Window coordinates of the button's centre; the page fills the whole 1000 by 760 browser
  // rectangle.
  static constexpr Point kAnchor{850, 650};
  static constexpr Rect kBrowserRect{100, 50, 1100, 810};

  // Members initialise in declaration order, so desk_ and capture_ exist before finder_ takes
  // them.
  DiscoveryTest()
      : refs_(testing::SyntheticReferences()),
        capture_(refs_),
        finder_(std::make_unique<GameWindowFinder>(desk_.GetPlatform(), capture_)) {}

  WindowId OpenBrowser(Made made = {.cls = "firefox-esr", .instance = "Navigator"},
                       int helpLook = kImageHelpButton) {
    Image page(kBrowserRect.Width(), kBrowserRect.Height(), Rgb{0, 90, 40});
    DrawCentred(page, helpLook, kAnchor.x, kAnchor.y);
    client_ = std::make_shared<PictureClient>(page);
    made.title = "Spider - Browser";
    made.rect = kBrowserRect;
    browser_ = Make(desk_, made, client_);
    desk_.SetForegroundWindow(browser_);
    return browser_;
  }

  // Calls LocateGameArea until it succeeds; the number of calls, or 0 after `limit`.
  int CallsUntilFound(int limit = 12) {
    // Counting starts at 1, so the result is the number of the call that succeeded.
    for (int i = 1; i <= limit; ++i)
      if (finder_->LocateGameArea()) return i;
    return 0;
  }

  sim::SimDesktop desk_;
  ReferenceImages refs_;
  WindowCapture capture_;
  std::unique_ptr<GameWindowFinder> finder_;
  std::shared_ptr<PictureClient> client_;
  WindowId browser_;
};

TEST_F(DiscoveryTest, AnchorIsFoundAtTheFirstFullSearchAndThenConfirmed) {
  OpenBrowser();
  EXPECT_TRUE(finder_->FindGameWindow());  // topmost acceptable window, taken on trust
  EXPECT_EQ(finder_->GameWindow(), browser_);
  // The first three calls fail, and the fourth is the full search.
  EXPECT_EQ(CallsUntilFound(), 4);
  EXPECT_EQ(finder_->LastAnchorSearch(), AnchorSearch::kWholeLowerRight);
  EXPECT_EQ(finder_->Anchor(), kAnchor);
  // Later calls confirm it near its last place.
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(finder_->LocateGameArea());
    EXPECT_EQ(finder_->LastAnchorSearch(), AnchorSearch::kNearLastMatch);
  }
}

TEST_F(DiscoveryTest, EveryLookOfTheHelpButtonIsAnAnchor) {
  for (const int look : {kImageHelpButton, kImageHelpButtonLit, kImageHelpButtonDark}) {
    desk_.DestroyWindow(browser_);
    // A fresh finder for each look, so no anchor or cycle position carries over.
    finder_ = std::make_unique<GameWindowFinder>(desk_.GetPlatform(), capture_);
    OpenBrowser({}, look);
    EXPECT_EQ(CallsUntilFound(), 4) << look;
    EXPECT_EQ(finder_->Anchor(), kAnchor) << look;
  }
}

TEST_F(DiscoveryTest, ResizeDropsTheAnchorUntilTheNextFullSearch) {
  OpenBrowser();
  ASSERT_EQ(CallsUntilFound(), 4);
  ASSERT_TRUE(finder_->LocateGameArea());  // confirmed
  // Ten pixels wider makes the window 1010 by 760, a resize that invalidates the anchor.
  desk_.MoveWindow(browser_, {kBrowserRect.left, kBrowserRect.top, kBrowserRect.right + 10,
                              kBrowserRect.bottom});
  EXPECT_FALSE(finder_->LocateGameArea());
  EXPECT_EQ(finder_->Anchor(), Point{});
  // After a confirmation the cycle of searches starts again: the call above was its first, and
  // the full search comes at its fourth.
  EXPECT_EQ(CallsUntilFound(), 3);
  EXPECT_EQ(finder_->LastAnchorSearch(), AnchorSearch::kWholeLowerRight);
  // A move without a resize keeps it: positions are window coordinates.
  desk_.MoveWindow(browser_, {200, 100, 1210, 860});
  EXPECT_TRUE(finder_->LocateGameArea());
}

TEST_F(DiscoveryTest, RememberedWindowIsKeptWhileAnotherCoversTheGameElsewhere) {
  OpenBrowser();
  ASSERT_EQ(CallsUntilFound(), 4);
  ASSERT_TRUE(finder_->FindGameWindow());  // the anchor is visible: the window is remembered
  // A large window over the left half of the game does not change the choice...
  const WindowId other = Make(desk_, {.cls = "Editor", .title = "Notes", .rect = {0, 0, 700, 700}});
  // The anchor at screen (950, 700) lies outside {0, 0, 700, 700}, so the browser stays chosen
  // although the editor is the newer candidate.
  EXPECT_TRUE(finder_->FindGameWindow());
  EXPECT_EQ(finder_->GameWindow(), browser_);
  EXPECT_TRUE(finder_->LocateGameArea());
  // ...nor does one over the anchor while the window is remembered.
  desk_.MoveWindow(other, {800, 600, 1300, 1000});
  EXPECT_TRUE(finder_->FindGameWindow());
  EXPECT_EQ(finder_->GameWindow(), browser_);
  // Once the game window is minimised, the topmost candidate covers the anchor: refused.
  desk_.MinimizeWindow(browser_, true);
  EXPECT_FALSE(finder_->FindGameWindow());
  // A refusal also clears the chosen window.
  EXPECT_EQ(finder_->GameWindow(), kNoWindow);
  // Restored and uncovered, it is chosen and remembered again.
  desk_.MinimizeWindow(browser_, false);
  desk_.DestroyWindow(other);
  EXPECT_TRUE(finder_->FindGameWindow());
  EXPECT_EQ(finder_->GameWindow(), browser_);
}

TEST_F(DiscoveryTest, ANewCandidateCoveredAtTheAnchorIsRefused) {
  OpenBrowser();
  ASSERT_EQ(CallsUntilFound(), 4);
  // A small window (no candidate itself) over the anchor before the window is remembered.
  const Point at{kBrowserRect.left + kAnchor.x, kBrowserRect.top + kAnchor.y};
  const WindowId tip = Make(
      desk_, {.cls = "Tip", .title = "Tip", .rect = {at.x - 20, at.y - 20, at.x + 20, at.y + 20}});
  EXPECT_FALSE(finder_->FindGameWindow());
  EXPECT_EQ(finder_->GameWindow(), kNoWindow);
  desk_.DestroyWindow(tip);
  EXPECT_TRUE(finder_->FindGameWindow());
  EXPECT_EQ(finder_->GameWindow(), browser_);
}

TEST_F(DiscoveryTest, MissingOrMalformedReferencesFindNothing) {
  OpenBrowser();
  // Five bytes are too few for a bitmap, so the set records one error and holds no help button
  // image.
  const std::vector<std::uint8_t> garbage = {'B', 'M', 1, 2, 3};
  const EmbeddedBitmap bad[] = {{kImageHelpButton, garbage}};
  const ReferenceImages broken(bad);
  ASSERT_EQ(broken.Errors().size(), 1u);
  EXPECT_EQ(broken.LoadReferenceBitmap(kImageHelpButton), nullptr);
  WindowCapture capture(broken);
  GameWindowFinder blind(desk_.GetPlatform(), capture);
  // Seven calls, more than the four a readable reference needs, all fail.
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(blind.LocateGameArea());
  EXPECT_FALSE(capture.FindImage(kImageScoreButton, {0, 0, 500, 500}, 35));
  RecordingClicker clicker;
  const ScreenTests tests(capture, clicker);
  // The broken set holds no playing-bar images, so the test reads false without SetGame.
  EXPECT_FALSE(tests.PlayingTest());
}

TEST_F(DiscoveryTest, OwnWindowIsNeverChosen) {
  OpenBrowser();
  // The newest window, 600 by 500, passes the size filter; only SetOwnWindow keeps it from being
  // chosen.
  const WindowId own = Make(desk_, {.cls = "Brovik", .title = "Brovik", .rect = {0, 0, 600, 500}});
  finder_->SetOwnWindow(own);
  ASSERT_TRUE(finder_->FindGameWindow());
  EXPECT_EQ(finder_->GameWindow(), browser_);
}

TEST_F(DiscoveryTest, VanishedWindowAndHeldButton) {
  OpenBrowser();
  ASSERT_EQ(CallsUntilFound(), 4);
  // The user holding the primary button: nothing is done and the last result stays.
  desk_.UserMoveCursor({50, 1000});
  desk_.UserPressButton(MouseButton::kLeft);
  // An unchanged serial after the call shows that no capture was taken while the button was held.
  const auto captures = capture_.Serial();
  EXPECT_TRUE(finder_->LocateGameArea());
  EXPECT_EQ(capture_.Serial(), captures);
  desk_.UserReleaseButton(MouseButton::kLeft);
  // The window goes away: the anchor is dropped, nothing is read from it.
  desk_.DestroyWindow(browser_);
  EXPECT_FALSE(finder_->LocateGameArea());
  EXPECT_EQ(finder_->Anchor(), Point{});
  // Capturing a destroyed window fails and leaves no pixels, so colour counts are zero.
  EXPECT_FALSE(capture_.Capture(desk_.GetPlatform(), browser_));
  EXPECT_TRUE(capture_.Pixels().Empty());
  EXPECT_EQ(capture_.CountColour(Rgb{0, 90, 40}, {0, 0, 100, 100}, 0), 0);
}

TEST_F(DiscoveryTest, ZoomResetWaitsForItsConditionsAndFiresOnce) {
  OpenBrowser();
  // At 300 by 100 it is no candidate; it serves to take the foreground from the browser.
  const WindowId small =
      Make(desk_, {.cls = "Tool", .title = "Tool", .rect = {1500, 900, 1800, 1000}});
  finder_->LocateGameArea();  // arms the reset
  EXPECT_TRUE(finder_->ZoomResetPending());
  desk_.SetForegroundWindow(browser_);
  // Each of the next three calls lacks one condition: 2999 time units is too early, then automatic
  // play is on, then the small window has the foreground.
  desk_.AdvanceTime(2999);
  finder_->LocateGameArea();
  desk_.AdvanceTime(1);
  finder_->SetAutomaticPlay(true);
  finder_->LocateGameArea();
  finder_->SetAutomaticPlay(false);
  desk_.SetForegroundWindow(small);
  finder_->LocateGameArea();
  EXPECT_TRUE(client_->keys.empty());
  EXPECT_TRUE(finder_->ZoomResetPending());
  desk_.SetForegroundWindow(browser_);
  // Time, manual play and the browser in front now all hold.
  finder_->LocateGameArea();
  EXPECT_FALSE(finder_->ZoomResetPending());
  ASSERT_EQ(client_->keys.size(), 4u);
  using K = WindowEvent::Kind;
  // Control+0 as a nested press and release.
  const std::pair<K, int> expected[] = {{K::kKeyDown, kKeyControl},
                                        {K::kKeyDown, kKeyZero},
                                        {K::kKeyUp, kKeyZero},
                                        {K::kKeyUp, kKeyControl}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(client_->keys[i].kind, expected[i].first);
    EXPECT_EQ(client_->keys[i].key, expected[i].second);
  }
  // Once sent, no further keys follow, however much time passes.
  desk_.AdvanceTime(10000);
  finder_->LocateGameArea();
  EXPECT_EQ(client_->keys.size(), 4u);
}

TEST_F(DiscoveryTest, ZoomResetOfOtherWindowClassesIsDropped) {
  // Gthumb is no browser class, so the armed reset is dropped, not sent, even after 3000 time
  // units.
  OpenBrowser({.cls = "Gthumb", .instance = "gthumb"});
  finder_->LocateGameArea();
  desk_.AdvanceTime(3000);
  finder_->LocateGameArea();
  EXPECT_FALSE(finder_->ZoomResetPending());
  EXPECT_TRUE(client_->keys.empty());
}

TEST(GameRegions, AreTheTablesRectanglesAroundTheAnchor) {
  const GameRegions r = GameRegions::FromAnchor({850, 650});
  // InclusiveRect adds one to right and bottom: x - 653 and y + 18 become 850 - 652 and 650 + 19.
  EXPECT_EQ(r.playing, (Rect{850 - 772, 650 - 17, 850 - 652, 650 + 19}));
  EXPECT_EQ(r.okButton, (Rect{850 + 173, 650 - 95, 850 + 201, 650 - 73}));
}

TEST(CaptureScreenRect, ClampsLeftAndTopAndRefusesEmptyRectangles) {
  sim::SimDesktop desk;
  const Screen& screen = desk.GetPlatform().screen;
  // Left -20 is clamped to 0, leaving 100 by 50 pixels.
  const auto c = CaptureScreenRect(screen, {-20, 0, 100, 50});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->image.Width(), 100);
  EXPECT_EQ(c->image.Height(), 50);
  EXPECT_EQ(c->bitsPerPixel, 32);
  EXPECT_EQ(c->image.At(0, 0), sim::kDesktopColour);
  // Zero width, negative width, and a rectangle that is empty once clamped are refused.
  EXPECT_FALSE(CaptureScreenRect(screen, {10, 10, 10, 50}));
  EXPECT_FALSE(CaptureScreenRect(screen, {10, 10, 5, 50}));
  EXPECT_FALSE(CaptureScreenRect(screen, {-50, 0, -10, 50}));
}

}  // namespace
}  // namespace brovik

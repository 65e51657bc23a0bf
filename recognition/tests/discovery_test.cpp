#include <gtest/gtest.h>

#include <memory>

#include "platform/sim/sim_desktop.h"
#include "recognition/covering_windows.h"
#include "recognition/game_screen.h"
#include "synthetic_game.h"

namespace brovik {
namespace {

using testing::DrawCentred;
using testing::PictureClient;
using testing::RecordingClicker;

WindowId Make(sim::SimDesktop& desk, const char* cls, const char* title, Rect rect,
              std::shared_ptr<sim::WindowClient> client = nullptr, WindowId parent = kNoWindow) {
  sim::WindowSpec spec;
  spec.className = cls;
  spec.title = title;
  spec.rect = rect;
  spec.parent = parent;
  return desk.CreateWindow(spec, std::move(client));
}

TEST(EnumerateCandidateWindows, FiltersByStateTitleClassAndSize) {
  sim::SimDesktop desk;
  struct Case {
    const char* cls;
    const char* title;
    int width, height;
    bool candidate;
  };
  const Case cases[] = {
      {"MozillaWindowClass", "Game", 451, 401, true},
      {"MozillaWindowClass", "Game", 451, 400, false},
      {"MozillaWindowClass", "Game", 450, 401, false},
      {"MozillaWindowClass", "", 900, 700, false},
      {"MozillaWindowClass", "Apps - Microsoft Store", 900, 700, false},
      {"MyButtonClass", "Game", 900, 700, false},
      {"MYBUTTONCLASS", "Game", 900, 700, true},
      {"Shell_TrayWnd", "Taskbar", 1920, 800, false},
      {"xfce4-panel", "Panel", 1920, 800, false},
      {"Chrome_WidgetWin_1", "Game - Chromium", 900, 700, true},
  };
  std::vector<WindowId> expected;
  for (const Case& c : cases) {
    const WindowId w = Make(desk, c.cls, c.title, {10, 10, 10 + c.width, 10 + c.height});
    if (c.candidate) expected.insert(expected.begin(), w);  // created last is topmost
  }
  const WindowId hidden = Make(desk, "Browser", "Hidden", {0, 0, 900, 700});
  desk.ShowWindow(hidden, false);
  const WindowId minimised = Make(desk, "Browser", "Minimised", {0, 0, 900, 700});
  desk.MinimizeWindow(minimised, true);
  EXPECT_EQ(EnumerateCandidateWindows(desk.GetPlatform().windows), expected);
}

TEST(IsAnchorVisible, CoveredUncoveredAndThroughAChild) {
  sim::SimDesktop desk;
  const WindowId browser = Make(desk, "Browser", "Game", {100, 100, 1100, 900});
  const Windows& windows = desk.GetPlatform().windows;
  EXPECT_TRUE(IsAnchorVisible(windows, browser, 500, 400));
  // A child of the browser (a plug-in area) at the anchor climbs to the browser.
  Make(desk, "PluginArea", "", {550, 450, 700, 600}, nullptr, browser);
  EXPECT_TRUE(IsAnchorVisible(windows, browser, 500, 400));
  // Another top-level window over the anchor hides the game; elsewhere it does not.
  const WindowId cover = Make(desk, "Editor", "Notes", {580, 480, 640, 540});
  EXPECT_FALSE(IsAnchorVisible(windows, browser, 500, 400));
  EXPECT_TRUE(IsAnchorVisible(windows, browser, 100, 100));
  desk.DestroyWindow(cover);
  EXPECT_TRUE(IsAnchorVisible(windows, browser, 500, 400));
  EXPECT_FALSE(IsAnchorVisible(windows, WindowId{999}, 5, 5));
}

// A browser showing the game's help button at kAnchor, on a 1920 x 1080 desktop.
class DiscoveryTest : public ::testing::Test {
 protected:
  static constexpr Point kAnchor{850, 650};
  static constexpr Rect kBrowserRect{100, 50, 1100, 810};

  DiscoveryTest() : refs_(testing::SyntheticReferences()) {
    screen_ = std::make_unique<GameScreen>(desk_.GetPlatform(), refs_,
                                           std::span<const std::int32_t>(), clicker_);
  }

  WindowId OpenBrowser(const char* cls = "MozillaWindowClass", int helpLook = kImageHelpButton) {
    Image page(kBrowserRect.Width(), kBrowserRect.Height(), Rgb{0, 90, 40});
    DrawCentred(page, helpLook, kAnchor.x, kAnchor.y);
    client_ = std::make_shared<PictureClient>(page);
    browser_ = Make(desk_, cls, "Spider - Browser", kBrowserRect, client_);
    desk_.SetForegroundWindow(browser_);
    return browser_;
  }

  // Calls LocateGameArea until it succeeds; the number of calls, or 0 after `limit`.
  int CallsUntilFound(int limit = 12) {
    for (int i = 1; i <= limit; ++i)
      if (screen_->LocateGameArea()) return i;
    return 0;
  }

  sim::SimDesktop desk_;
  ReferenceImages refs_;
  RecordingClicker clicker_;
  std::unique_ptr<GameScreen> screen_;
  std::shared_ptr<PictureClient> client_;
  WindowId browser_;
};

TEST_F(DiscoveryTest, AnchorIsFoundAtTheFirstFullSearchAndThenConfirmed) {
  OpenBrowser();
  EXPECT_TRUE(screen_->FindGameWindow());  // topmost acceptable window, taken on trust
  EXPECT_EQ(screen_->GameWindow(), browser_);
  EXPECT_EQ(CallsUntilFound(), 4);
  EXPECT_EQ(screen_->GetAnchor(), kAnchor);
  EXPECT_EQ(screen_->Regions().playing,
            InclusiveRect(kAnchor.x - 772, kAnchor.y - 17, kAnchor.x - 653, kAnchor.y + 18));
  // Later calls confirm it near its last place.
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(screen_->LocateGameArea());
    EXPECT_EQ(screen_->SearchPhase(), 7);
  }
}

TEST_F(DiscoveryTest, EveryLookOfTheHelpButtonIsAnAnchor) {
  for (const int look : {kImageHelpButton, kImageHelpButtonLit, kImageHelpButtonDark}) {
    desk_.DestroyWindow(browser_);
    screen_ = std::make_unique<GameScreen>(desk_.GetPlatform(), refs_,
                                           std::span<const std::int32_t>(), clicker_);
    OpenBrowser("MozillaWindowClass", look);
    EXPECT_EQ(CallsUntilFound(), 4) << look;
    EXPECT_EQ(screen_->GetAnchor(), kAnchor) << look;
  }
}

TEST_F(DiscoveryTest, ResizeDropsTheAnchorUntilTheNextFullSearch) {
  OpenBrowser();
  ASSERT_EQ(CallsUntilFound(), 4);
  desk_.MoveWindow(browser_, {kBrowserRect.left, kBrowserRect.top, kBrowserRect.right + 10,
                              kBrowserRect.bottom});
  EXPECT_FALSE(screen_->LocateGameArea());
  EXPECT_EQ(screen_->GetAnchor(), Point{});
  const int calls = CallsUntilFound();
  EXPECT_GE(calls, 1);
  EXPECT_LE(calls, 6);
  EXPECT_EQ(screen_->SearchPhase(), 4);
  // A move without a resize keeps it: positions are window coordinates.
  desk_.MoveWindow(browser_, {200, 100, 1210, 860});
  EXPECT_TRUE(screen_->LocateGameArea());
}

TEST_F(DiscoveryTest, RememberedWindowIsKeptWhileAnotherCoversTheGameElsewhere) {
  OpenBrowser();
  ASSERT_EQ(CallsUntilFound(), 4);
  ASSERT_TRUE(screen_->FindGameWindow());  // the anchor is visible: the window is remembered
  // A large window over the left half of the game does not change the choice...
  const WindowId other = Make(desk_, "Editor", "Notes", {0, 0, 700, 700});
  EXPECT_TRUE(screen_->FindGameWindow());
  EXPECT_EQ(screen_->GameWindow(), browser_);
  EXPECT_TRUE(screen_->LocateGameArea());
  // ...nor does one over the anchor while the window is remembered.
  desk_.MoveWindow(other, {800, 600, 1300, 1000});
  EXPECT_TRUE(screen_->FindGameWindow());
  EXPECT_EQ(screen_->GameWindow(), browser_);
  // Once the game window is minimised, the topmost candidate covers the anchor: refused.
  desk_.MinimizeWindow(browser_, true);
  EXPECT_FALSE(screen_->FindGameWindow());
  EXPECT_EQ(screen_->GameWindow(), kNoWindow);
  // Restored and uncovered, it is chosen and remembered again.
  desk_.MinimizeWindow(browser_, false);
  desk_.DestroyWindow(other);
  EXPECT_TRUE(screen_->FindGameWindow());
  EXPECT_EQ(screen_->GameWindow(), browser_);
}

TEST_F(DiscoveryTest, ANewCandidateCoveredAtTheAnchorIsRefused) {
  OpenBrowser();
  ASSERT_EQ(CallsUntilFound(), 4);
  // A small window (no candidate itself) over the anchor before the window is remembered.
  const WindowId tip =
      Make(desk_, "Tip", "Tip",
           {kBrowserRect.left + kAnchor.x - 20, kBrowserRect.top + kAnchor.y - 20,
            kBrowserRect.left + kAnchor.x + 20, kBrowserRect.top + kAnchor.y + 20});
  EXPECT_FALSE(screen_->FindGameWindow());
  EXPECT_EQ(screen_->GameWindow(), kNoWindow);
  desk_.DestroyWindow(tip);
  EXPECT_TRUE(screen_->FindGameWindow());
  EXPECT_EQ(screen_->GameWindow(), browser_);
}

TEST_F(DiscoveryTest, MissingOrMalformedReferencesFindNothing) {
  OpenBrowser();
  const std::vector<std::uint8_t> garbage = {'B', 'M', 1, 2, 3};
  const EmbeddedBitmap bad[] = {{kImageHelpButton, garbage}};
  const ReferenceImages broken(bad);
  ASSERT_EQ(broken.Errors().size(), 1u);
  EXPECT_EQ(broken.LoadReferenceBitmap(kImageHelpButton), nullptr);
  GameScreen blind(desk_.GetPlatform(), broken, {}, clicker_);
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(blind.LocateGameArea());
  EXPECT_FALSE(blind.FindImage(kImageScoreButton, {0, 0, 500, 500}, 35));
  EXPECT_FALSE(blind.PlayingTest());
}

TEST_F(DiscoveryTest, OwnWindowIsNeverChosen) {
  OpenBrowser();
  const WindowId own = Make(desk_, "Brovik", "Brovik", {0, 0, 600, 500});
  screen_->SetOwnWindow(own);
  ASSERT_TRUE(screen_->FindGameWindow());
  EXPECT_EQ(screen_->GameWindow(), browser_);
}

TEST_F(DiscoveryTest, VanishedWindowAndHeldButton) {
  OpenBrowser();
  ASSERT_EQ(CallsUntilFound(), 4);
  // The user holding the primary button: nothing is done and the last result stays.
  desk_.UserMoveCursor({50, 1000});
  desk_.UserPressButton(MouseButton::kLeft);
  const int phase = screen_->SearchPhase();
  EXPECT_TRUE(screen_->LocateGameArea());
  EXPECT_EQ(screen_->SearchPhase(), phase);
  desk_.UserReleaseButton(MouseButton::kLeft);
  // The window goes away: the anchor is dropped, nothing is read from it.
  desk_.DestroyWindow(browser_);
  EXPECT_FALSE(screen_->LocateGameArea());
  EXPECT_EQ(screen_->GetAnchor(), Point{});
  EXPECT_FALSE(screen_->CaptureWindow(browser_));
  EXPECT_TRUE(screen_->WindowCapture().Empty());
  EXPECT_EQ(screen_->CountColour(Rgb{0, 90, 40}, {0, 0, 100, 100}, 0), 0);
}

TEST_F(DiscoveryTest, ZoomResetWaitsForItsConditionsAndFiresOnce) {
  OpenBrowser();
  const WindowId small = Make(desk_, "Tool", "Tool", {1500, 900, 1800, 1000});
  screen_->LocateGameArea();  // arms the reset
  EXPECT_TRUE(screen_->ZoomResetPending());
  desk_.SetForegroundWindow(browser_);
  desk_.AdvanceTime(2999);
  screen_->LocateGameArea();
  desk_.AdvanceTime(1);
  screen_->SetAutoPlayCopy(true);
  screen_->LocateGameArea();
  screen_->SetAutoPlayCopy(false);
  desk_.SetForegroundWindow(small);
  screen_->LocateGameArea();
  EXPECT_TRUE(client_->keys.empty());
  EXPECT_TRUE(screen_->ZoomResetPending());
  desk_.SetForegroundWindow(browser_);
  screen_->LocateGameArea();
  EXPECT_FALSE(screen_->ZoomResetPending());
  ASSERT_EQ(client_->keys.size(), 4u);
  using K = WindowEvent::Kind;
  const std::pair<K, int> expected[] = {{K::kKeyDown, kKeyControl},
                                        {K::kKeyDown, kKeyZero},
                                        {K::kKeyUp, kKeyZero},
                                        {K::kKeyUp, kKeyControl}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(client_->keys[i].kind, expected[i].first);
    EXPECT_EQ(client_->keys[i].key, expected[i].second);
  }
  desk_.AdvanceTime(10000);
  screen_->LocateGameArea();
  EXPECT_EQ(client_->keys.size(), 4u);
}

TEST_F(DiscoveryTest, ZoomResetOfOtherWindowClassesIsDropped) {
  OpenBrowser("SomeGameViewer");
  screen_->LocateGameArea();
  desk_.AdvanceTime(3000);
  screen_->LocateGameArea();
  EXPECT_FALSE(screen_->ZoomResetPending());
  EXPECT_TRUE(client_->keys.empty());
  EXPECT_TRUE(IsZoomResetBrowser("Navigator.firefox"));
  EXPECT_TRUE(IsZoomResetBrowser("google-chrome.Google-chrome"));
  EXPECT_FALSE(IsZoomResetBrowser("MOZILLAWINDOWCLASS"));
}

TEST_F(DiscoveryTest, ChromiumPageIsSizedTo848By600) {
  // The page child sits inside the frame with 151 pixels of frame across, 160 down.
  constexpr int kFrameWidth = 151;
  constexpr int kFrameHeight = 160;
  Image frame(1000, 760, Rgb{40, 40, 40});
  DrawCentred(frame, kImageHomeIcon, 970, 120);
  client_ = std::make_shared<PictureClient>(frame);
  browser_ = Make(desk_, "Chrome_WidgetWin_1", "Spider - Chromium", {100, 50, 1100, 810}, client_);
  const WindowId page =
      Make(desk_, "Chrome_RenderWidgetHostHWND", "", {108, 150, 957, 750}, nullptr, browser_);
  client_->onResize = [&](int w, int h) {
    desk_.MoveWindow(page, {108, 150, 108 + w - kFrameWidth, 150 + h - kFrameHeight});
  };
  const Windows& windows = desk_.GetPlatform().windows;
  const auto pageWidth = [&] { return windows.WindowRect(page)->Width(); };
  ASSERT_EQ(pageWidth(), 849);
  EXPECT_FALSE(screen_->LocateGameArea());  // the home icon is not known yet
  EXPECT_TRUE(screen_->LocateGameArea());   // resized; the anchor is the home icon
  EXPECT_EQ(pageWidth(), 843);
  EXPECT_EQ(screen_->GetAnchor(), (Point{970, 120}));
  EXPECT_EQ(screen_->GetAnchorSource(), kAnchorFromHomeIconNow);
  screen_->LocateGameArea();
  EXPECT_EQ(pageWidth(), 848);
  EXPECT_EQ(windows.WindowRect(page)->Height(), 600);
  screen_->LocateGameArea();
  EXPECT_EQ(pageWidth(), 848);
  EXPECT_EQ(FindChildWindowByClass(windows, browser_, "chrome_renderwidgethosthwnd"), page);
  EXPECT_EQ(FindChildWindowByClass(windows, browser_, "Missing"), kNoWindow);
}

TEST(CaptureScreenRect, ClampsLeftAndTopAndRefusesEmptyRectangles) {
  sim::SimDesktop desk;
  const Screen& screen = desk.GetPlatform().screen;
  const auto c = CaptureScreenRect(screen, {-20, 0, 100, 50});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->image.Width(), 100);
  EXPECT_EQ(c->image.Height(), 50);
  EXPECT_EQ(c->bitsPerPixel, 32);
  EXPECT_EQ(c->image.At(0, 0), sim::kDesktopColour);
  EXPECT_FALSE(CaptureScreenRect(screen, {10, 10, 10, 50}));
  EXPECT_FALSE(CaptureScreenRect(screen, {10, 10, 5, 50}));
  EXPECT_FALSE(CaptureScreenRect(screen, {-50, 0, -10, 50}));
}

}  // namespace
}  // namespace brovik

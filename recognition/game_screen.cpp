/*
 * Finds the game on screen and reads it: picks the window, locates the help-button anchor in a
 * fresh capture each turn, and derives from it the regions the screen tests search. LocateGameArea
 * drives a turn: it calls FindGameWindow, resets state when the window changes or resizes, may
 * call AdjustBrowser, captures the window into windowCapture_ and then searches for the anchor,
 * whose SetAnchor recomputes regions_. Every test and reader after it searches that one capture.
 * The card readers share textRecog_, pointing it at the capture and a glyph set on each call.
 */
#include "recognition/game_screen.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "model/card.h"
#include "recognition/board_geometry.h"
#include "recognition/covering_windows.h"

namespace brovik {

namespace {

// --- Discovery ---

// Browsers that get the 100 % zoom shortcut: the Windows class names and the X11 classes of
// the same browsers on Linux.
constexpr std::array<std::string_view, 3> kZoomResetClasses = {"IEFrame", "Chrome_WidgetWin_1",
                                                               "MozillaWindowClass"};
// Case-sensitive like every substring test here, so both capitalisations of most classes are
// listed.
constexpr std::array<std::string_view, 7> kZoomResetLinuxClasses = {
    "Chromium", "chromium", "Google-chrome", "google-chrome", "Firefox", "firefox", "Navigator"};

// Only a window whose class contains this frame class gets the page sizing in AdjustBrowser, and
// its page is the child of the class below.
constexpr std::string_view kChromiumFrameClass = "Chrome_WidgetWin_1";
constexpr std::string_view kChromiumPageClass = "Chrome_RenderWidgetHostHWND";
// The page size at which the game shows at its native size, and how much narrower the first
// resize of a too wide page makes it.
constexpr int kGamePageWidth = 848;
constexpr int kGamePageHeight = 600;
// The first resize of a too wide page aims 5 pixels narrow; a later turn then finds the page
// narrower than 848 and grows it to exactly 848 (see AdjustBrowser).
constexpr int kPageWidthUndershoot = 5;

// Class names are cut to this length before the browser test.
constexpr std::size_t kMaxClassNameLength = 100;
// A newly chosen window gets its zoom reset no earlier than this after it was chosen.
constexpr Tick kZoomResetDelayMs = 3000;

// The search phases: 1 to 6 in turn (the full search runs in phase 4), or 7 to confirm a
// located anchor near its last place.
constexpr int kPhaseCycleLength = 6;
// Phase 4 is forced on every turn while the anchor comes from the home icon seen this turn, so the
// help button is sought in full until it is found.
constexpr int kPhaseFullSearch = 4;
constexpr int kPhaseConfirm = 7;
// Half the side of the confirm box: the last match point plus or minus 25 pixels, a 51 by 51
// square.
constexpr int kConfirmSearchRadius = 25;

// The help button in its normal, highlighted and darkened looks, searched in this order.
struct AnchorLook {
  int image;
  int tolerance;
};
// The first look that matches wins, so the normal button is preferred over the lit and dark looks;
// the dark look gets a tighter tolerance.
constexpr std::array<AnchorLook, 3> kAnchorLooks = {
    {{kImageHelpButton, 45}, {kImageHelpButtonLit, 45}, {kImageHelpButtonDark, 35}}};
constexpr int kAnchorSearchPercent = 10;

// The home icon near the window's right edge: the last columns of the window, rows from
// kHomeSearchTop to kHomeSearchBottom.
constexpr int kHomeSearchFromRight = 60;
// With a window 900 wide the home icon is sought in columns 840 to 899 and rows 70 to 375, both
// ends included.
constexpr int kHomeSearchTop = 70;
constexpr int kHomeSearchBottom = 375;
constexpr int kHomeSearchTolerance = 45;
constexpr int kHomeSearchPercent = 15;

// --- Screen tests ---

struct ScreenTestSpec {
  // The two images are tried in this order, and the first hit decides.
  std::array<int, 2> images;
  int percent;  // 0: strict search
  int tolerance;
};
constexpr ScreenTestSpec kNewDealBarTest{{kImageNewDealBar, kImageNewDealBarLit}, 15, 45};
// New game, level up and score use the strict search (percent 0); the others use the lenient one.
constexpr ScreenTestSpec kNewGameTest{{kImageNewGameButtonLit, kImageNewGameButton}, 0, 35};
constexpr ScreenTestSpec kContinueGameTest{{kImageContinueGame, kImageContinueGameLit}, 15, 55};
constexpr ScreenTestSpec kBackToGameTest{{kImageBackToGame, kImageBackToGameLit}, 20, 55};
constexpr ScreenTestSpec kContinueTest{{kImageContinueCaptionLit, kImageContinueCaption}, 20, 55};
constexpr ScreenTestSpec kLevelUpTest{{kImageLevelUpButton, kImageLevelUpButtonLit}, 0, 35};
constexpr ScreenTestSpec kScoreTest{{kImageScoreButton, kImageScoreButtonLit}, 0, 35};
constexpr ScreenTestSpec kPlayingTest{{kImagePlayingBar, kImagePlayingBarLit}, 20, 55};
// All three OK images share one tolerance and the strict search.
constexpr std::array<int, 3> kOkButtonImages = {kImageOkButton, kImageOkCaption16Bit,
                                                kImageOkCaption};
constexpr int kOkButtonTolerance = 35;

constexpr Rgb kLossMarker{82, 43, 4};
constexpr int kLossMarkerTolerance = 35;
// The loss marker counts when at least 10 pixels of its box match kLossMarker within 35 per
// channel.
constexpr int kLossMarkerMinPixels = 10;

constexpr int kBonusColumnTolerance = 35;

// --- Card readers ---

// A pixel of a card's face: every channel at least this.
constexpr int kLightChannel = 240;
// A strip's edge row has at least 5 pixels that are not light; the next card's face row has at
// least 10 that are.
constexpr int kStripEdgeMinDark = 5;
constexpr int kStripFaceMinLight = 10;

// A card showing enough of its face-mark colour but no rank glyph is read as a face without a
// rank. Column and cell share one colour but get different tolerances in their ReaderSpecs.
constexpr Rgb kColumnFaceMark{199, 208, 215};
constexpr Rgb kSlotFaceMark{146, 163, 176};
constexpr Rgb kCellFaceMark{199, 208, 215};

bool ContainsAnyOf(std::string_view text, std::span<const std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(),
                     [text](std::string_view p) { return text.find(p) != std::string_view::npos; });
}

// Each byte goes through unsigned char, because std::tolower needs a value representable as
// unsigned char.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Digits map to one above their face value because the ace is 2, so '2' gives 3 and '9' gives 10;
// any other character gives 0.
int RankFromCharacter(char c) {
  switch (c) {
    case 'A':
      return kRankAce;
    case 'T':
      return kRankTen;
    case 'J':
      return kRankJack;
    case 'Q':
      return kRankQueen;
    case 'K':
      return kRankKing;
    default:
      return c >= '2' && c <= '9' ? c - '2' + 3 : 0;
  }
}

// Suit letters map to the suit codes D 1, H 2, S 3 and C 4; any other character gives 0.
int SuitFromCharacter(char c) {
  switch (c) {
    case 'C':
      return 4;
    case 'D':
      return 1;
    case 'H':
      return 2;
    case 'S':
      return 3;
    default:
      return 0;
  }
}

// Drops every kUnmatchedGlyph the recognizer put in its text, so lengths and first characters
// count only matched glyphs.
std::string WithoutUnmatched(std::string text) {
  std::erase(text, kUnmatchedGlyph);
  return text;
}

}  // namespace

// What a rank reader needs for its kind of card: the glyph set to recognise with, and the face
// mark tested when no glyph is read.
struct GameScreen::ReaderSpec {
  int glyphSet;
  Rgb faceMark;
  int faceMarkTolerance;
  int faceMarkMinPixels;  // more than this many face-mark pixels: a face without a rank
};

namespace {
// These are used as faceMarkMinPixels.
constexpr int kColumnFaceMarkAbove = 7;
constexpr int kSlotFaceMarkAbove = 5;
constexpr int kCellFaceMarkAbove = 7;
}  // namespace

// Each region is a box at fixed offsets from the anchor, both ends included; an anchor at (800,
// 600) gives okButton columns 973 to 1000 and rows 505 to 526.
GameRegions GameRegions::FromAnchor(Point a) {
  const int x = a.x;
  const int y = a.y;
  GameRegions r;
  r.continueButton = InclusiveRect(x - 553, y + 290, x - 235, y + 511);
  r.newDealBar = InclusiveRect(x - 452, y - 137, x - 303, y - 96);
  r.returnToGame = InclusiveRect(x - 609, y - 60, x - 183, y + 183);
  r.levelUp = InclusiveRect(x - 481, y - 152, x - 272, y - 98);
  r.bonusColumn = InclusiveRect(x - 11, y - 572, x + 17, y - 552);
  r.playing = InclusiveRect(x - 772, y - 17, x - 653, y + 18);
  r.score = InclusiveRect(x - 477, y - 152, x - 275, y - 98);
  r.newGame = InclusiveRect(x - 606, y - 136, x - 457, y - 94);
  r.okButton = InclusiveRect(x + 173, y - 95, x + 200, y - 74);
  return r;
}

bool IsZoomResetBrowser(std::string_view className) {
  return ContainsAnyOf(className, kZoomResetClasses) ||
         ContainsAnyOf(className, kZoomResetLinuxClasses);
}

// Both sides are lower-cased, so case does not matter; the first match in the order Descendants
// gives is returned.
WindowId FindChildWindowByClass(const Windows& windows, WindowId parent, std::string_view text) {
  const std::string wanted = Lower(text);
  for (const WindowId child : windows.Descendants(parent))
    if (Lower(windows.ClassName(child)).find(wanted) != std::string::npos) return child;
  return kNoWindow;
}

// Only left and top are clamped: left -10 and right 5 becomes left 0 with width 5, while a
// rectangle lying wholly left of 0 has no width after clamping and gives nullopt.
std::optional<ScreenCapture> CaptureScreenRect(const Screen& screen, Rect rect) {
  if (rect.Empty()) return std::nullopt;
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  if (rect.Width() <= 0 || rect.Height() <= 0) return std::nullopt;
  auto image = screen.Capture(rect);
  if (!image) return std::nullopt;
  return ScreenCapture{std::move(*image), screen.BitsPerPixel()};
}

GameScreen::GameScreen(Platform& platform, const ReferenceImages& images,
                       std::span<const std::int32_t> glyphTable, GameClicker& clicker)
    : platform_(platform), images_(images), textRecog_(glyphTable), clicker_(clicker) {}

// --- Discovery ---

bool GameScreen::FindGameWindow() {
  const Windows& windows = platform_.windows;
  const WindowId desktop = windows.DesktopWindow();
  // Cleared first, so every path that finds nothing leaves no game window.
  gameWindow_ = kNoWindow;
  // A remembered window is kept while it exists, is shown, is not minimised and is not the
  // desktop, without repeating the anchor or candidate tests.
  if (rememberedWindow_ && windows.IsWindow(rememberedWindow_) &&
      windows.IsVisible(rememberedWindow_) && !windows.IsMinimized(rememberedWindow_) &&
      rememberedWindow_ != desktop) {
    gameWindow_ = rememberedWindow_;
    return true;
  }
  // Otherwise the first candidate (topmost) that is neither the assistant's own window nor the
  // desktop is taken.
  for (const WindowId w : EnumerateCandidateWindows(windows)) {
    if (w == ownWindow_ || w == desktop) continue;
    gameWindow_ = w;
    break;
  }
  // An anchor of (0, 0) counts as none, which is exactly what lose() in LocateGameArea sets.
  const bool anchorSet = anchor_ != Point{};
  // With an anchor known, the chosen window is remembered only when nothing covers the anchor on
  // it.
  if (anchorSet && !rememberedWindow_ && gameWindow_ &&
      IsAnchorVisible(windows, gameWindow_, anchor_.x, anchor_.y))
    rememberedWindow_ = gameWindow_;
  // With an anchor known, a chosen window that is not the remembered one is rejected and the
  // memory cleared, so a window covering the game is never taken for it; without an anchor the
  // topmost candidate is returned but not remembered.
  if (anchorSet && rememberedWindow_ != gameWindow_) {
    rememberedWindow_ = kNoWindow;
    gameWindow_ = kNoWindow;
    return false;
  }
  return static_cast<bool>(gameWindow_);
}

void GameScreen::SetAnchor(Point anchor) {
  anchor_ = anchor;
  regions_ = GameRegions::FromAnchor(anchor);
  // The match region was found around the old anchor, so it is dropped.
  continueMatchRegion_.reset();
}

bool GameScreen::PrimaryButtonHeld() const {
  // With the buttons swapped, the primary button is the right one.
  const MouseButton primary =
      platform_.input.ButtonsSwapped() ? MouseButton::kRight : MouseButton::kLeft;
  return platform_.input.IsButtonDown(primary);
}

void GameScreen::AdjustBrowser() {
  Windows& windows = platform_.windows;
  const Tick now = platform_.clock.TickCount();
  // The zoom reset waits until the game window is in front and 3000 ms have passed since the
  // window was chosen. The flag clears even when the class is not a listed browser, so each window
  // is tried once.
  if (zoomResetPending_ && windows.ForegroundWindow() == gameWindow_ &&
      now - zoomArmTime_ >= kZoomResetDelayMs) {
    zoomResetPending_ = false;
    const std::string className = windows.ClassName(gameWindow_).substr(0, kMaxClassNameLength);
    if (IsZoomResetBrowser(className)) {
      platform_.input.KeyDown(kKeyControl);
      platform_.input.KeyDown(kKeyZero);
      platform_.input.KeyUp(kKeyZero);
      platform_.input.KeyUp(kKeyControl);
    }
    // A turn that handled the zoom reset does no resizing.
    return;
  }
  // Resizing needs the home icon found on the last capture and a window of the browser frame
  // class.
  if (!homeFound_ || !windows.IsWindow(gameWindow_) ||
      windows.ClassName(gameWindow_).find(kChromiumFrameClass) == std::string::npos)
    return;
  const WindowId page = FindChildWindowByClass(windows, gameWindow_, kChromiumPageClass);
  if (!page) return;
  // Marked before the rectangles are read, so step 11 of LocateGameArea takes this window at its
  // home icon even when no resize happens.
  resizedWindow_ = gameWindow_;
  const auto inner = windows.WindowRect(page);
  const auto outer = windows.WindowRect(gameWindow_);
  if (!inner || !outer) return;
  // The outer width that gives an 848-wide page: outer 1000 with inner 980 gives 868. A wrong
  // height resizes both sizes with the width 5 short; a right height with a too wide page resizes
  // to 863, leaving the page 843 wide, and a later turn grows it to 868, an 848-wide page; a too
  // narrow page is sized exactly.
  const int newWidth = outer->Width() + kGamePageWidth - inner->Width();
  if (inner->Height() != kGamePageHeight)
    windows.ResizeWindow(gameWindow_, newWidth - kPageWidthUndershoot,
                         outer->Height() + kGamePageHeight - inner->Height());
  else if (inner->Width() > kGamePageWidth)
    windows.ResizeWindow(gameWindow_, newWidth - kPageWidthUndershoot, outer->Height());
  else if (inner->Width() < kGamePageWidth)
    windows.ResizeWindow(gameWindow_, newWidth, outer->Height());
}

bool GameScreen::LocateGameArea() {
  // Step 1: never search while the user drags or presses.
  if (PrimaryButtonHeld()) return areaFound_;

  // Step 2: the window.
  const auto lose = [this] {
    // Clearing the anchor resets every region and makes FindGameWindow treat the anchor as unknown
    // on the next turn.
    areaFound_ = false;
    SetAnchor(Point{});
    return false;
  };
  if (!FindGameWindow()) return lose();

  // Step 3: a resized window drops the anchor.
  currentRect_ = platform_.windows.WindowRect(gameWindow_);
  if (!currentRect_) return lose();  // the window vanished since it was chosen
  // The first turn, with no previous rectangle, or any change of size forces a new anchor search;
  // a window that only moves keeps its anchor.
  if (!previousRect_ || currentRect_->Width() != previousRect_->Width() ||
      currentRect_->Height() != previousRect_->Height())
    areaFound_ = false;
  previousRect_ = currentRect_;

  // Step 4: a new window.
  if (gameWindow_ != previousWindow_) {
    // A new window drops the browser state of the old one and arms the zoom reset at this tick.
    resizedWindow_ = kNoWindow;
    homeFound_ = false;
    areaFound_ = false;
    zoomResetPending_ = true;
    zoomArmTime_ = platform_.clock.TickCount();
  }

  // Step 5: zoom reset and page size, only while the user plays.
  if (!autoPlayCopy_) AdjustBrowser();

  // Steps 6 and 7: the search phase.
  previousWindow_ = gameWindow_;
  // Phases cycle from 1 to 6; the overrides below set 4 or 7, and the next turn's increment goes
  // on from there, with 7 becoming 8 and wrapping to 1.
  if (++searchPhase_ > kPhaseCycleLength) searchPhase_ = 1;
  // An anchor from the help button is only confirmed near its last match, one from the home icon
  // seen this turn gets the full search every turn, and one from an earlier home icon keeps
  // cycling.
  if (areaFound_ && anchorSource_ == kAnchorFromHomeIconNow) searchPhase_ = kPhaseFullSearch;
  if (areaFound_ && anchorSource_ != kAnchorFromHomeIconNow &&
      anchorSource_ != kAnchorFromHomeIconBefore)
    searchPhase_ = kPhaseConfirm;

  // Step 8: this turn's capture.
  CaptureWindow(gameWindow_);
  // A failed capture leaves an empty image, so the searches below then find nothing.
  const int width = currentRect_->Width();
  const int height = currentRect_->Height();

  // Step 9: the home icon.
  const Rect homeArea =
      InclusiveRect(width - kHomeSearchFromRight, kHomeSearchTop, width - 1, kHomeSearchBottom);
  // When the icon is missed, the last home point is kept for step 11.
  const auto home =
      FindImageLenient(kImageHomeIcon, homeArea, kHomeSearchPercent, kHomeSearchTolerance);
  homeFound_ = home.has_value();
  if (home) homePoint_ = *home;

  // Step 10: the help button.
  if (searchPhase_ == kPhaseFullSearch || searchPhase_ == kPhaseConfirm) {
    // The full search covers the lower-right quarter of the window; the confirm search covers the
    // 51-pixel square around the last match.
    const Rect area = searchPhase_ == kPhaseFullSearch
                          ? Rect{width / 2, height / 2, width, height}
                          : InclusiveRect(anchorMatchPoint_.x - kConfirmSearchRadius,
                                          anchorMatchPoint_.y - kConfirmSearchRadius,
                                          anchorMatchPoint_.x + kConfirmSearchRadius,
                                          anchorMatchPoint_.y + kConfirmSearchRadius);
    for (const AnchorLook& look : kAnchorLooks) {
      if (const auto hit =
              FindImageLenient(look.image, area, kAnchorSearchPercent, look.tolerance)) {
        // The match point becomes the anchor and the centre of the next confirm search.
        anchorMatchPoint_ = *hit;
        SetAnchor(*hit);
        anchorSource_ = kAnchorFromHelpButton;
        areaFound_ = true;
        return true;
      }
    }
  }

  // Step 11: a Chromium window resized here is taken at its home icon.
  if (resizedWindow_ && platform_.windows.IsWindow(resizedWindow_)) {
    // homePoint_ may come from an earlier turn when the icon is missed now, which the source
    // records as kAnchorFromHomeIconBefore.
    SetAnchor(homePoint_);
    anchorSource_ = homeFound_ ? kAnchorFromHomeIconNow : kAnchorFromHomeIconBefore;
    areaFound_ = true;
    return true;
  }

  // Step 12.
  return lose();
}

// --- Capture ---

bool GameScreen::CaptureWindow(WindowId window) {
  // Cleared first, so a failure leaves an empty capture rather than an older one.
  windowCapture_ = Image();
  const auto rect = platform_.windows.WindowRect(window);
  if (!rect) return false;
  auto image = platform_.screen.Capture(*rect);
  if (!image) return false;
  windowCapture_ = std::move(*image);
  return true;
}

int GameScreen::CountColour(Rgb colour, const Rect& rect, int tolerance) const {
  return brovik::CountColour(windowCapture_, colour, rect, tolerance);
}

std::optional<Point> GameScreen::FindImage(int resource, const Rect& rect, int tolerance) const {
  // Each search here gives nothing when the reference bitmap cannot be loaded.
  const Image* templ = images_.LoadReferenceBitmap(resource);
  if (!templ) return std::nullopt;
  return brovik::FindImage(windowCapture_, *templ, rect, tolerance);
}

std::optional<Point> GameScreen::FindImageLenient(int resource, const Rect& rect, int percent,
                                                  int tolerance) const {
  const Image* templ = images_.LoadReferenceBitmap(resource);
  if (!templ) return std::nullopt;
  return brovik::FindImageLenient(windowCapture_, *templ, rect, percent, tolerance);
}

bool GameScreen::ImageAtPosition(int resource, const Image& capture, Point at,
                                 ColourDepth depth) const {
  const Image* reference = images_.LoadReferenceBitmap(resource);
  return reference && brovik::ImageAtPosition(*reference, capture, at, depth);
}

// --- Screen tests ---

std::optional<Point> GameScreen::SearchImages(std::span<const int> images, const Rect& rect,
                                              int percent, int tolerance) const {
  // One search area over the capture serves every image; images are tried in order, those that
  // cannot be loaded are skipped, and a percent of 0 picks the strict search.
  const SearchArea area(windowCapture_, rect);
  for (const int image : images) {
    const Image* templ = images_.LoadReferenceBitmap(image);
    if (!templ) continue;
    const auto hit =
        percent > 0 ? area.FindLenient(*templ, percent, tolerance) : area.Find(*templ, tolerance);
    if (hit) return hit;
  }
  return std::nullopt;
}

void GameScreen::Click(const Rect& rect) {
  clicker_.ClickInRect(gameWindow_, rect);
}

bool GameScreen::NewDealBarTest(bool click) {
  if (!SearchImages(kNewDealBarTest.images, regions_.newDealBar, kNewDealBarTest.percent,
                    kNewDealBarTest.tolerance))
    return false;
  // The click goes to a random point of the whole region, not to the match point.
  if (click) Click(regions_.newDealBar);
  return true;
}

bool GameScreen::NewGameTest(bool click) {
  if (!SearchImages(kNewGameTest.images, regions_.newGame, kNewGameTest.percent,
                    kNewGameTest.tolerance))
    return false;
  if (click) Click(regions_.newGame);
  return true;
}

bool GameScreen::ReturnToGameTest(bool click) {
  // The region shrinks to a box around the hit, 121 by 34 pixels for the continue-game caption and
  // 141 by 31 for back-to-game, and stays so until SetAnchor recomputes the regions.
  Rect narrowed;
  if (const auto hit = SearchImages(kContinueGameTest.images, regions_.returnToGame,
                                    kContinueGameTest.percent, kContinueGameTest.tolerance)) {
    narrowed = InclusiveRect(hit->x - 50, hit->y - 4, hit->x + 70, hit->y + 29);
  } else if (const auto back = SearchImages(kBackToGameTest.images, regions_.returnToGame,
                                            kBackToGameTest.percent, kBackToGameTest.tolerance)) {
    narrowed = InclusiveRect(back->x - 70, back->y - 15, back->x + 70, back->y + 15);
  } else {
    return false;
  }
  regions_.returnToGame = narrowed;
  if (click) Click(regions_.returnToGame);
  return true;
}

bool GameScreen::ContinueTest(bool click) {
  // A clicking pass searches the region where the last match was found rather than the narrowed
  // one; a first or non-clicking pass searches the current continue region.
  const Rect searched =
      click && continueMatchRegion_ ? *continueMatchRegion_ : regions_.continueButton;
  const auto hit =
      SearchImages(kContinueTest.images, searched, kContinueTest.percent, kContinueTest.tolerance);
  if (!hit) return false;
  if (click) Click(searched);
  continueMatchRegion_ = searched;
  // After a match the continue region shrinks to 136 by 27 pixels around the hit, which later
  // non-clicking passes search.
  regions_.continueButton = InclusiveRect(hit->x - 25, hit->y - 5, hit->x + 110, hit->y + 21);
  return true;
}

bool GameScreen::OkButtonTest(bool click) {
  if (!SearchImages(kOkButtonImages, regions_.okButton, 0, kOkButtonTolerance)) return false;
  if (click) Click(regions_.okButton);
  return true;
}

bool GameScreen::LevelUpTest(bool click) {
  if (!SearchImages(kLevelUpTest.images, regions_.levelUp, 0, kLevelUpTest.tolerance)) return false;
  if (click) Click(regions_.levelUp);
  return true;
}

bool GameScreen::ScoreTest(bool click) {
  if (!SearchImages(kScoreTest.images, regions_.score, 0, kScoreTest.tolerance)) return false;
  if (click) Click(regions_.score);
  return true;
}

bool GameScreen::PlayingTest() const {
  return SearchImages(kPlayingTest.images, regions_.playing, kPlayingTest.percent,
                      kPlayingTest.tolerance)
      .has_value();
}

bool GameScreen::LossTest() const {
  // A box 20 columns wide and 30 rows high, left of and above the anchor; at least 10 marker
  // pixels mean a loss.
  const Rect marker =
      InclusiveRect(anchor_.x - 489, anchor_.y - 491, anchor_.x - 470, anchor_.y - 462);
  return CountColour(kLossMarker, marker, kLossMarkerTolerance) >= kLossMarkerMinPixels;
}

bool GameScreen::BonusColumnTest() const {
  return FindImage(kImageBonusColumnMarker, regions_.bonusColumn, kBonusColumnTolerance)
      .has_value();
}

// --- Card readers ---

int GameScreen::StripHeight(const Rect& rect) const {
  // Works on a crop of the rectangle, so the row returned counts from its top.
  const Image strip = CropBitmap(windowCapture_, rect);
  const auto light = [](Rgb p) {
    return p.r >= kLightChannel && p.g >= kLightChannel && p.b >= kLightChannel;
  };
  bool edgeSeen = false;
  for (int y = 0; y < strip.Height(); ++y) {
    int lightCount = 0;
    for (int x = 0; x < strip.Width(); ++x) lightCount += light(strip.At(x, y)) ? 1 : 0;
    // Rows are scanned top down, first for an edge row with at least 5 pixels that are not light,
    // then for the first later row with at least 10 light ones. In a 30-wide strip, row 3 with 6
    // dark pixels is the edge and row 4 with 12 light pixels returns 4. A face row needs an edge
    // row before it, so a found height is at least 1.
    if (!edgeSeen) {
      edgeSeen = strip.Width() - lightCount >= kStripEdgeMinDark;
    } else if (lightCount >= kStripFaceMinLight) {
      return y;
    }
  }
  return 0;
}

RankReading GameScreen::ReadRank(const Rect& rect, const ReaderSpec& spec, bool column) {
  RankReading reading;
  // A single red-ink pixel makes the reading red, and that choice picks the ink the glyphs are
  // recognised in.
  reading.red = CountColour(kRedInk, rect, kInkTolerance) >= 1;
  // The shared recognizer is pointed at this turn's capture and this card kind's glyph set before
  // each read.
  textRecog_.SetContext(&windowCapture_, spec.glyphSet);
  std::string text = WithoutUnmatched(textRecog_.RecognizeText(
      rect, reading.red ? kRedInk : kDarkInk, kCardPaper, kInkTolerance, kGlyphGap, kTrimGlyphs));
  // Only column ranks are remapped; slot and cell readers take the first glyph as read.
  if (column) {
    // Column ranks: a lone "T" is a jack; any two glyphs are a ten drawn as two figures.
    if (text == "T")
      text = "J";
    else if (text.size() == 2)
      text = "T";
  }
  // With no glyph read, more face-mark pixels than the spec's minimum mean a face whose rank could
  // not be read; fewer mean no card.
  if (text.empty()) {
    reading.rank = CountColour(spec.faceMark, rect, spec.faceMarkTolerance) > spec.faceMarkMinPixels
                       ? kRankPlaceholder
                       : 0;
    return reading;
  }
  // Only the first matched glyph decides the rank.
  reading.rank = RankFromCharacter(text[0]);
  return reading;
}

int GameScreen::ReadSuit(const Rect& rect, int glyphSet, bool red) {
  // The caller picks the ink, and only the first matched glyph decides the suit.
  textRecog_.SetContext(&windowCapture_, glyphSet);
  const std::string text = WithoutUnmatched(textRecog_.RecognizeText(
      rect, red ? kRedInk : kDarkInk, kCardPaper, kInkTolerance, kGlyphGap, kTrimGlyphs));
  return text.empty() ? 0 : SuitFromCharacter(text[0]);
}

RankReading GameScreen::ReadColumnRank(const Rect& rect) {
  // Column ranks allow 20 per channel on the face mark, slots 10 and cells 15.
  static constexpr ReaderSpec kSpec{kSetColumnRanks, kColumnFaceMark, 20, kColumnFaceMarkAbove};
  return ReadRank(rect, kSpec, true);
}

RankReading GameScreen::ReadSlotRank(const Rect& rect) {
  static constexpr ReaderSpec kSpec{kSetSlotRanks, kSlotFaceMark, 10, kSlotFaceMarkAbove};
  return ReadRank(rect, kSpec, false);
}

RankReading GameScreen::ReadCellRank(const Rect& rect) {
  static constexpr ReaderSpec kSpec{kSetCellRanks, kCellFaceMark, 15, kCellFaceMarkAbove};
  return ReadRank(rect, kSpec, false);
}

int GameScreen::ReadColumnSuit(const Rect& rect, bool red) {
  // Column suits have separate red and dark glyph sets; slots and cells use one set for both inks.
  return ReadSuit(rect, red ? kSetColumnRedSuits : kSetColumnBlackSuits, red);
}

int GameScreen::ReadSlotSuit(const Rect& rect, bool red) {
  return ReadSuit(rect, kSetSlotSuits, red);
}

int GameScreen::ReadCellSuit(const Rect& rect, bool red) {
  return ReadSuit(rect, kSetCellSuits, red);
}

}  // namespace brovik

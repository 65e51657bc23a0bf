/*
 * Recognises the game's screens on the current capture of the game window by searching small
 * rectangles, placed at fixed offsets from the anchor, for reference images, and can click the
 * button found. SetGame must run first: it stores the window and anchor, rebuilds every region and
 * forgets the continue test's remembered region. Most button tests go through Search, which passes
 * a spec's images, percentage and tolerance to the capture's FindFirstOf over one region. Two
 * tests narrow their region after a match, and later calls search that narrowed rectangle until
 * SetGame resets it. The pop-up tests instead compare references at exact positions of a capture
 * they are given.
 */
#include "recognition/screen_tests.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "recognition/candidate_windows.h"

namespace brovik {

namespace {

// A test's reference images, in the order searched, and how they are searched: with the
// per-channel tolerance, and strictly or with a percentage of pixels allowed to differ.
struct ScreenTestSpec {
  std::array<int, 2> images;
  // Percentage of the reference's pixels that may differ; 0 allows none.
  int percent;
  int tolerance;
};
constexpr int kStrict = 0;
constexpr ScreenTestSpec kNewDealBarTest{
    .images = {kImageNewDealBar, kImageNewDealBarLit}, .percent = 15, .tolerance = 45};
// Unlike most specs, the lit look is tried first here.
constexpr ScreenTestSpec kNewGameTest{
    .images = {kImageNewGameButtonLit, kImageNewGameButton}, .percent = kStrict, .tolerance = 35};
constexpr ScreenTestSpec kContinueGameTest{
    .images = {kImageContinueGame, kImageContinueGameLit}, .percent = 15, .tolerance = 55};
constexpr ScreenTestSpec kBackToGameTest{
    .images = {kImageBackToGame, kImageBackToGameLit}, .percent = 20, .tolerance = 55};
constexpr ScreenTestSpec kContinueTest{
    .images = {kImageContinueCaptionLit, kImageContinueCaption}, .percent = 20, .tolerance = 55};
constexpr ScreenTestSpec kLevelUpTest{
    .images = {kImageLevelUpButton, kImageLevelUpButtonLit}, .percent = kStrict, .tolerance = 35};
constexpr ScreenTestSpec kScoreTest{
    .images = {kImageScoreButton, kImageScoreButtonLit}, .percent = kStrict, .tolerance = 35};
constexpr ScreenTestSpec kPlayingTest{
    .images = {kImagePlayingBar, kImagePlayingBarLit}, .percent = 20, .tolerance = 55};
constexpr std::array<int, 3> kOkButtonImages = {kImageOkButton, kImageOkCaption16Bit,
                                                kImageOkCaption};
constexpr int kOkButtonTolerance = 35;

// The loss marker of the score screen, relative to the anchor.
constexpr Rect kLossMarker = InclusiveRect(-489, -491, -470, -462);
// A pixel counts when each channel lies within the tolerance of this colour, the bound included.
constexpr Rgb kLossMarkerColour{82, 43, 4};
constexpr int kLossMarkerTolerance = 35;
// The marker is 20 by 30 pixels, so 10 of its 600 must match for a loss.
constexpr int kLossMarkerMinPixels = 10;

constexpr int kBonusColumnTolerance = 35;

// The two pop-ups, found at fixed places of the window's top-left part: the striped one by its
// close tab, the blue one by its shaded corner and the caption of its OK button.
constexpr Point kStripedPopupTab{423, 372};
// Like the striped tab, these are the exact top-left positions the references must sit at, not
// search regions.
constexpr Point kBluePopupCorner{115, 103};
constexpr Point kBluePopupOkCaption{281, 253};

std::optional<Point> Search(const WindowCapture& capture, const ScreenTestSpec& spec,
                            const Rect& rect) {
  return capture.FindFirstOf(spec.images, rect, spec.percent, spec.tolerance);
}

}  // namespace

// Each region is inclusive, and InclusiveRect turns it into Rect's exclusive right and bottom: for
// the anchor (850, 650), playing covers x 78 to 197 and y 633 to 668, stored as Rect{78, 633, 198,
// 669}.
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

// Clearing continueFoundIn_ and rebuilding the regions also undoes any narrowing by
// ReturnToGameTest and ContinueTest.
void ScreenTests::SetGame(WindowId window, Point anchor) {
  window_ = window;
  anchor_ = anchor;
  regions_ = GameRegions::FromAnchor(anchor);
  continueFoundIn_.reset();
}

// A miss returns before any click, and this region is never changed, so every call searches the
// same rectangle.
bool ScreenTests::NewDealBarTest(bool click) {
  if (!Search(capture_, kNewDealBarTest, regions_.newDealBar)) return false;
  if (click) Click(regions_.newDealBar);
  return true;
}

bool ScreenTests::NewGameTest(bool click) {
  if (!Search(capture_, kNewGameTest, regions_.newGame)) return false;
  if (click) Click(regions_.newGame);
  return true;
}

bool ScreenTests::ReturnToGameTest(bool click) {
  Rect narrowed;
  // Continue-game is tried before back-to-game, and each gives its own box around the point found:
  // a continue-game hit at (400, 300) gives x 350 to 470 and y 296 to 329, Rect{350, 296, 471,
  // 330}.
  if (const auto hit = Search(capture_, kContinueGameTest, regions_.returnToGame)) {
    narrowed = InclusiveRect(hit->x - 50, hit->y - 4, hit->x + 70, hit->y + 29);
  } else if (const auto back = Search(capture_, kBackToGameTest, regions_.returnToGame)) {
    narrowed = InclusiveRect(back->x - 70, back->y - 15, back->x + 70, back->y + 15);
  } else {
    return false;
  }
  // Later calls search only this box until SetGame; a miss leaves it unchanged.
  regions_.returnToGame = narrowed;
  if (click) Click(regions_.returnToGame);
  return true;
}

bool ScreenTests::ContinueTest(bool click) {
  // A clicking pass after an earlier match searches the region that match was made in; otherwise
  // the current, possibly narrowed, region is searched.
  const Rect searched = click && continueFoundIn_ ? *continueFoundIn_ : regions_.continueButton;
  const auto hit = Search(capture_, kContinueTest, searched);
  if (!hit) return false;
  // The click uses the searched region, before it is narrowed below.
  if (click) Click(searched);
  continueFoundIn_ = searched;
  // For a hit at (400, 300) this gives Rect{375, 295, 511, 322}, 136 by 27 pixels.
  regions_.continueButton = InclusiveRect(hit->x - 25, hit->y - 5, hit->x + 110, hit->y + 21);
  return true;
}

bool ScreenTests::OkButtonTest(bool click) {
  // All three looks are searched strictly in one region.
  if (!capture_.FindFirstOf(kOkButtonImages, regions_.okButton, kStrict, kOkButtonTolerance))
    return false;
  if (click) Click(regions_.okButton);
  return true;
}

bool ScreenTests::LevelUpTest(bool click) {
  if (!Search(capture_, kLevelUpTest, regions_.levelUp)) return false;
  if (click) Click(regions_.levelUp);
  return true;
}

bool ScreenTests::ScoreTest(bool click) {
  if (!Search(capture_, kScoreTest, regions_.score)) return false;
  if (click) Click(regions_.score);
  return true;
}

bool ScreenTests::PlayingTest() const {
  return Search(capture_, kPlayingTest, regions_.playing).has_value();
}

bool ScreenTests::LossTest() const {
  return capture_.CountColour(kLossMarkerColour, kLossMarker.Offset(anchor_),
                              kLossMarkerTolerance) >= kLossMarkerMinPixels;
}

bool ScreenTests::LossMarkerUncovered(const Windows& windows) const {
  const Rect marker = kLossMarker.Offset(anchor_);
  // Rect excludes its right and bottom edges, so the last pixel sits at right - 1 and bottom - 1;
  // the corners of the 20 by 30 marker lie 19 and 29 pixels apart.
  const Point corners[] = {{marker.left, marker.top},
                           {marker.right - 1, marker.top},
                           {marker.left, marker.bottom - 1},
                           {marker.right - 1, marker.bottom - 1}};
  return std::all_of(std::begin(corners), std::end(corners),
                     [&](Point corner) { return IsAnchorVisible(windows, window_, corner); });
}

bool ScreenTests::BonusColumnTest() const {
  return capture_.FindImage(kImageBonusColumnMarker, regions_.bonusColumn, kBonusColumnTolerance)
      .has_value();
}

bool ScreenTests::ImageAt(int reference, const Image& capture, Point at, ColourDepth depth) const {
  // A missing reference gives null, and the result is then false.
  const Image* image = capture_.References().LoadReferenceBitmap(reference);
  // With high colour, only the bits a 16-bit display keeps are compared.
  return image && ImageAtPosition(*image, capture, at, depth);
}

bool ScreenTests::StripedPopupTest(const Image& capture, ColourDepth depth) const {
  return ImageAt(kImagePopupPattern, capture, kStripedPopupTab, depth);
}

bool ScreenTests::BluePopupTest(const Image& capture, ColourDepth depth) const {
  const bool highColour = depth == ColourDepth::kHighColour;
  // Each depth picks its own pair of references, and the caption is checked only when the corner
  // matches.
  return ImageAt(highColour ? kImageLogo16Bit : kImageBlueCorner, capture, kBluePopupCorner,
                 depth) &&
         ImageAt(highColour ? kImageOkCaption16Bit : kImageOkCaption, capture, kBluePopupOkCaption,
                 depth);
}

}  // namespace brovik

#pragma once
// Every position of the practice table, in window coordinates (pixels from the window's top-left
// corner). Everything the assistant reads or clicks is a fixed offset from the anchor, the centre
// of the round help button; this header is the one home of those offsets. Rectangles are
// inclusive on all four sides.

#include <array>
#include <vector>

namespace brovik::table {

struct Point {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = -1;   // inclusive
  int bottom = -1;  // inclusive

  constexpr int Width() const { return right - left + 1; }
  constexpr int Height() const { return bottom - top + 1; }
  constexpr bool Contains(Point p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
  friend constexpr bool operator==(Rect, Rect) = default;
};

namespace layout {

// ---- The window -------------------------------------------------------------------------------

// The window holds every region of every screen: the continue region of the splash reaches 511
// rows below the splash's help button, which itself must lie in the lower half of the window.
inline constexpr int kWindowWidth = 1000;
inline constexpr int kWindowHeight = 1048;

// The anchor: centre of the help button on every screen but the splash.
inline constexpr Point kAnchor{790, 600};
// The splash's own help button; its CONTINUE lies below it.
inline constexpr Point kSplashAnchor{790, 534};

constexpr Point At(Point anchor, int dx, int dy) {
  return Point{anchor.x + dx, anchor.y + dy};
}
constexpr Rect Around(Point a, int left, int top, int right, int bottom) {
  return Rect{a.x + left, a.y + top, a.x + right, a.y + bottom};
}

// The game area: the felt, the toolbar and every dialog drawn over them. The page around it is
// dark; the OK message and the home icon lie on the page, right of the game area.
inline constexpr Rect kGameArea{0, 0, kAnchor.x + 25, kAnchor.y + 25};

// ---- Regions the screens are told apart by (relative to the anchor of the screen) -------------

inline constexpr Rect ContinueRegion(Point a) {
  return Around(a, -553, 290, -235, 511);
}
inline constexpr Rect NewDealBarRegion(Point a) {
  return Around(a, -452, -137, -303, -96);
}
inline constexpr Rect ReturnToGameRegion(Point a) {
  return Around(a, -609, -60, -183, 183);
}
inline constexpr Rect LevelUpRegion(Point a) {
  return Around(a, -481, -152, -272, -98);
}
inline constexpr Rect BonusColumnRegion(Point a) {
  return Around(a, -11, -572, 17, -552);
}
inline constexpr Rect PlayingRegion(Point a) {
  return Around(a, -772, -17, -653, 18);
}
inline constexpr Rect ScoreRegion(Point a) {
  return Around(a, -477, -152, -275, -98);
}
inline constexpr Rect NewGameRegion(Point a) {
  return Around(a, -606, -136, -457, -94);
}
inline constexpr Rect OkButtonRegion(Point a) {
  return Around(a, 173, -95, 200, -74);
}
// Where a lost game's score screen shows its brown marker.
inline constexpr Rect LossMarkerRegion(Point a) {
  return Around(a, -489, -491, -470, -462);
}

// ---- Help button and home icon ------------------------------------------------------------------

inline constexpr int kHelpButtonRadius = 9;  // a 19 x 19 round button
// The plate of toolbar colour behind every help button, so that all its looks have the same
// surroundings on every screen.
inline constexpr int kHelpPlateHalf = 12;
constexpr Rect HelpPlate(Point a) {
  return Around(a, -kHelpPlateHalf, -kHelpPlateHalf, kHelpPlateHalf, kHelpPlateHalf);
}
// The 23 x 23 home icon near the window's right edge (searched in the strip 60 pixels wide
// along the right edge, rows 70 to 375).
inline constexpr int kHomeIconSize = 23;
inline constexpr Point kHomeIconTopLeft{kWindowWidth - 40, 90};

// ---- Columns
// -------------------------------------------------------------------------------------

// Column c's reference x is board origin x + 72 c; its first card's reference y is origin y.
inline constexpr Point kBoardOrigin = At(kAnchor, -723, -570);
inline constexpr int kColumnPitch = 72;
constexpr int ColumnX(int column) {
  return kBoardOrigin.x + kColumnPitch * column;
}

// A column card relative to its reference point (x, y): the card's outline starts two rows above
// y, so that the face (or back) covers rows y - 1 .. y + 1 where a reader samples it, and the
// next card's face starts exactly at that card's own reference row - 1.
inline constexpr int kCardLeft = -49;
inline constexpr int kCardRight = 15;
inline constexpr int kCardTop = -2;
inline constexpr int kCardHeight = 86;
inline constexpr int kCardWidth = kCardRight - kCardLeft + 1;
constexpr Rect CardRect(Point ref) {
  return Rect{ref.x + kCardLeft, ref.y + kCardTop, ref.x + kCardRight,
              ref.y + kCardTop + kCardHeight - 1};
}
// Rank and suit glyphs of a column card (top-left corner of each glyph). They lie inside the
// reader's rank rectangle (x - 45, y, x - 25, y + 12) and suit rectangle (x - 25, y, x - 8,
// y + 12) for x one pixel either side of the reference x, with a blank column on each side and
// nothing on the rectangles' last row.
inline constexpr Point kColumnRankOffset{-42, 1};
inline constexpr Point kColumnSuitOffset{-21, 1};
// Below its top band a face shows a tinted picture panel. It begins where the next card would
// start at the full step, so that a lone top card reads as one card: the strip reader finds no
// light row under the band, and the sample 23 rows lower falls on the panel, not on white.
inline constexpr int kPanelTop = 21;   // rows below the reference y
inline constexpr int kPanelInset = 5;  // columns inside the card's left and right edges
inline constexpr int kPanelBottomInset = 5;

// Steps between cards of a column. Face-down cards: 6, then alternately 5 and 6. Face-up cards:
// 23, compressed evenly for long columns down to kMinFaceUpStep (strips under 14 rows are read
// from the model); columns that do not fit even then squeeze to kLastResortStep.
inline constexpr int kFirstFaceDownStep = 6;
inline constexpr int kShortFaceDownStep = 5;
inline constexpr int kFaceUpStep = 23;
inline constexpr int kMinFaceUpStep = 10;  // the grab point (y + 7) still lies on the card
inline constexpr int kLastResortStep = 6;
// The lowest reference y of a column's last card: its bottom stays six rows above the stock.
inline constexpr int kStockTop = kAnchor.y - 199;
inline constexpr int kLastCardMaxY = kStockTop - 6 - (kCardHeight + kCardTop);

// Reference y of every card of a column whose first `faceDown` cards are face down.
std::vector<int> ColumnCardYs(int faceDown, int total);

// Grab and drop points the assistant uses: a card at (x, y + 7); an empty column at
// (origin x + 72 c, origin y + 4) as source and origin y + 10 as destination.
inline constexpr int kGrabDy = 7;
constexpr Point EmptyColumnSource(int c) {
  return Point{ColumnX(c), kBoardOrigin.y + 4};
}
constexpr Point EmptyColumnTarget(int c) {
  return Point{ColumnX(c), kBoardOrigin.y + 10};
}

// The free column's marker: an 11 x 11 white square in the bonus-column region, right of where
// the column's first card is sampled (so the empty column still reads as empty).
inline constexpr int kFreeColumnMarkerSize = 11;
inline constexpr Point kFreeColumnMarkerTopLeft = At(kAnchor, 0, -566);

// ---- Stock slots
// ---------------------------------------------------------------------------------

// Three slots above, two below; each a 60 x 80 card.
inline constexpr int kSlotWidth = 60;
inline constexpr int kSlotHeight = 80;
inline constexpr std::array<Point, 5> kSlotTopLeft = {
    At(kAnchor, -180, -199), At(kAnchor, -114, -199), At(kAnchor, -47, -199),
    At(kAnchor, -180, -112), At(kAnchor, -114, -112)};
constexpr Rect SlotRect(int slot) {
  return Rect{kSlotTopLeft[slot].x, kSlotTopLeft[slot].y, kSlotTopLeft[slot].x + kSlotWidth - 1,
              kSlotTopLeft[slot].y + kSlotHeight - 1};
}
// Glyph corners relative to the slot's top-left: inside every slot's rank and suit rectangles.
inline constexpr Point kSlotRankOffset{7, 8};
inline constexpr Point kSlotSuitOffset{24, 8};
// The points the assistant double-clicks to deal.
inline constexpr std::array<Point, 5> kSlotPressPoints = {
    At(kAnchor, -146, -165), At(kAnchor, -82, -160), At(kAnchor, -15, -156), At(kAnchor, -146, -71),
    At(kAnchor, -79, -75)};

// ---- Free cells
// ----------------------------------------------------------------------------------

inline constexpr int kCellWidth = 61;
inline constexpr int kCellHeight = 80;
inline constexpr std::array<Point, 2> kCellTopLeft = {At(kAnchor, -486, -122),
                                                      At(kAnchor, -410, -122)};
constexpr Rect CellRect(int cell) {
  return Rect{kCellTopLeft[cell].x, kCellTopLeft[cell].y, kCellTopLeft[cell].x + kCellWidth - 1,
              kCellTopLeft[cell].y + kCellHeight - 1};
}
inline constexpr Point kCellRankOffset{7, 7};
inline constexpr Point kCellSuitOffset{28, 7};
// A cell's recognised position; the assistant grabs 7 rows below it.
inline constexpr std::array<Point, 2> kCellPositions = {At(kAnchor, -442, -100),
                                                        At(kAnchor, -367, -94)};

// ---- Toolbar
// --------------------------------------------------------------------------------------

inline constexpr Rect kToolbar{0, kAnchor.y - 17, kGameArea.right, kAnchor.y + 18};
inline constexpr Point kNewGamePoint = At(kAnchor, -714, -1);
inline constexpr Point kUndoPoint = At(kAnchor, -595, -2);
inline constexpr Rect kNewGameButton = Around(kNewGamePoint, -50, -11, 50, 11);
inline constexpr Rect kUndoButton = Around(kUndoPoint, -45, -10, 45, 12);
inline constexpr Rect kPauseButton = Around(kAnchor, -480, -10, -390, 12);
inline constexpr int kButtonStripRows = 5;  // the light top strip of a toolbar button

// The two clicks the assistant makes after each move land here, on bare felt.
inline constexpr Point kAfterMoveClickA = At(kAnchor, -236, -93);
inline constexpr Point kAfterMoveClickB = At(kAnchor, -231, -93);

// ---- Dialogs and pages
// ----------------------------------------------------------------------------

// New-game prompt: YES covers the new-game region; NO lies below it.
inline constexpr Rect kPromptPanel = Around(kAnchor, -640, -250, -300, -20);
inline constexpr Rect kPromptYes = NewGameRegion(kAnchor);
inline constexpr Rect kPromptNo = Around(kAnchor, -606, -80, -457, -40);

// New-deal bar over the table; its whole region is the button.
inline constexpr Rect kNewDealBar = NewDealBarRegion(kAnchor);

// OK message, right of the game area; the OK button covers its region.
inline constexpr Rect kOkPanel = Around(kAnchor, 30, -230, 205, -60);
inline constexpr Rect kOkButton = Around(kAnchor, 170, -98, 203, -71);

// Score and level-up panels; a press anywhere on these screens goes on.
inline constexpr Rect kResultPanel = Around(kAnchor, -560, -525, -190, -80);
inline constexpr Rect kScoreButton = Around(kAnchor, -400, -144, -353, -107);    // 48 x 38
inline constexpr Rect kLevelUpButton = Around(kAnchor, -414, -146, -340, -106);  // 75 x 41

// Help and pause pages: one button each, in the return-to-game region.
inline constexpr Rect kPagePanel{20, 20, kAnchor.x - 40, kAnchor.y + 140};
inline constexpr Rect kPageButton = Around(kAnchor, -500, 40, -290, 100);

// Splash: the whole window; a press anywhere but on the help button continues.
inline constexpr Rect kSplashButton = Around(kSplashAnchor, -490, 306, -298, 356);

// Pop-ups at fixed window positions.
inline constexpr Rect kPopupAPanel{250, 250, 460, 400};
inline constexpr Point kPopupACloseTopLeft{423, 372};  // a 19 x 7 striped close tab
inline constexpr Rect kPopupAClose{423, 372, 441, 378};
// Its caption CLOSE (29 x 7) closes it too: a press on the caption or a few pixels around it.
inline constexpr Point kPopupACloseCaptionTopLeft{262, 340};
inline constexpr Rect kPopupACloseCaption = Around(kPopupACloseCaptionTopLeft, -4, -4, 32, 10);
inline constexpr Rect kPopupBPanel{115, 103, 330, 285};
inline constexpr Point kPopupBCornerTopLeft{115, 103};   // its blue shaded corner, 48 x 25
inline constexpr Point kPopupBCaptionTopLeft{281, 253};  // the caption OK, 18 x 11
inline constexpr Rect kPopupBOk{270, 248, 312, 272};

// The footer line under the game area.
inline constexpr Point kFooterTopLeft{24, kGameArea.bottom + 12};

}  // namespace layout
}  // namespace brovik::table

// The practice table driven by mouse and keys in window coordinates: the points the assistant
// presses and drags between, and the order of the screens.

#include "table/table.h"

#include <gtest/gtest.h>

#include <string>

#include "table/table_renderer.h"
#include "table/table_state_text.h"

namespace brovik::table {
namespace {

// If parsing fails, the EXPECT reports the parser's error and the test goes on with a default
// TableState, so later checks fail against an empty table instead of the test crashing.
Table FromText(const std::string& text) {
  std::string error;
  auto s = ParseTableState(text, error);
  EXPECT_TRUE(s.has_value()) << error;
  return Table(s.value_or(TableState{}));
}

// Joins the column's card tokens with single spaces. An empty column gives "", the same form the
// expected strings below use, for example "Tc 9h 8h 7h".
std::string Column(const Table& t, int c) {
  std::string s;
  for (const auto& card : t.Game().columns[c]) s += (s.empty() ? "" : " ") + CardToken(card);
  return s;
}

// Where the reader samples a card of column c, and the assistant's grab/drop point below it.
Point SamplePoint(const Table& t, int c, int index) {
  // Column 0 is read one pixel left of ColumnX, and columns 5 and up one pixel right. The y of the
  // card comes from ColumnCardRef for its index.
  const int x = layout::ColumnX(c) + (c == 0 ? -1 : c >= 5 ? 1 : 0);
  return Point{x, ColumnCardRef(t.Game(), c, index).y};
}
Point GrabPoint(const Table& t, int c, int index) {
  const Point p = SamplePoint(t, c, index);
  return Point{p.x, p.y + layout::kGrabDy};
}
// An empty column has no card to aim at, so its drop point comes from EmptyColumnTarget. In kPlay,
// columns 2 and 10 take that branch.
Point DropPoint(const Table& t, int c) {
  const int n = static_cast<int>(t.Game().columns[c].size());
  return n == 0 ? layout::EmptyColumnTarget(c) : GrabPoint(t, c, n - 1);
}

// A drag as the assistant makes it: press, one waypoint half-way, release.
void Drag(Table& t, Point from, Point to) {
  // The move before the press puts the pointer where the press happens. The half-way move gives
  // the table a move with the button held before the release.
  t.MouseMove(from);
  t.MousePress(from);
  t.MouseMove(Point{(from.x + to.x) / 2, (from.y + to.y) / 2});
  t.MouseMove(to);
  t.MouseRelease(to);
}

void Click(Table& t, Point p) {
  t.MouseMove(p);
  t.MousePress(p);
  t.MouseRelease(p);
}

// The press, release, double-click, release order matches how the window test sends a double click
// through Qt.
void DoubleClick(Table& t, Point p) {
  Click(t, p);
  t.MouseDoubleClick(p);
  t.MouseRelease(p);
}

// Five points: the four corners (right - 1 and bottom - 1 as the far ones) and the centre last.
// Callers index them with game % 5 or take back() for the centre.
std::vector<Point> Corners(Rect r) {
  return {{r.left, r.top},
          {r.right - 1, r.top},
          {r.left, r.bottom - 1},
          {r.right - 1, r.bottom - 1},
          {(r.left + r.right) / 2, (r.top + r.bottom) / 2}};
}

// In this layout, a leading '-' marks a face-down card, as the tests show when "-5h" turns into
// "5h" after a press. Columns 2 and 10 are empty, and cell A holds 8d.
constexpr char kPlay[] = R"(
screen playing
bonuses 3
column 0: -Kh 9h 8h 7h
column 1: Tc
column 2:
column 3: -4s -5h
column 4: 5s **
column 5: 6d
column 6: 2c 3c
column 7: Qd
column 8: Kd
column 9: Jc
column 10:
slot 0: open bonus Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc
cell A: 8d
)";

// Each case starts from a fresh kPlay table, so earlier moves never change later cases. The drag
// must be gone after every release, whether the move was taken or refused.
TEST(TableMouse, DragFromGrabPointToDropPointMovesTheRun) {
  struct Case {
    int from, index, to;
    const char* fromAfter;
    const char* toAfter;
  };
  const Case cases[] = {
      {0, 1, 1, "-Kh", "Tc 9h 8h 7h"},  // a run onto a card one higher
      {0, 2, 2, "-Kh 9h", "8h 7h"},     // onto an empty column (column 0 sampled 1 left)
      {7, 0, 8, "", "Kd Qd"},           // column 7 sampled one pixel right
      {9, 0, 10, "", "Jc"},             // into the free column
      {5, 0, 3, "6d", "-4s -5h"},       // refused: onto a closed card
      {6, 0, 9, "2c 3c", "Jc"},         // refused: not a run
  };
  for (const auto& c : cases) {
    Table t = FromText(kPlay);
    Drag(t, GrabPoint(t, c.from, c.index), DropPoint(t, c.to));
    EXPECT_EQ(Column(t, c.from), c.fromAfter) << c.from << " -> " << c.to;
    EXPECT_EQ(Column(t, c.to), c.toAfter) << c.from << " -> " << c.to;
    EXPECT_FALSE(t.State().drag.has_value());
  }
}

// The first drag leaves column 1 as Tc 9h 8h 7h, so index 2 is 8h and pressing there starts a
// drag.
TEST(TableMouse, UndoDuringADragDropsIt) {
  Table t = FromText(kPlay);
  Drag(t, GrabPoint(t, 0, 1), DropPoint(t, 1));
  ASSERT_EQ(Column(t, 1), "Tc 9h 8h 7h");
  const Point grab = GrabPoint(t, 1, 2);
  t.MousePress(grab);
  ASSERT_TRUE(t.State().drag.has_value());
  t.KeyPress(Key::kUndo);  // column 1 is back to one card under the dragged index
  EXPECT_FALSE(t.State().drag.has_value());
  // The copy keeps a drag whose index 2 no longer exists in column 1. RenderTable must still
  // produce a full-width frame from it.
  TableState stale = t.State();
  stale.drag = table::Drag{1, 2, Point{10, 10}};  // a stale drag still draws safely
  EXPECT_EQ(RenderTable(stale).Width(), layout::kWindowWidth);
  // The release after the undo has no drag to finish, so nothing moves: column 1 stays Tc and
  // column 2 stays empty.
  t.MouseRelease(DropPoint(t, 2));
  EXPECT_EQ(Column(t, 1), "Tc");
  EXPECT_EQ(Column(t, 2), "");
}

TEST(TableMouse, FreeCellsGrabAndDropAtTheirPositions) {
  Table t = FromText(kPlay);
  // A cell's grab point is its position moved down by kGrabDy, the same offset the columns use.
  const Point cellA{layout::kCellPositions[0].x, layout::kCellPositions[0].y + layout::kGrabDy};
  const Point cellB{layout::kCellPositions[1].x, layout::kCellPositions[1].y + layout::kGrabDy};
  // Each step depends on the one before: a refused move, then cell to cell, then cell to an empty
  // column, then a column card into the emptied cell A.
  Drag(t, cellA, DropPoint(t, 5));  // 8d cannot go on 6d
  EXPECT_TRUE(t.Game().cells[0].has_value());
  Drag(t, cellA, cellB);
  EXPECT_FALSE(t.Game().cells[0].has_value());
  ASSERT_TRUE(t.Game().cells[1].has_value());
  Drag(t, cellB, DropPoint(t, 2));
  EXPECT_EQ(Column(t, 2), "8d");
  Drag(t, GrabPoint(t, 5, 0), cellA);
  EXPECT_EQ(t.Game().cells[0], (TableCard{6, Suit::kDiamonds, true, false}));
}

TEST(TableMouse, PressesOpenClosedCardsAndTakeBonuses) {
  Table t = FromText(kPlay);
  // A closed card is read at (x, y + 2) and pressed 7 rows below that.
  const Point closed = SamplePoint(t, 3, 1);
  // This opens the face-down 5h at the top of column 3. The card under it, -4s, stays closed.
  Click(t, Point{closed.x, closed.y + 2 + layout::kGrabDy});
  EXPECT_EQ(Column(t, 3), "-4s 5h");
  // Pressing the card written ** in column 4 removes it and leaves 5s.
  Click(t, GrabPoint(t, 4, 1));
  EXPECT_EQ(Column(t, 4), "5s");
  EXPECT_EQ(t.Game().bonusesGranted, 3);  // already all granted: the card just leaves
  Click(t, GrabPoint(t, 3, 0));           // pressing a face-down card under others does nothing
  EXPECT_EQ(Column(t, 3), "-4s 5h");
}

// Every column holds one Ks, so no column is empty and the deals are allowed. The next test shows
// the refusal when a column is empty.
TEST(TableMouse, DoubleClickOnASlotOpensOrTakesTheBonusAndDeals) {
  std::string full =
      "screen playing\nslot 0: open bonus Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc\n"
      "slot 4: closed Ad 2d 3d 4d 5d 6d 7d 8d 9d Td\n";
  for (int c = 0; c < kColumnCount; ++c) full += "column " + std::to_string(c) + ": Ks\n";
  Table t = FromText(full);
  DoubleClick(t, layout::kSlotPressPoints[4]);
  // Slot 4's cards go one per column starting at column 0, so Ad lands on column 0 and Td on
  // column 9.
  EXPECT_EQ(Column(t, 9), "Ks Td");
  EXPECT_TRUE(t.Game().slots[4].Empty());
  DoubleClick(t, layout::kSlotPressPoints[0]);
  // Ad came from slot 4's deal. The bonus slot's first card, Ac, then lands on top of it.
  EXPECT_EQ(Column(t, 0), "Ks Ad Ac");
  EXPECT_EQ(t.Game().bonusesGranted, 1);
  for (int s = 1; s < 4; ++s) {
    DoubleClick(t, layout::kSlotPressPoints[s]);  // empty slots: nothing
  }
  // Column 0 still has exactly the three cards from the two deals.
  EXPECT_EQ(t.Game().columns[0].size(), 3u);
}

TEST(TableMouse, AfterMoveClicksLandOnBareFelt) {
  std::string text = "screen playing\n";
  // Each column holds 30 face-down aces, so the columns reach far down the table. The after-move
  // points must still press nothing.
  for (int c = 0; c < kColumnCount; ++c) {
    text += "column " + std::to_string(c) + ":";
    for (int k = 0; k < 30; ++k) text += " -Ah";
    text += "\n";
  }
  Table t = FromText(text);
  const GameState before = t.Game();
  Click(t, layout::kAfterMoveClickA);
  Click(t, layout::kAfterMoveClickB);
  t.MouseDoubleClick(layout::kAfterMoveClickB);
  EXPECT_EQ(t.Game(), before);
  EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
}

TEST(TableMouse, PointerOverHelpButtonHighlightsIt) {
  Table t = FromText(kPlay);
  t.MouseMove(Point{10, 10});
  // The same pixel inside the help button is sampled with the pointer away at (10,10) and then on
  // kAnchor.
  const Rgb normal = RenderTable(t.State()).At(layout::kAnchor.x + 5, layout::kAnchor.y + 5);
  t.MouseMove(layout::kAnchor);
  const Rgb lit = RenderTable(t.State()).At(layout::kAnchor.x + 5, layout::kAnchor.y + 5);
  EXPECT_EQ(normal, palette::kHelpBlue);
  EXPECT_EQ(lit, palette::kHelpBlueLit);
}

TEST(TableMouse, PointerLeavingTheWindowTakesTheHighlightAway) {
  Table t = FromText(kPlay);
  // This point is horizontally centred, two rows above the undo button's bottom edge.
  const Point button{(layout::kUndoButton.left + layout::kUndoButton.right) / 2,
                     layout::kUndoButton.bottom - 2};
  t.MouseMove(button);
  EXPECT_EQ(RenderTable(t.State()).At(button.x, button.y), palette::kButtonYellowLit);
  t.MouseLeave();
  EXPECT_EQ(RenderTable(t.State()).At(button.x, button.y), palette::kButtonYellow);
  EXPECT_EQ(t.State().pointer, kNoPointer);

  // A run being dragged stays with the pointer: the window keeps it while the button is held.
  Table d = FromText(kPlay);
  const Point grab = GrabPoint(d, 0, 1);
  d.MouseMove(grab);
  d.MousePress(grab);
  ASSERT_TRUE(d.State().drag);
  d.MouseLeave();
  EXPECT_EQ(d.State().pointer, grab);
}

TEST(TableScreens, SplashContinuesFromAnywhereInItsContinueRegion) {
  // A fresh Table starts on the splash screen. Every corner and the centre of the continue region
  // must lead to play, and the region's rows must lie inside the window.
  for (const Point p : Corners(layout::ContinueRegion(layout::kSplashAnchor))) {
    Table t;
    ASSERT_EQ(t.CurrentScreen(), Screen::kSplash);
    EXPECT_TRUE(p.y < layout::kWindowHeight) << "the window holds the region";
    Click(t, p);
    EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
  }
  Table t;
  // The splash anchor itself is outside the continue region and opens help.
  Click(t, layout::kSplashAnchor);
  EXPECT_EQ(t.CurrentScreen(), Screen::kHelp);
}

TEST(TableScreens, HelpAndPausePagesReturnFromTheirButtons) {
  const Point centre{(layout::kPageButton.left + layout::kPageButton.right) / 2,
                     (layout::kPageButton.top + layout::kPageButton.bottom) / 2};
  // The regions the assistant clicks in after finding the captions near the button's centre.
  const Rect backToGame = layout::Around(centre, -70, -15, 70, 15);
  const Rect continueGame = layout::Around(centre, -50, -4, 70, 29);
  for (const Point p : Corners(backToGame)) {
    Table t = FromText(kPlay);
    Click(t, layout::kAnchor);
    ASSERT_EQ(t.CurrentScreen(), Screen::kHelp);
    // A click away from the button leaves the help page open.
    Click(t, Point{10, 10});
    EXPECT_EQ(t.CurrentScreen(), Screen::kHelp);
    Click(t, p);
    EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
  }
  for (const Point p : Corners(continueGame)) {
    Table t = FromText(kPlay);
    Click(t, Point{(layout::kPauseButton.left + layout::kPauseButton.right) / 2,
                   layout::kPauseButton.top + 5});
    ASSERT_EQ(t.CurrentScreen(), Screen::kPause);
    Click(t, p);
    EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
  }
}

TEST(TableScreens, NewGameAsksThenScoresALossThenDealsAgain) {
  Table t = FromText(kPlay);
  Click(t, layout::kNewGamePoint);
  ASSERT_EQ(t.CurrentScreen(), Screen::kNewGamePrompt);
  Click(t,
        Point{(layout::kPromptNo.left + layout::kPromptNo.right) / 2, layout::kPromptNo.top + 5});
  EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
  EXPECT_EQ(Column(t, 1), "Tc");

  // After Yes, the abandoned game counts as a played loss. Any click on the score screen deals
  // game 2, which must equal a direct TableGame::Deal with GameSeed(1, 2) and the same preset and
  // count.
  for (const Point yes : Corners(layout::NewGameRegion(layout::kAnchor))) {
    Table u = FromText(kPlay);
    Click(u, layout::kNewGamePoint);
    Click(u, yes);
    EXPECT_EQ(u.CurrentScreen(), Screen::kScore);
    EXPECT_FALSE(u.State().lastGameWon);
    EXPECT_EQ(u.State().gamesPlayed, 1);
    Click(u, Point{500, 800});
    EXPECT_EQ(u.CurrentScreen(), Screen::kPlaying);
    EXPECT_EQ(u.State().gameNumber, 2);
    EXPECT_EQ(u.Game(), TableGame::Deal(GameSeed(1, 2), Preset::kRainy, 4).State());
  }
}

TEST(TableScreens, OnlyYesAbandonsTheGameOnTheNewGamePrompt) {
  // Enter answers with the safe default, NO, as Escape and the NO button do.
  for (const Key key : {Key::kEnter, Key::kEscape}) {
    Table t = FromText(kPlay);
    t.KeyPress(Key::kNewGame);
    ASSERT_EQ(t.CurrentScreen(), Screen::kNewGamePrompt);
    t.KeyPress(key);
    EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
    EXPECT_EQ(t.State().gamesPlayed, 0);
    EXPECT_EQ(Column(t, 1), "Tc");
  }
}

TEST(TableScreens, LevelUpAfterEveryThirdGame) {
  // The third option is the suit count; the loop checks that both it and the preset stay the same
  // across every level.
  Table t(TableOptions{7, Preset::kClassic, 2, false, false});
  for (int game = 1; game <= 6; ++game) {
    t.KeyPress(Key::kNewGame);
    Click(t, Corners(layout::kPromptYes).back());
    ASSERT_EQ(t.CurrentScreen(), Screen::kScore);
    for (const Point p : Corners(layout::ScoreRegion(layout::kAnchor))) t.MouseMove(p);
    // game % 5 over games 1..6 picks corners 1, 2, 3, 4, 0 and 1, so every point of the region
    // gets used.
    Click(t, Corners(layout::ScoreRegion(layout::kAnchor))[game % 5]);
    // The level-up screen follows games 3 and 6 only, with level 1 + game / 3: 2, then 3.
    if (game % 3 == 0) {
      ASSERT_EQ(t.CurrentScreen(), Screen::kLevelUp) << game;
      EXPECT_EQ(t.State().level, 1 + game / 3);
      Click(t, Corners(layout::LevelUpRegion(layout::kAnchor))[game % 5]);
    }
    EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying) << game;
    EXPECT_EQ(t.Game().suitCount, 2);
    EXPECT_EQ(t.Game().preset, Preset::kClassic);
  }
}

TEST(TableScreens, WinShowsTheScoreAfterTheLastSuitLeaves) {
  // With seven suits completed, putting Ah on the 2h that ends column 0 completes the last suit.
  Table t = FromText(R"(
screen playing
completed 7
column 0: Kh Qh Jh Th 9h 8h 7h 6h 5h 4h 3h 2h
column 1: Ah
)");
  Drag(t, GrabPoint(t, 1, 0), DropPoint(t, 0));
  EXPECT_TRUE(t.Game().Won());
  EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
  Click(t, layout::kNewGamePoint);  // presses wait for the score screen
  // The score screen waits exactly kScoreDelayMs: one millisecond less stays on play, and the
  // click during the wait was ignored.
  t.Advance(kScoreDelayMs - 1);
  EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
  t.Advance(1);
  EXPECT_EQ(t.CurrentScreen(), Screen::kScore);
  EXPECT_TRUE(t.State().lastGameWon);
  EXPECT_EQ(t.State().gamesWon, 1);

  // A deal can complete the last suit too.
  std::string text =
      "screen playing\ncompleted 7\nslot 0: open Ah 2c 3c 4c 5c 6c 7c 8c 9c Tc\n"
      "column 0: Kh Qh Jh Th 9h 8h 7h 6h 5h 4h 3h 2h\n";
  for (int c = 1; c < kColumnCount; ++c) text += "column " + std::to_string(c) + ": Ks\n";
  Table d = FromText(text);
  DoubleClick(d, layout::kSlotPressPoints[0]);
  EXPECT_TRUE(d.Game().Won());
  d.Advance(kScoreDelayMs);
  EXPECT_EQ(d.CurrentScreen(), Screen::kScore);
  EXPECT_TRUE(d.State().lastGameWon);
}

TEST(TableScreens, DealWithAnEmptyColumnShowsTheOkMessage) {
  for (const Point ok : Corners(layout::OkButtonRegion(layout::kAnchor))) {
    Table t = FromText(kPlay);
    const GameState before = t.Game();
    // kPlay has empty columns 2 and 10, so the deal is refused and the slot keeps its cards.
    DoubleClick(t, layout::kSlotPressPoints[0]);  // the bonus is taken, the deal refused
    EXPECT_EQ(t.CurrentScreen(), Screen::kOkMessage);
    EXPECT_EQ(t.Game().slots[0].cards, before.slots[0].cards);
    Click(t, ok);
    EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
  }
}

TEST(TableScreens, NewDealBarAfterFourOpeningsBeforeAnyMove) {
  for (const Point p : Corners(layout::NewDealBarRegion(layout::kAnchor))) {
    Table t(TableOptions{3, Preset::kClassic, 4, false, false});
    // Each press lands 2 rows plus kGrabDy below the last card's sample point of columns 0, 1, and
    // so on, opening that card. The bar must stay hidden until the last of kNewDealBarOpens
    // openings.
    for (int c = 0; c < kNewDealBarOpens; ++c) {
      EXPECT_FALSE(t.State().NewDealBarShown());
      const Point s = SamplePoint(t, c, static_cast<int>(t.Game().columns[c].size()) - 1);
      Click(t, Point{s.x, s.y + 2 + layout::kGrabDy});
    }
    ASSERT_TRUE(t.State().NewDealBarShown());
    Click(t, p);
    // Taking the offered new deal counts the abandoned game as played and starts game 2.
    EXPECT_EQ(t.State().gameNumber, 2);
    EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
    EXPECT_EQ(t.State().gamesPlayed, 1);
  }
  // A card move withdraws the offer.
  Table t = FromText(std::string(kPlay) + "opens 4\n");
  ASSERT_TRUE(t.State().NewDealBarShown());
  Drag(t, GrabPoint(t, 0, 1), DropPoint(t, 1));
  EXPECT_FALSE(t.State().NewDealBarShown());
}

TEST(TableScreens, PopupsFollowTheSeededScheduleWhenSwitchedOn) {
  Table off(TableOptions{5, Preset::kRainy, 4, false, false});
  // With pop-ups switched off, even ten times the longest delay brings none.
  off.Advance(10 * kPopupMaxDelayMs);
  EXPECT_EQ(off.State().popup, Popup::kNone);

  Table a(TableOptions{5, Preset::kRainy, 4, true, false});
  Table b(TableOptions{5, Preset::kRainy, 4, true, false});
  a.Advance(kPopupMinDelayMs - 1);
  b.Advance(kPopupMinDelayMs - 1);
  EXPECT_EQ(a.State().popup, Popup::kNone);
  int seen = 0;
  for (int round = 0; round < 6; ++round) {
    int waited = 0;
    // a and b get the same advances in one-second steps until a shows a pop-up. The loop gives up
    // after just over kPopupMaxDelayMs, and the ASSERT below then fails.
    while (a.State().popup == Popup::kNone && waited <= kPopupMaxDelayMs) {
      a.Advance(1000);
      b.Advance(1000);
      waited += 1000;
    }
    ASSERT_NE(a.State().popup, Popup::kNone);
    EXPECT_EQ(a.State().popup, b.State().popup) << "same seed, same schedule";
    const GameState before = a.Game();
    // Only a receives this press. b gets the same close click, so both tables stay on the same
    // schedule.
    Click(a, GrabPoint(a, 0, 5));  // the pop-up takes every other press
    EXPECT_EQ(a.Game(), before);
    const Point close =
        a.State().popup == Popup::kA ? layout::kPopupACloseTopLeft : Point{290, 260};
    Click(a, close);
    Click(b, close);
    EXPECT_EQ(a.State().popup, Popup::kNone);
    ++seen;
  }
  EXPECT_EQ(seen, 6);
}

TEST(TableScreens, PopupACloseFromItsTabOrItsCaption) {
  // Every corner and the centre of both the close tab and its caption must close the pop-up.
  const Rect caption = layout::kPopupACloseCaption;
  std::vector<Point> closers = Corners(layout::kPopupAClose);
  for (const Point p : Corners(caption)) closers.push_back(p);
  for (const Point p : closers) {
    Table t = FromText(kPlay);
    t.ShowPopup(Popup::kA);
    Click(t, p);
    EXPECT_EQ(t.State().popup, Popup::kNone) << p.x << "," << p.y;
  }
  // The rest of the panel, just beside the caption, keeps it open.
  for (const Point p : {Point{caption.left - 1, caption.top}, Point{caption.right + 1, caption.top},
                        Point{caption.left, caption.bottom + 1}}) {
    Table t = FromText(kPlay);
    t.ShowPopup(Popup::kA);
    Click(t, p);
    EXPECT_EQ(t.State().popup, Popup::kA) << p.x << "," << p.y;
  }
}

TEST(TableScreens, KeysDriveTheSameScreens) {
  Table t;
  // Enter leaves the splash screen. Escape from help returns to play, since the pause key works
  // next.
  t.KeyPress(Key::kEnter);
  EXPECT_EQ(t.CurrentScreen(), Screen::kPlaying);
  t.KeyPress(Key::kHelp);
  EXPECT_EQ(t.CurrentScreen(), Screen::kHelp);
  t.KeyPress(Key::kEscape);
  t.KeyPress(Key::kPause);
  EXPECT_EQ(t.CurrentScreen(), Screen::kPause);
  t.KeyPress(Key::kEnter);
  const Point s = SamplePoint(t, 0, 5);
  // The press lands 9 rows below column 0's index-5 sample and turns the column's last card face
  // up. Undo turns it face down again.
  Click(t, Point{s.x, s.y + 9});
  EXPECT_TRUE(t.Game().columns[0].back().faceUp);
  t.KeyPress(Key::kUndo);
  EXPECT_FALSE(t.Game().columns[0].back().faceUp);
}

}  // namespace
}  // namespace brovik::table

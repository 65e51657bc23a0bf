// Moves, presses, deals, undo and new game carried out on the practice table: the points the
// mouse goes to, the order in which the Board changes, the timing, and what the table does.

#include "input/move_executor.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/notation.h"
#include "recognition/screen_reader.h"
#include "table/layout.h"
#include "table_desk.h"

namespace brovik {
namespace {

using Kind = sim::InputRecord::Kind;
using testing::TableDesk;

// The position the tests need: column 4 is empty and column 6 holds one card to move onto it,
// column 1's ace of spades completes column 0's King-to-2 run, both cells hold cards, and slot 0
// can deal.
constexpr char kPosition[] = R"(
screen playing
bonuses 2
column 0: -Kh -Th Ks Qs Js Ts 9s 8s 7s 6s 5s 4s 3s 2s
column 1: -5s As
column 2: -4d 9h
column 3: -3c -Qd 8h 7c 6d
column 4:
column 5: -2c Jd
column 6: Tc
column 7: -4d Th
column 8: Jc Td
column 9: Qh
slot 0: open Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc
cell A: 7c
cell B: 5c
)";

// The table's anchor and board origin in window coordinates.
constexpr Point kAnchor{table::layout::kAnchor.x, table::layout::kAnchor.y};
// Column 4's empty-column drop point is the origin plus (4 × 72, 10), that is (288, 10), as the
// move test expects.
constexpr Point kOrigin{kAnchor.x - 723, kAnchor.y - 570};

class MoveExecutorTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so executor_ gets a reference to reader_ before
  // reader_ exists; reader_ then takes executor_ as its clicker.
  MoveExecutorTest()
      : desk_(kPosition),
        mouse_(desk_.GetPlatform(), board_.stopRequest),
        executor_(board_, mouse_, reader_),
        reader_(desk_.GetPlatform(), testing::BuiltInImages(), EmbeddedGlyphTable(), executor_) {
    board_.stopRequest.SetWakeEvent(desk_.GetPlatform().clock.CreateEvent());
    // With playFlag set the operations send input; the hint test clears it.
    board_.playFlag = true;
    // The markers of cells, slots and the Undo box are placed from this height, hence the expected
    // y values of 300 minus an offset.
    board_.viewHeight = 300;
    Read();
    // Recording starts after the reading, so the events and Elapsed cover only what a test does.
    desk_.desk.RecordInput(true);
    start_ = desk_.desk.Now();
  }

  void Read() {
    // Window search and area check are repeated up to seven times until the game area is located;
    // the assertion shows the status text if it never is.
    for (int k = 0; k < 7 && !board_.areaLocated; ++k) {
      reader_.FindGameWindow(board_);
      reader_.CheckGameArea(board_);
    }
    ASSERT_TRUE(board_.areaLocated) << board_.statusText;
  }

  std::vector<sim::InputRecord> Events() { return desk_.desk.TakeRecordedInput(); }
  static std::vector<Point> Presses(const std::vector<sim::InputRecord>& events) {
    std::vector<Point> out;
    for (const auto& e : events)
      if (e.kind == Kind::kButtonDown) out.push_back(e.position);
    return out;
  }
  Tick Elapsed() const { return desk_.desk.Now() - start_; }

  TableDesk desk_;
  Board board_;
  MouseInput mouse_;
  MoveExecutor executor_;
  ScreenReader reader_;
  Tick start_ = 0;
};

// Column 3 holds five cards (indices 0 to 4), so index 5 lies beyond it: no input, no history and
// no time passes.
TEST_F(MoveExecutorTest, IndexBeyondTheColumnDoesNothing) {
  EXPECT_FALSE(executor_.ExecuteMove(3, 5, 7));
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(board_.history.empty());
  EXPECT_EQ(Elapsed(), 0);
}

TEST_F(MoveExecutorTest, MoveOntoAnEmptyColumnDropsAtItsPointAndTakesAbout1630Ms) {
  ASSERT_TRUE(executor_.ExecuteMove(6, 0, 4));
  const std::vector<sim::InputRecord> e = Events();
  // The drag: grabbed 7 rows below the card, released on the empty column's point; then the two
  // clicks beside the game.
  const Card& grabbed = board_.history.front().sourceCards[0];
  EXPECT_EQ(e.front().position, TableDesk::OnScreen({grabbed.x, grabbed.y + 7}));
  std::size_t up = 0;
  while (e[up].kind != Kind::kButtonUp) ++up;
  EXPECT_EQ(e[up].position, TableDesk::OnScreen({kOrigin.x + 288, kOrigin.y + 10}));
  EXPECT_EQ(Presses(e),
            (std::vector<Point>{TableDesk::OnScreen({grabbed.x, grabbed.y + 7}),
                                TableDesk::OnScreen({kAnchor.x - 236, kAnchor.y - 93}),
                                TableDesk::OnScreen({kAnchor.x - 231, kAnchor.y - 93})}));
  // The drag takes 608 to 615 ms, the two clicks beside the game 158 to 165 and 108 to 115 ms,
  // each range from the 0 to 7 ms jitter, then the 750 ms wait after a card move.
  EXPECT_GE(Elapsed(), 608 + 158 + 108 + 750);
  EXPECT_LE(Elapsed(), 615 + 165 + 115 + 750);
  // The table moved the card, and the model expects it.
  EXPECT_EQ(desk_.State().game.columns[4].size(), 1u);
  EXPECT_TRUE(desk_.State().game.columns[6].empty());
  EXPECT_EQ(board_.columns[4].GetCount(), 1);
  // The expected board is set and equals the model after the move.
  EXPECT_TRUE(board_.expectedValid);
  EXPECT_EQ(board_.expectedBoard, board_.columns);
}

// Pile -2 is the second cell, holding the 5 of clubs; it goes onto column 3's 6 of diamonds.
TEST_F(MoveExecutorTest, FromTheSecondCellGrabsSevenRowsBelowItsPosition) {
  const Card cell = board_.cells[1];
  ASSERT_TRUE(executor_.ExecuteMove(-2, 0, 3));
  EXPECT_EQ(Events().front().position, TableDesk::OnScreen({cell.x, cell.y + 7}));
  EXPECT_FALSE(desk_.State().game.cells[1].has_value());
  EXPECT_EQ(desk_.State().game.columns[3].back().rank, 5);
}

// Source and destination are both pile -1: a press on the first cell, followed by the 2000 ms
// press wait instead of 750.
TEST_F(MoveExecutorTest, PressOnACellDragsToItselfThenWaitsTwoSeconds) {
  const Card cell = board_.cells[0];
  ASSERT_TRUE(executor_.ExecuteMove(-1, 0, -1));
  const std::vector<sim::InputRecord> e = Events();
  const Point at = TableDesk::OnScreen({cell.x, cell.y + 7});
  EXPECT_EQ(e.front().position, at);
  std::size_t up = 0;
  while (e[up].kind != Kind::kButtonUp) ++up;
  EXPECT_EQ(e[up].position, at);
  EXPECT_GE(Elapsed(), 608 + 158 + 108 + 2000);
  EXPECT_LE(Elapsed(), 615 + 165 + 115 + 2000);
  EXPECT_EQ(board_.history.size(), 1u);
}

// A timer 300 ms into the drag checks that the move was already appended to the history while the
// columns and expectedValid were still untouched.
TEST_F(MoveExecutorTest, HistoryFirstThenInputThenTheWaitThenTheModel) {
  // Looked at 300 ms into the drag: the move is in the history, the model still unchanged.
  std::size_t historyDuringDrag = 0;
  bool modelChangedDuringDrag = true;
  const CardSet before = board_.columns[4];
  desk_.desk.SetTimer(desk_.table.window, 300, [&] {
    historyDuringDrag = board_.history.size();
    modelChangedDuringDrag = !(board_.columns[4] == before) || board_.expectedValid;
  });
  board_.undoCount = 0;
  ASSERT_TRUE(executor_.ExecuteMove(6, 0, 4));
  EXPECT_EQ(historyDuringDrag, 1u);
  EXPECT_FALSE(modelChangedDuringDrag);
  // Counted from 0, the undo count rises by one per executed move.
  EXPECT_EQ(board_.undoCount, 1);
  EXPECT_EQ(board_.history.front().fromPile, 6);
  EXPECT_EQ(board_.history.front().toPile, 4);
  EXPECT_EQ(board_.history.front().toCount, 0);
}

// The second move, the ace of spades onto column 0, completes a suit; the history is then cleared
// and the undo point dropped.
TEST_F(MoveExecutorTest, CompletingASuitEndsTheHistoryAndTheUndoPoint) {
  board_.undoCount = 2;
  board_.undoEmptyColumns = 1;
  ASSERT_TRUE(executor_.ExecuteMove(6, 0, 4));
  ASSERT_EQ(board_.history.size(), 1u);
  ASSERT_TRUE(executor_.ExecuteMove(1, 1, 0));  // the Ace of spades onto King to 2
  EXPECT_TRUE(board_.history.empty());
  EXPECT_EQ(board_.undoCount, -1);
  EXPECT_EQ(board_.undoEmptyColumns, 0);
  EXPECT_EQ(desk_.State().game.completedSuits, 1);
}

// Pile -2 to pile -1 is the second cell onto the first; their markers lie 34 pixels above the
// view's bottom, at x 77 and 51. No time passes.
TEST_F(MoveExecutorTest, HintModeSendsNothingAndOnlyPointsTheView) {
  board_.playFlag = false;
  board_.showHint = true;
  board_.hintedSlot = 3;
  ASSERT_TRUE(executor_.ExecuteMove(-2, 0, -1));
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(board_.history.empty());
  EXPECT_EQ(board_.markers.source, (Point{77, 300 - 34}));
  EXPECT_EQ(board_.markers.destination, (Point{51, 300 - 34}));
  EXPECT_TRUE(board_.hintPending);
  EXPECT_EQ(board_.hintedSlot, -1);
  EXPECT_EQ(board_.hintedMove.fromPile, -2);
  EXPECT_EQ(board_.hintedMove.toPile, -1);
  EXPECT_EQ(board_.hintBoard, board_.columns);
  EXPECT_EQ(Elapsed(), 0);
}

// Three moves since the undo point give three presses. The face-down card makes the snapshot
// differ from an empty board, so restoring it is visible.
TEST_F(MoveExecutorTest, UndoPressesOncePerMove200MsApartDuringAutomaticPlay) {
  board_.autoPlay = 1;
  board_.undoCount = 3;
  board_.undoSnapshot[2].Add(FaceDownCard());
  executor_.UndoMoves();
  const std::vector<sim::InputRecord> e = Events();
  const std::vector<Point> presses = Presses(e);
  EXPECT_EQ(presses, std::vector<Point>(3, TableDesk::OnScreen({kAnchor.x - 595, kAnchor.y - 2})));
  std::vector<Tick> downs;
  for (const auto& r : e)
    if (r.kind == Kind::kButtonDown) downs.push_back(r.time);
  ASSERT_EQ(downs.size(), 3u);
  // Held 8 to 15 ms, the cursor back after 20, the 200 ms pause, 20 ms to the next press.
  for (std::size_t k = 1; k < downs.size(); ++k) {
    // Between presses: the 8 to 15 ms hold, 20 ms to put the cursor back, the 200 ms pause, then
    // 20 ms to the next press.
    EXPECT_GE(downs[k] - downs[k - 1], 8 + 20 + 200 + 20);
    EXPECT_LE(downs[k] - downs[k - 1], 15 + 20 + 200 + 20);
  }
  EXPECT_EQ(board_.undoCount, -1);
  EXPECT_EQ(board_.undoEmptyColumns, 0);
  EXPECT_EQ(board_.expectedBoard, board_.undoSnapshot);

  // With automatic play off (Play Hint) nothing is pressed; the snapshot is still restored.
  board_.autoPlay = 0;
  board_.undoCount = 2;
  board_.expectedBoard = Columns{};
  executor_.UndoMoves();
  EXPECT_TRUE(Presses(Events()).empty());
  EXPECT_EQ(board_.undoCount, -1);
  EXPECT_EQ(board_.expectedBoard, board_.undoSnapshot);

  // As a hint, the view's Undo box.
  board_.playFlag = false;
  board_.showHint = true;
  executor_.UndoMoves();
  // The Undo box marker, and the 800 ms pause the turn is asked for.
  EXPECT_EQ(board_.markers.source, (Point{12, 300 - 28}));
  EXPECT_EQ(board_.extraPause, 800);
}

// The user's held left button stops moves, deals, clicks and undo presses alike; it is released at
// the end.
TEST_F(MoveExecutorTest, TheUsersHeldButtonBlocksEveryPress) {
  board_.autoPlay = 1;
  desk_.desk.UserPressButton(MouseButton::kLeft);
  EXPECT_FALSE(executor_.ExecuteMove(6, 0, 4));
  executor_.PressStockSlot(0);
  executor_.ClickGamePoint(Point{kAnchor.x - 714, kAnchor.y - 1});
  board_.undoCount = 2;
  executor_.UndoMoves();
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(board_.history.empty());
  desk_.desk.UserReleaseButton(MouseButton::kLeft);
}

// Moving the first cell's card onto column 4 leaves no empty column, which the table needs before
// it deals; start_ and the recorded events are then reset.
TEST_F(MoveExecutorTest, StockSlotPressDoubleClicksTheSlotAndWaitsTwoSeconds) {
  // No empty column, so the table deals.
  ASSERT_TRUE(executor_.ExecuteMove(-1, 0, 4));
  start_ = desk_.desk.Now();
  Events();
  executor_.PressStockSlot(0);
  const std::vector<Point> presses = Presses(Events());
  EXPECT_EQ(presses,
            std::vector<Point>(2, TableDesk::OnScreen({kAnchor.x - 146, kAnchor.y - 165})));
  // Move to the slot 20 ms, hold, 10 ms between the two presses, hold, 50 ms back, then the 2000
  // ms deal wait.
  EXPECT_GE(Elapsed(), 20 + 8 + 10 + 8 + 50 + 2000);
  EXPECT_LE(Elapsed(), 20 + 15 + 10 + 15 + 50 + 2000);
  EXPECT_TRUE(desk_.State().game.slots[0].Empty());
  EXPECT_EQ(board_.markers.source, (Point{127, 300 - 30}));
}

// A plan entry is added so that clearing the plan can be observed.
TEST_F(MoveExecutorTest, StuckGamePressesNewGameOnlyDuringAutomaticPlay) {
  board_.plan.push_back(MoveData{});
  executor_.StartNewGameIfStuck();  // automatic play off: the game is reported over
  EXPECT_TRUE(board_.gameOver);
  EXPECT_TRUE(Events().empty());
  board_.gameOver = false;
  board_.autoPlay = 1;
  executor_.StartNewGameIfStuck();
  EXPECT_EQ(Presses(Events()),
            std::vector<Point>{TableDesk::OnScreen({kAnchor.x - 714, kAnchor.y - 1})});
  EXPECT_TRUE(board_.plan.empty());
  EXPECT_FALSE(board_.gameOver);
  // The table now shows the new-game prompt.
  EXPECT_EQ(desk_.State().screen, table::Screen::kNewGamePrompt);
}

}  // namespace
}  // namespace brovik

// Turns of the assistant on the practice table: what a turn chooses before planning, how it
// follows, drops and shows its plans, its undo, its stock choice and its recursion bound.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "input/tests/table_desk.h"
#include "model/hint_markers.h"
#include "model/notation.h"
#include "play/engine.h"
#include "play/turn_controller.h"
#include "table/layout.h"
#include "table/table_renderer.h"

namespace brovik {
namespace {

using Kind = sim::InputRecord::Kind;
using testing::TableDesk;

constexpr Point kAnchor{table::layout::kAnchor.x, table::layout::kAnchor.y};

// A board without same-suit joins where a one-move plan empties column 0 or 1 (the Queen of
// spades onto a King, or the Jack of hearts onto her); column 2 shows a closed card when asked
// for.
std::string Position(const std::string& column2 = "-4d 9h") {
  return "screen playing\n"
         "preset classic\n"
         "column 0: Qs\n"
         "column 1: Jh\n"
         "column 2: " +
         column2 +
         "\n"
         "column 3: -3c -Qd Kc\n"
         "column 4: -2c Kd\n"
         "column 5: -2c -5h Kh\n"
         "column 6: -Tc Kc\n"
         "column 7: -4d Kh\n"
         "column 8: -Jc Kd\n"
         "column 9: -5d 2c\n"
         "slot 0: open Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc\n";
}

class TurnTest : public ::testing::Test {
 protected:
  explicit TurnTest(const std::string& position = Position())
      : desk_(position),
        engine_(desk_.GetPlatform(), testing::BuiltInImages(), EmbeddedGlyphTable()),
        board_(engine_.GetBoard()) {
    board_.viewHeight = 300;
    board_.playFlag = true;
    // The first readings only look for the help button.
    for (int k = 0; k < 7 && !engine_.Reader().AreaFound(); ++k) {
      engine_.Reader().FindGameWindow(board_);
      engine_.Reader().CheckGameArea(board_);
    }
    EXPECT_TRUE(board_.areaLocated);
    desk_.desk.RecordInput(true);
  }

  std::vector<Point> Presses() {
    std::vector<Point> out;
    for (const auto& e : desk_.desk.TakeRecordedInput())
      if (e.kind == Kind::kButtonDown)
        out.push_back({e.position.x - testing::kTableAt.x, e.position.y - testing::kTableAt.y});
    return out;
  }

  TableDesk desk_;
  Engine engine_;
  Board& board_;
};

TEST_F(TurnTest, APlanThatNoLongerMatchesIsDroppedAndReplannedInTheSameTurn) {
  MoveData stale;
  stale.fromPile = 2;
  stale.fromIndex = 1;
  stale.toPile = 4;
  stale.boardBefore[0].Add(FaceUpCard(kRankKing, kSuitClubs));  // a board never seen
  board_.plan = {stale, stale};
  ASSERT_TRUE(engine_.Turns().Turn());
  const TurnRecord& turn = engine_.Turns().LastTurn();
  EXPECT_EQ(turn.decision, Decision::kImprovingPlan);
  EXPECT_EQ(turn.planSteps, 1);
  EXPECT_EQ(turn.depth, 1);          // the plan's step played by the recursive turn
  EXPECT_TRUE(board_.plan.empty());  // and consumed
  // The table carried it out: the source column is empty.
  ASSERT_TRUE(turn.fromPile == 0 || turn.fromPile == 1);
  EXPECT_TRUE(desk_.State().game.columns[static_cast<std::size_t>(turn.fromPile)].empty());
}

TEST_F(TurnTest, AHintStaysInThePlanAndIsShownAgainOnTheSameBoard) {
  board_.playFlag = false;
  board_.showHint = true;
  ASSERT_TRUE(engine_.Turns().Turn());
  ASSERT_EQ(board_.plan.size(), 1u);
  const HintMarkers first = board_.markers;
  // On the miniature's card of the step's source and destination columns.
  const MoveData& step = board_.plan.front();
  EXPECT_EQ(first.source, (Point{8 + 23 * step.fromPile, 6}));
  EXPECT_EQ(first.destination.x, 8 + 23 * step.toPile);
  ClearMarkers(board_);
  ASSERT_TRUE(engine_.Turns().Turn());
  EXPECT_EQ(board_.markers, first);
  EXPECT_EQ(board_.plan.size(), 1u);
  EXPECT_TRUE(Presses().empty());
  EXPECT_EQ(desk_.State().game.columns[0].size(), 1u);
  EXPECT_EQ(desk_.State().game.columns[1].size(), 1u);
}

class ClosedCardTurnTest : public TurnTest {
 protected:
  ClosedCardTurnTest() : TurnTest(Position("-4d -9h")) {}
};

TEST_F(ClosedCardTurnTest, AClosedCardIsPressedBeforeAnythingIsPlannedWithItsPause) {
  ASSERT_EQ(board_.columns[2].Top().rank, kRankClosed);
  const Card closed = board_.columns[2].Top();
  ASSERT_TRUE(engine_.Turns().Turn());
  EXPECT_EQ(engine_.Turns().LastTurn().decision, Decision::kPressColumn);
  EXPECT_EQ(board_.extraPause, 800);
  const std::vector<Point> presses = Presses();
  ASSERT_FALSE(presses.empty());
  EXPECT_EQ(presses.front(), (Point{closed.x, closed.y + 7}));
  EXPECT_TRUE(desk_.State().game.columns[2].back().faceUp);
  EXPECT_EQ(desk_.State().game.columns[1].size(), 1u);  // the plan waits for the next turn
}

// Nothing can move: every top is a King, no cell, an empty stock.
class StuckTurnTest : public TurnTest {
 protected:
  StuckTurnTest()
      : TurnTest(
            "screen playing\npreset classic\n"
            "column 0: -Kh -Th Ks\ncolumn 1: -5s Kh\ncolumn 2: -4d Kd\ncolumn 3: -3c -Qd Kc\n"
            "column 4: -2c Kd\ncolumn 5: -2c -5h Kh\ncolumn 6: -Tc Ks\ncolumn 7: -4d Kh\n"
            "column 8: -Jc Kd\ncolumn 9: -5d Kc\n") {}
};

TEST_F(StuckTurnTest, TheUndoIsPressedOncePerMoveSinceTheUndoPoint) {
  board_.autoPlay = 1;
  board_.undoCount = 2;
  board_.undoEmptyColumns = 1;  // the moves since the undo point cost an empty column
  board_.undoSnapshot[3].Add(FaceDownCard());
  EXPECT_FALSE(engine_.Turns().Turn());
  EXPECT_EQ(engine_.Turns().LastTurn().decision, Decision::kUndo);
  EXPECT_EQ(Presses(), std::vector<Point>(2, Point{kAnchor.x - 595, kAnchor.y - 2}));
  EXPECT_EQ(board_.undoCount, -1);
  EXPECT_EQ(board_.expectedBoard, board_.undoSnapshot);
}

TEST_F(StuckTurnTest, NothingLeftSaysSoAndAsksForANewGame) {
  board_.autoPlay = 1;
  ASSERT_TRUE(engine_.Turns().Turn());
  EXPECT_EQ(engine_.Turns().LastTurn().decision, Decision::kNoMovesLeft);
  EXPECT_EQ(board_.statusText, "No moves left");
  EXPECT_EQ(Presses(), std::vector<Point>{(Point{kAnchor.x - 714, kAnchor.y - 1})});
  EXPECT_EQ(desk_.State().screen, table::Screen::kNewGamePrompt);
}

TEST(ImproveDepthLimit, FollowsTheTableOfEmptyColumnsSuitsAndSpeed) {
  EXPECT_EQ(ImproveDepthLimit(5, false, false), 2);  // 5 empty: sequences of 1 and 2 moves
  EXPECT_EQ(ImproveDepthLimit(2, true, true), 5);    // 2 empty, a suit, 1000 ms: up to 5
  EXPECT_EQ(ImproveDepthLimit(0, false, true), 4);
  EXPECT_EQ(ImproveDepthLimit(0, false, false), 3);
  EXPECT_EQ(ImproveDepthLimit(3, true, true), 4);
  EXPECT_EQ(ImproveDepthLimit(3, false, false), 3);
  EXPECT_EQ(ImproveDepthLimit(4, true, false), 3);
}

// The game is won once every suit has left: fewer cards than a suit on the table and none in
// the stock, whatever the leftover cards are.
TEST(AllSuitsOut, HoldsOnlyWhenNoSuitCanFormAnyMore) {
  struct Case {
    const char* board;
    bool out;
  };
  const Case cases[] = {
      {"-/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-", true},
      {"-/-/-/*/-/-/-/-/-/-/- 11 +,+ -,-,-,-,-", true},   // a bonus card left, closed
      {"+/-/#/-/-/-/-/-/-/-/- 11 -,- -,-,-,-,-", true},   // ... face up, and face down
      {"-/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,+,-", false},  // a deal left in the stock
      {"-/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,*,-", false},  // ... face down
      {"KsQsJsTs9s8s7s6s/5s4s3s2sAs/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-", false},  // a suit
      {"############/-/-/-/-/-/-/-/-/-/- 10 -,- -,-,-,-,-", true},    // twelve cards: no suit
      {"############/-/-/-/-/-/-/-/-/-/- 10 As,- -,-,-,-,-", false},  // thirteen with the cell
      {"############/-/-/-/-/-/-/-/-/-/# 11 +,* -,-,-,-,-", false},   // ... with the free column
  };
  for (const Case& c : cases) {
    Board board;
    BoardLayout layout;
    std::string error;
    ASSERT_TRUE(ParseBoard(c.board, layout, error)) << error;
    SetLayout(board, layout);
    EXPECT_EQ(AllSuitsOut(board), c.out) << c.board;
  }
}

// The stock choice's rules, each on a board where it decides.
TEST(ChooseStock, TakesTheFirstRuleThatYieldsASlot) {
  struct Case {
    const char* board;
    int slot;
  };
  const Case cases[] = {
      // a: an Ace completing King to 2 of its suit; the highest column that finds one decides.
      {"KsQsJsTs9s8s7s6s5s4s3s2s/KhQhJhTh9h8h7h6h5h4h3h2h/#/#/#/#/#/#/#/#/- 10 -,- "
       "5c,+,Ah,As,*",
       2},
      // b: a placeholder.
      {"#5h/#9c/#/#/#/#/#/#/#/#/- 10 -,- 5c,*,+,4d,*", 2},
      // c: a card of the top's suit one below it, for the longest run.
      {"#5h/#6d5d/#/#/#/#/#/#/#/#/- 10 -,- 4d,4h,*,*,*", 0},
      // d: one above the bottom of a top run of its suit (before e's 7h onto the 8c).
      {"#8c/#6d5d/#/#/#/#/#/#/#/#/- 10 -,- 7h,7d,*,*,*", 1},
      // e: one below a top of another suit.
      {"#8c/#6d5d/#/#/#/#/#/#/#/#/- 10 -,- *,*,7h,*,*", 2},
      // f: the first slot with a card.
      {"#8c/#6d5d/#/#/#/#/#/#/#/#/- 10 -,- -,-,*,Kc,*", 2},
  };
  for (const Case& c : cases) {
    TableDesk desk("screen playing\n");
    Engine engine(desk.GetPlatform(), testing::BuiltInImages(), EmbeddedGlyphTable());
    Board& board = engine.GetBoard();
    BoardLayout layout;
    std::string error;
    ASSERT_TRUE(ParseBoard(c.board, layout, error)) << error;
    SetLayout(board, layout);
    board.playFlag = false;  // a hint: the choice is remembered, nothing is pressed
    ASSERT_TRUE(engine.Turns().ChooseStock(-1)) << c.board;
    EXPECT_EQ(board.hintedSlot, c.slot) << c.board;
  }
}

// A window showing the table in three looks that differ in one card, a new one at every
// capture, so that no two readings in a row agree.
class FlickeringTable : public sim::WindowClient {
 public:
  FlickeringTable() {
    for (const char* card : {"2c", "3c", "4c"}) {
      std::string error;
      auto state = table::ParseTableState(Position() + "column 9: -5d " + card + "\n", error);
      EXPECT_TRUE(state.has_value()) << error;
      frames_.push_back(table::RenderTable(*state));
    }
  }
  void Paint(Image& canvas) override { canvas.Blit(frames_[paints_++ % frames_.size()], 0, 0); }

 private:
  std::vector<Image> frames_;
  std::size_t paints_ = 0;
};

TEST(TurnRecursion, AReadingThatKeepsDifferingFromThePlanEndsTheTurn) {
  sim::SimDesktop desk(TableDesk::DeskOptions());
  sim::WindowSpec spec;
  spec.className = table::kTableWindowClass;
  spec.title = "Brovik practice table";
  spec.rect = Rect{testing::kTableAt.x, testing::kTableAt.y,
                   testing::kTableAt.x + table::layout::kWindowWidth,
                   testing::kTableAt.y + table::layout::kWindowHeight};
  desk.SetForegroundWindow(desk.CreateWindow(spec, std::make_shared<FlickeringTable>()));
  Engine engine(desk.GetPlatform(), testing::BuiltInImages(), EmbeddedGlyphTable());
  Board& board = engine.GetBoard();
  board.playFlag = true;
  desk.RecordInput(true);
  bool planned = false;
  for (int turn = 0; turn < 10 && !planned; ++turn) {
    EXPECT_FALSE(engine.Turns().Turn());
    planned = engine.Turns().LastTurn().planSteps > 0;
  }
  ASSERT_TRUE(planned);
  // It planned, re-read a different board, planned again, ... and stopped at the bound.
  EXPECT_EQ(engine.Turns().LastTurn().depth, kMaxTurnDepth);
  EXPECT_TRUE(desk.TakeRecordedInput().empty());
}

}  // namespace
}  // namespace brovik

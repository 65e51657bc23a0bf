// The practice table in its own window (the window brovik-table shows), played by the engine
// on the real desktop: it finds the window through the window manager, clicks through the
// splash, reads the card table exactly and plays moves by XTest that the table carries out.

#include <set>

#include "e2e/play_desktop.h"
#include "table/app/table_window.h"

namespace brovik::e2e {
namespace {

constexpr char kTableTitle[] = "Brovik practice table";
// A deal whose first turns are card moves, once its columns are open.
constexpr table::TableOptions kDeal{
    .seed = 3, .preset = table::Preset::kRainy, .suits = 4, .popups = false, .splash = true};
constexpr int kMovesToPlay = 3;  // card moves; the presses and deals between them come free
constexpr int kMostCycles = 16;

using NativeTableTest = PlayDesktopTest;

TEST_F(NativeTableTest, TheEngineFindsReadsAndPlaysTheTableWindow) {
  table::TableWindow window(OpenedDeal(kDeal));
  window.show();
  ASSERT_TRUE(PumpUntil([&] { return WindowTitled(kTableTitle).has_value(); }, kWindowMs));

  SetAutomaticPlay(true);
  GetBoard().ResetGameState();
  std::set<ScreenKind> screens;
  int moves = 0;
  for (int cycle = 0; cycle < kMostCycles && moves < kMovesToPlay; ++cycle) {
    const int movesBefore = GetEngine().Executor().Counts().moves;
    const TurnRecord record = PlayCycle();
    const ScreenKind screen = GetEngine().Reader().LastScreen();
    screens.insert(screen);
    SCOPED_TRACE(::testing::Message()
                 << "cycle " << cycle << ": " << DecisionName(record.decision) << ", screen "
                 << ScreenKindName(screen) << ", status \"" << GetBoard().statusText.Text()
                 << "\", area found " << GetEngine().Reader().AreaFound());
    const BoardLayout truth = TableLayout(window.GetTable());
    // The cycle's second reading, after its move, is the table as it is.
    if (GetBoard().areaLocated && screen == ScreenKind::kPlaying) {
      EXPECT_EQ(FormatBoard(ReadLayout(GetBoard(), truth)), FormatBoard(truth));
    }
    // A card move leaves the table's columns as the engine expects them.
    if (GetEngine().Executor().Counts().moves > movesBefore) {
      ++moves;
      ASSERT_TRUE(GetBoard().expectedValid);
      EXPECT_EQ(FormatBoard(ExpectedLayoutOf(GetBoard(), truth)), FormatBoard(truth));
    }
  }
  EXPECT_TRUE(screens.contains(ScreenKind::kContinue)) << "the splash was not clicked through";
  EXPECT_TRUE(screens.contains(ScreenKind::kPlaying));
  EXPECT_EQ(moves, kMovesToPlay) << "too few card moves in " << kMostCycles << " turns";
  const WindowId game = GetEngine().Reader().GameWindow();
  std::cout << "[ e2e      ] the table's window: WM_CLASS \""
            << GetPlatform().windows.InstanceName(game) << "\", \""
            << GetPlatform().windows.ClassName(game) << "\"; anchor ("
            << GetEngine().Reader().Anchor().x << ", " << GetEngine().Reader().Anchor().y
            << ") in its outer rectangle; " << InputsSent(GetEngine()) << " inputs sent"
            << std::endl;
}

}  // namespace
}  // namespace brovik::e2e

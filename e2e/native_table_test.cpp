// The practice table in its own window (the window brovik-table shows), played by the engine
// on the real desktop: it finds the window through the window manager, clicks through the
// splash, reads the card table exactly and plays moves by XTest that the table carries out.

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
  const Played played = PlayAndCompare([&]() -> const table::Table& { return window.GetTable(); },
                                       kMovesToPlay, kMostCycles);
  EXPECT_TRUE(played.screens.contains(ScreenKind::kContinue))
      << "the splash was not clicked through";
  EXPECT_TRUE(played.screens.contains(ScreenKind::kPlaying));
  EXPECT_EQ(played.moves, kMovesToPlay) << "too few card moves in " << kMostCycles << " turns";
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

#pragma once
// The fixture of the end-to-end tests: a private X server with openbox, this process's Qt
// application on it (for the practice table's window, its web server and windows of the tests
// themselves), the real desktop as the assistant opens it (OpenDesktop), and the assistant's
// engine on that desktop. Nothing is simulated: the engine finds windows through the window
// manager, captures the screen and plays by XTest, in real time.
//
// The engine's turns run on a thread of their own while the test's thread runs Qt's events, so
// that the table (and any window of the test) answers the input the engine sends.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcessEnvironment>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "model/notation.h"
#include "platform/desktop.h"
#include "platform/tests/x_server.h"
#include "play/engine.h"
#include "recognition/reference_images.h"
#include "table/table.h"

namespace brovik::e2e {

// The private screen: room for the table's page below a browser's bars.
inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 1320;
// The turn period the assistant plays with by default; each turn reads the screen once more
// after its move, so the reading can be compared with the table after every move.
inline constexpr std::uint32_t kTurnPeriodMs = 1000;
// The longest a single turn may take (a move takes about 1.6 s; a busy machine is slower).
inline constexpr int kTurnTimeoutMs = 60000;
// A window of a program appearing or answering the window manager.
inline constexpr int kWindowMs = 20000;

// The board the assistant should read on the table's card table, in the engine's terms.
BoardLayout TableLayout(const table::Table& table);

// What the engine read, in the terms of TableLayout: the turn may have brought the empty free
// column into play on its own (a choice of the planner, not a reading), which the table shows
// only once a card is there.
BoardLayout ReadLayout(const Board& board, const BoardLayout& truth);

// The board the engine expects after its last move, in the terms of TableLayout (the rest of
// `truth`): the engine's model leaves the card a move uncovers face down, where the game shows
// it as a closed card on top of its column, waiting to be pressed.
BoardLayout ExpectedLayoutOf(const Board& board, const BoardLayout& truth);

// The table of `options` with the top card of every column already opened, as after the first
// presses of a game: play begins with card moves.
table::Table OpenedDeal(const table::TableOptions& options);

// The moves, presses and deals the engine has sent so far.
int InputsSent(Engine& engine);

class PlayDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool HasEngine() const { return engine_ != nullptr; }
  Engine& GetEngine() { return *engine_; }
  Board& GetBoard() { return engine_->GetBoard(); }
  Platform& GetPlatform() { return desktop_->GetPlatform(); }
  testing::PrivateXServer& Server() { return *server_; }

  // The environment of a program started on the private server: its display and folders in
  // place of the user's, and no session bus.
  QProcessEnvironment ProgramEnvironment() const;
  // Runs a short command-line tool (xdotool) on the private display; true when it succeeded.
  bool RunTool(const QString& program, const QStringList& arguments);

  // Runs Qt's events until `done` holds; false when `timeoutMs` passed first.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
  // Runs `work` on a thread of its own (registered with the platform clock) while this thread
  // runs Qt's events. If it outlasts `timeoutMs` the board's stop request ends it; false then.
  bool RunOffThread(const std::function<void()>& work, int timeoutMs = kTurnTimeoutMs);

  // The assistant's settings for automatic play (a fresh installation's), with automatic play
  // on or off.
  void SetAutomaticPlay(bool on);
  // One cycle of the play worker (turn, pause, second reading, rest of the period).
  TurnRecord PlayCycle();
  // One Show Hint turn, as the dialog runs it while automatic play is off: it reads the game
  // and shows its move without playing it (the zoom reset is the only input it may send).
  bool HintTurn();

  // Plays worker cycles until `moves` card moves are made (at most `mostCycles` cycles). After
  // each cycle the cycle's second reading must equal `table()`'s layout, and after each card
  // move the table's columns must be those the engine expects. Returns the screens met.
  struct Played {
    std::set<ScreenKind> screens;
    int moves = 0;
  };
  Played PlayAndCompare(const std::function<const table::Table&()>& table, int moves,
                        int mostCycles);

  // The top-level window whose title contains `title`, as the engine sees windows.
  std::optional<WindowId> WindowTitled(const std::string& title);
  // Waits until the engine reads the card table and the reading equals `layout()`; the
  // reading and the table's layout are compared at every look (Show Hint turns).
  ::testing::AssertionResult ReadsExactly(const std::function<BoardLayout()>& layout,
                                          int timeoutMs);

 private:
  std::unique_ptr<testing::PrivateXServer> server_;
  int argc_ = 1;
  char programName_[32] = "brovik_e2e_tests";
  char* argv_[2] = {programName_, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<Desktop> desktop_;
  ReferenceImages images_ = ReferenceImages::BuiltIn();
  std::unique_ptr<Engine> engine_;
};

}  // namespace brovik::e2e

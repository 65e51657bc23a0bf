#pragma once
// Carrying out the turn's decisions on the game: a card move (a drag, or a press on one card),
// a deal from a stock slot, the game's undo button pressed a counted number of times, the
// new-game button, and the clicks the screen recogniser asks for. Each keeps the Board in step
// with what it did: an executed card move is appended to the history and applied to the model,
// so that the next turn knows which board to expect.
//
// With the Board's playFlag clear the operations only point the board view's hint markers at
// what they would do, and send nothing.

#include "input/mouse_input.h"
#include "model/board.h"
#include "recognition/game_clicker.h"
#include "recognition/screen_reader.h"

namespace brovik {

// Points of the game, as offsets from the anchor (the help button's centre) or the board
// origin, in window coordinates.
namespace game_points {
// A card is grabbed, and a non-empty column dropped onto, this far below its recognised point.
inline constexpr int kGrabBelowCard = 7;
inline constexpr int kColumnPitch = 72;
// An empty column, from the board origin, as the source and as the destination of a move.
inline constexpr int kEmptySourceBelowOrigin = 4;
inline constexpr int kEmptyTargetBelowOrigin = 10;
// Clicked after every card move.
inline constexpr Point kFirstAfterMove{-236, -93};
inline constexpr Point kSecondAfterMove{-231, -93};
// The stock slots' double-click points.
inline constexpr Point kStockSlots[kStockSlotCount] = {
    {-146, -165}, {-82, -160}, {-15, -156}, {-146, -71}, {-79, -75}};
inline constexpr Point kUndoButton{-595, -2};
inline constexpr Point kNewGameButton{-714, -1};
}  // namespace game_points

// How long the game is given after a card move, and after a press on one card, a deal or an
// undo press, before the next step.
inline constexpr Tick kAfterMoveWaitMs = 750;
inline constexpr Tick kAfterPressWaitMs = 2000;
inline constexpr Tick kAfterDealWaitMs = 2000;
inline constexpr Tick kBetweenUndoPressesMs = 200;
// The pause the turn asks for after the undo was shown as a hint.
inline constexpr int kUndoHintPauseMs = 800;

// What move execution has sent to the game since the executor was made.
struct ExecutionCounts {
  int moves = 0;           // card moves dragged
  int presses = 0;         // presses on a single card or cell
  int deals = 0;           // stock-slot double clicks
  int undoPresses = 0;     // presses on the game's undo button
  int newGamePresses = 0;  // presses on the game's new-game button
};

class MoveExecutor final : public GameClicker {
 public:
  // `reader` tells where the game is; it may be constructed after the executor (it takes the
  // executor as its clicker) but must exist before the executor is used.
  MoveExecutor(Board& board, MouseInput& mouse, const ScreenReader& reader);

  // Moves the cards from index i of pile s to pile d (s == d: a press on that card). True
  // when the move was executed or shown as a hint; false when nothing was done: the user holds
  // the primary button, the source index is beyond the column, or a stop was requested.
  bool ExecuteMove(int s, int i, int d);
  // A click on a point of the game, only during automatic play and never while the user holds
  // the primary button.
  void ClickGamePoint(Point p);
  // Takes back the moves made since the undo point (one undo press each), or shows the undo.
  void UndoMoves();
  // Presses the new-game button when allowed, else reports the game as over.
  void StartNewGameIfStuck();
  // Deals from stock slot n (0 to 4), or shows it.
  void PressStockSlot(int n);

  // The clicking interface of the screen recogniser.
  void ClickInRect(WindowId window, const Rect& rect) override;
  void ClickGamePoint(WindowId window, Point point) override;

  const ExecutionCounts& Counts() const { return counts_; }

 private:
  Point AnchorOffset(Point offset) const;
  // The window point of a pile as the source (grab) or destination (drop) of a move; nullopt
  // for a source index beyond its column or a pile that does not exist.
  std::optional<Point> SourcePoint(int s, int i) const;
  std::optional<Point> DestinationPoint(int d) const;
  bool Stopping() const { return mouse_.StopRequested(); }

  Board& board_;
  MouseInput& mouse_;
  const ScreenReader& reader_;
  ExecutionCounts counts_;
};

}  // namespace brovik

/*
 * Turns a planned move (source pile, card index, destination pile) into window points, taken from
 * the board's cards or the reader's origin and anchor, and then either marks it as a hint or plays
 * it as a drag followed by two clicks beside the game. ExecuteMove records history and the undo
 * count before any input and rolls them back when the drag fails without a stop. Only after the
 * input does it apply the move to the board model. The undo, new-game and stock-slot methods click
 * through the same MouseInput and keep the press counters.
 */
#include "input/move_executor.h"

#include <mutex>

#include "model/hint_markers.h"
#include "planner/choice.h"
#include "planner/moves.h"

namespace brovik {

namespace {

using namespace game_points;

// Cell piles are negative, down to CellPile(kCellCount - 1); every number from zero up is a column
// candidate instead.
bool IsCellPile(int pile) {
  return pile < 0 && pile >= CellPile(kCellCount - 1);
}

bool IsColumnPile(int pile) {
  return pile >= 0 && pile < kColumnSlots;
}

}  // namespace

MoveExecutor::MoveExecutor(Board& board, MouseInput& mouse, const ScreenReader& reader)
    : board_(board), mouse_(mouse), reader_(reader) {}

Point MoveExecutor::AnchorOffset(Point offset) const {
  const Point anchor = reader_.Anchor();
  return {anchor.x + offset.x, anchor.y + offset.y};
}

std::optional<Point> MoveExecutor::SourcePoint(int s, int i) const {
  if (IsCellPile(s)) {
    const Card& cell = board_.cells[static_cast<std::size_t>(CellIndex(s))];
    return Point{cell.x, cell.y + kGrabBelowCard};
  }
  if (!IsColumnPile(s)) return std::nullopt;
  const CardSet& column = board_.columns[static_cast<std::size_t>(s)];
  // An empty column is grabbed at a fixed offset below the board origin, one kColumnPitch per
  // pile, and `i` is not checked; otherwise `i` must name a card of the column.
  if (column.Empty()) {
    const Point origin = reader_.BoardOrigin();
    return Point{origin.x + kColumnPitch * s, origin.y + kEmptySourceBelowOrigin};
  }
  if (i < 0 || i >= column.GetCount()) return std::nullopt;
  return Point{column[i].x, column[i].y + kGrabBelowCard};
}

std::optional<Point> MoveExecutor::DestinationPoint(int d) const {
  if (IsCellPile(d)) {
    const Card& cell = board_.cells[static_cast<std::size_t>(CellIndex(d))];
    return Point{cell.x, cell.y + kGrabBelowCard};
  }
  if (!IsColumnPile(d)) return std::nullopt;
  const CardSet& column = board_.columns[static_cast<std::size_t>(d)];
  if (column.Empty()) {
    const Point origin = reader_.BoardOrigin();
    return Point{origin.x + kColumnPitch * d, origin.y + kEmptyTargetBelowOrigin};
  }
  // A column destination is always its top card; an empty column uses a different offset below the
  // origin than an empty source.
  return Point{column.Top().x, column.Top().y + kGrabBelowCard};
}

bool MoveExecutor::ExecuteMove(int s, int i, int d) {
  // Nothing while the user holds the button; the points of both piles.
  if (mouse_.IsMouseButtonDown()) return false;
  const std::optional<Point> from = SourcePoint(s, i);
  const std::optional<Point> to = DestinationPoint(d);
  if (!from || !to) return false;
  board_.hintedSlot = -1;

  // A hint only points the view at the move, and may remember it.
  if (!board_.playFlag) {
    // Hint mode sends no input and returns true; with showHint the move is kept together with
    // copies of the columns and cells it was planned on.
    SetMoveMarkers(board_, s, i, d);
    if (board_.showHint) {
      board_.hintedMove = Move{};
      board_.hintedMove.fromPile = s;
      board_.hintedMove.fromIndex = i;
      board_.hintedMove.toPile = d;
      board_.hintBoard = board_.columns;
      board_.hintCells = board_.cells;
      board_.hintPending = true;
    }
    return true;
  }

  // The history and the undo count change before any input.
  ClearMarkers(board_);
  board_.history.push_back(MoveRecord(board_.columns, board_.cells, s, i, d));
  // An undo count of -1 means no undo point, so 2 becomes 3 while -1 stays -1.
  if (board_.undoCount >= 0) ++board_.undoCount;

  // The drag, the two clicks beside the game, and the game's time to answer.
  if (board_.mouseEnabled != 0) {
    const WindowId window = board_.gameWindow;
    if (!mouse_.DragTo(window, *from, *to, ButtonCode::kPrimary, true, pacing::kCardMove)) {
      // On a stop the pushed history entry and count are left as they are.
      if (Stopping()) return false;
      // No move made (nothing pressed: the game covered or gone, the pointer taken; or the
      // game's window closed under the drag): no move to count.
      board_.history.pop_back();
      if (board_.undoCount > 0) --board_.undoCount;
      return false;
    }
    // A move onto its own pile counts as a press and later waits kAfterPressWaitMs instead of
    // kAfterMoveWaitMs.
    ++(s == d ? counts_.presses : counts_.moves);
    mouse_.ClickAt(window, AnchorOffset(kFirstAfterMove), ButtonCode::kPrimary, true, false,
                   pacing::kFirstAfterMoveClick);
    if (Stopping()) return false;
    mouse_.ClickAt(window, AnchorOffset(kSecondAfterMove), ButtonCode::kPrimary, true, false,
                   pacing::kSecondAfterMoveClick);
    if (Stopping()) return false;
    if (!mouse_.WaitPumping(s == d ? kAfterPressWaitMs : kAfterMoveWaitMs)) return false;
  }

  // The model follows; its result is the board the next reading is compared with.
  {
    // Columns and cells change only under captureLock; with mouseEnabled at 0 the model advances
    // without any input.
    std::lock_guard lock(board_.captureLock);
    ApplyMove(board_.columns, board_.cells, s, i, d);
  }
  board_.expectedBoard = board_.columns;
  board_.expectedValid = true;

  // A completed suit ends the history and the undo point.
  for (int c = 0; c < board_.columnCount && c < kColumnSlots; ++c) {
    // Once any column's top run reaches kFullSuitRun cards, nothing before this point can be
    // undone.
    if (board_.columns[static_cast<std::size_t>(c)].TopRunLength() >= kFullSuitRun) {
      board_.history.clear();
      board_.undoCount = -1;
      board_.undoEmptyColumns = 0;
      break;
    }
  }
  board_.hintPending = false;
  return true;
}

void MoveExecutor::ClickGamePoint(Point p) {
  ClickGamePoint(board_.gameWindow, p);
}

void MoveExecutor::ClickGamePoint(WindowId window, Point point) {
  if (board_.autoPlay == 0 || mouse_.IsMouseButtonDown()) return;
  mouse_.ClickAt(window, point, ButtonCode::kPrimary, true, false, pacing::kGameButton);
}

void MoveExecutor::ClickInRect(WindowId window, const Rect& rect) {
  mouse_.ClickInRect(window, rect, ButtonCode::kPrimary, true, pacing::kImageButton);
}

void MoveExecutor::UndoMoves() {
  if (board_.playFlag) {
    board_.extraPause = 0;
    if (board_.undoCount >= 0) {
      while (board_.undoCount > 0) {
        // Each press is counted before its pause, and a stop returns early without setting either
        // expectedBoard or the -1. With undoCount 3 and no stop, three presses are sent and the
        // count ends at 0.
        ClickGamePoint(AnchorOffset(kUndoButton));
        ++counts_.undoPresses;
        if (!mouse_.Pause(kBetweenUndoPressesMs)) return;
        --board_.undoCount;
      }
      board_.expectedBoard = board_.undoSnapshot;
    }
    board_.undoCount = -1;
    board_.undoEmptyColumns = 0;
  } else if (board_.showHint) {
    SetUndoMarkers(board_);
    board_.extraPause = kUndoHintPauseMs;
  }
}

void MoveExecutor::StartNewGameIfStuck() {
  if (board_.newGameIfStuck && board_.autoPlay) {
    // The game state is reset before the click, whether or not the click is sent.
    board_.ResetGameState();
    ClickGamePoint(AnchorOffset(kNewGameButton));
    ++counts_.newGamePresses;
  } else if (board_.playFlag) {
    board_.gameOver = true;
  }
}

void MoveExecutor::PressStockSlot(int n) {
  if (n < 0 || n >= kStockSlotCount) return;
  // Markers are set before the play and mouse checks, so in hint mode the slot still shows; the
  // press itself is a double click.
  SetStockSlotMarkers(board_, n);
  if (!board_.playFlag || board_.mouseEnabled == 0 || mouse_.IsMouseButtonDown()) return;
  mouse_.ClickAt(board_.gameWindow, AnchorOffset(kStockSlots[n]), ButtonCode::kPrimary, true, true,
                 pacing::kStockSlotPress);
  ++counts_.deals;
  if (Stopping()) return;
  mouse_.WaitPumping(kAfterDealWaitMs);
}

}  // namespace brovik

#pragma once
// Where everything sits on the dialog's skin. The art generator draws the skin's panels, frames
// and bars around these places, and the widgets put the board view, the buttons and the status
// lines on them, so both always agree.
//
// Coordinates are pixels of the skinned area (the dialog below its menu bar) while the dialog is
// expanded; the collapsed dialog shows the skin from kCollapseOffset down and moves everything
// below the board view up by that much.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace brovik::ui {

inline constexpr QSize kSkinSize{262, 388};

// The board view fills the top of the skinned area; collapsing hides it.
inline constexpr QRect kBoardViewRect{0, 0, 262, 292};
inline constexpr int kCollapseOffset = kBoardViewRect.height();

// Rainy sky behind the columns, down to the bar that carries the cells, slots and Undo box. The
// board view paints the skin again from this row down, over the ends of long columns.
inline constexpr int kBarTop = 252;

// The miniature of the game in board-view pixels: card sizes, the column stacking and the row of
// cells, stock slots and Undo box, which is measured from the view's bottom edge.
inline constexpr int kMiniCardWidth = 16;
inline constexpr int kMiniCardHeight = 28;
inline constexpr int kMiniFaceDownHeight = 3;
inline constexpr QPoint kFirstColumnOrigin{8, 6};
inline constexpr int kColumnPitch = 23;
inline constexpr int kStepAfterFaceDown = 3;   // below a card of rank 0 or less
inline constexpr int kStepAfterCard = 12;      // below any other card
inline constexpr int kCardRowFromBottom = 34;  // cells and slots at y = H - 34
inline constexpr int kFirstCellX = 52;
inline constexpr int kCellPitch = 25;
inline constexpr int kFirstSlotX = 128;
inline constexpr int kSlotPitch = 24;
// The Undo box (6, H - 27) to (36, H - 10), right and bottom edges excluded.
inline constexpr int kUndoLeft = 6;
inline constexpr int kUndoRight = 36;
inline constexpr int kUndoTopFromBottom = 27;
inline constexpr int kUndoBottomFromBottom = 10;

// The four buttons (76 x 24 pictures) in two rows below the board view, each in a frame of the
// skin. Positions while expanded.
inline constexpr QSize kButtonSize{76, 24};
inline constexpr int kButtonFrameWidth = 2;  // the frame's rim around a button
inline constexpr QRect kShowHintRect{QPoint{37, 296}, kButtonSize};
inline constexpr QRect kPlayHintRect{QPoint{149, 296}, kButtonSize};
inline constexpr QRect kStartRect{QPoint{37, 325}, kButtonSize};
inline constexpr QRect kCollapseRect{QPoint{149, 325}, kButtonSize};

// The strip of grass that carries the statistics line, and the two status bars at the bottom.
inline constexpr int kGrassTop = 352;
inline constexpr int kStatusBarsTop = 366;

// Status lines in a skinned area of width w and height h (right and bottom edges excluded):
// line 0 from (9, h - 19) to (w - 60, h - 4), line 1 from (211, h - 18) to (w, h - 4).
constexpr QRect StatusLineRect(int line, int w, int h) {
  return line == 0 ? QRect(QPoint(9, h - 19), QPoint(w - 60 - 1, h - 4 - 1))
                   : QRect(QPoint(211, h - 18), QPoint(w - 1, h - 4 - 1));
}

// The statistics line is centred in the box from (113, h - 99) to (143, h - 82), where h is the
// outer height of the window as the classic dialog measured it: the skinned area plus its
// caption, menu bar and frame. A window manager's decorations differ from desktop to desktop
// (and the offscreen platform has none), so that allowance is a fixed number here and the line
// always lands on the skin's grass.
inline constexpr int kClassicFrameHeight = 60;
constexpr QRect StatisticsRect(int skinnedHeight) {
  const int h = skinnedHeight + kClassicFrameHeight;
  return QRect(QPoint(113, h - 99), QPoint(143 - 1, h - 82 - 1));
}

}  // namespace brovik::ui

#pragma once
// The board view: a miniature of the game as last recognised, drawn on the top of the dialog's
// skin. Columns, free cells, stock slots, the Undo box and the two hint markers.

#include <QImage>
#include <QWidget>
#include <array>

#include "ui/board_picture.h"
#include "ui/transparent_bitmap.h"

class QPainter;

namespace brovik::ui {

// The pictures every card miniature is drawn from: the rank glyphs in red and black and the
// four suit symbols.
class CardArt {
 public:
  CardArt();

  // Draws one card with its top-left corner at `at`: a face-down strip, a closed card's back,
  // a placeholder box, or a face with rank glyph and suit symbol.
  void DrawCardMiniature(QPainter& painter, const Card& card, QPoint at) const;

 private:
  QImage redRanks_;
  QImage blackRanks_;
  std::array<TransparentBitmap, 4> suits_;  // by suit 1 to 4
};

// Draws a whole board picture on the skin.
class BoardRenderer {
 public:
  BoardRenderer();

  // The view of the given size showing `picture`.
  QImage Render(const BoardPicture& picture, QSize viewSize) const;
  void Paint(QPainter& painter, const BoardPicture& picture, QSize viewSize) const;

 private:
  QImage skin_;
  TransparentBitmap sourceMarker_;
  TransparentBitmap destinationMarker_;
  CardArt cards_;
};

class BoardView : public QWidget {
 public:
  explicit BoardView(QWidget* parent = nullptr);

  // Shows a new picture; the view repaints at the next paint event.
  void SetPicture(const BoardPicture& picture);
  const BoardPicture& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BoardRenderer renderer_;
  BoardPicture picture_;
  QImage buffer_;  // the whole view is drawn here and reaches the screen in one copy
};

}  // namespace brovik::ui

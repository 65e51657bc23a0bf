#pragma once
// A push button that shows pictures instead of drawing itself: one for the normal look, one
// while the mouse is over it, one while it is pressed and one while it is disabled. The caption
// is part of the picture; the button's text is kept for accessibility but not drawn.

#include <QAbstractButton>
#include <QImage>

#include "ui/resource_ids.h"

namespace brovik::ui {

class BitmapButton : public QAbstractButton {
 public:
  explicit BitmapButton(QWidget* parent = nullptr);

  // Replaces the four pictures and forgets the hover state.
  void LoadBitmaps(BitmapId normal, BitmapId hover, BitmapId pressed, BitmapId disabled);
  // The pictures of one button state, the normal picture serving for hover too.
  void LoadBitmaps(const ButtonPictures& pictures);

  // The picture the button shows in its current state.
  const QImage& CurrentPicture() const;
  bool IsHovered() const { return hovered_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void SetHovered(bool hovered);

  QImage normal_;
  QImage hover_;
  QImage pressed_;
  QImage disabled_;
  bool hovered_ = false;
};

}  // namespace brovik::ui

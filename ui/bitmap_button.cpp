#include "ui/bitmap_button.h"

#include <QPainter>

#include "ui/art_library.h"

namespace brovik::ui {

BitmapButton::BitmapButton(QWidget* parent) : QAbstractButton(parent) {
  // The picture covers the whole button: nothing is erased first, so it does not flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

void BitmapButton::LoadBitmaps(BitmapId normal, BitmapId hover, BitmapId pressed,
                               BitmapId disabled) {
  normal_ = LoadBitmap(normal);
  hover_ = LoadBitmap(hover);
  pressed_ = LoadBitmap(pressed);
  disabled_ = LoadBitmap(disabled);
  hovered_ = false;
  update();
}

void BitmapButton::LoadBitmaps(const ButtonPictures& pictures) {
  LoadBitmaps(pictures.normal, pictures.normal, pictures.pressed, pictures.disabled);
}

const QImage& BitmapButton::CurrentPicture() const {
  // A disabled button looks disabled even under the mouse.
  if (isDown()) return pressed_;
  if (!isEnabled()) return disabled_;
  if (hovered_) return hover_;
  return normal_;
}

QSize BitmapButton::sizeHint() const {
  return normal_.isNull() ? QAbstractButton::sizeHint() : normal_.size();
}

void BitmapButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage& picture = CurrentPicture();
  // Beyond a missing or smaller picture, the parent's colour rather than stale pixels.
  if (picture.size() != size()) painter.fillRect(rect(), palette().window());
  painter.drawImage(QPoint(0, 0), picture);
}

void BitmapButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  SetHovered(true);
}

void BitmapButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  SetHovered(false);
}

void BitmapButton::SetHovered(bool hovered) {
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  update();
}

}  // namespace brovik::ui

/*
 * Ties a Table to a Qt widget. Mouse and key events are turned into the table's own Point and Key
 * values and passed on. After each, the whole frame is rendered again from the table's state and a
 * repaint is requested, so paintEvent only ever shows the cached frame. A timer moves the table's
 * clock on by the real milliseconds since the previous tick.
 */
#include "table/app/table_window.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "table/table_renderer.h"

namespace brovik::table {

namespace {

Point At(const QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  return Point{p.x(), p.y()};
}

}  // namespace

std::optional<Key> TableKeyOf(const QKeyEvent* e) {
  // The platform's Undo shortcut and Backspace are checked before the switch, so both reach the
  // table as kUndo whatever else the key is.
  if (e->matches(QKeySequence::Undo) || e->key() == Qt::Key_Backspace) return Key::kUndo;
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::kEnter;
    case Qt::Key_Escape:
      return Key::kEscape;
    case Qt::Key_F2:
      return Key::kNewGame;
    case Qt::Key_P:
      return Key::kPause;
    case Qt::Key_F1:
      return Key::kHelp;
    default:
      return std::nullopt;
  }
}

TableWindow::TableWindow(TableOptions options) : TableWindow(Table(options)) {}

TableWindow::TableWindow(Table table) : table_(std::move(table)) {
  setWindowTitle("Brovik practice table");
  setFixedSize(layout::kWindowWidth, layout::kWindowHeight);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  Redraw();
  // The clock starts after the first render, so the first tick measures only time the window has
  // existed.
  clock_.start();
  connect(&timer_, &QTimer::timeout, this, [this] {
    const Screen before = table_.CurrentScreen();
    const Popup popup = table_.State().popup;
    // restart() returns the time since the last start or restart and starts counting again, so no
    // time is lost or counted twice between ticks; rendering only on a screen or popup change
    // avoids a full redraw every 50 ms.
    table_.Advance(static_cast<int>(clock_.restart()));
    if (table_.CurrentScreen() != before || table_.State().popup != popup) Redraw();
  });
  timer_.start(kWindowTickMs);
}

void TableWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The QImage borrows frame_'s pixels without copying, so it lives only for this paint; its row
  // stride is the width times Image::kBytesPerPixel.
  const QImage image(frame_.Row(0), frame_.Width(), frame_.Height(),
                     static_cast<qsizetype>(frame_.Width()) * Image::kBytesPerPixel,
                     QImage::Format_RGB888);
  painter.drawImage(0, 0, image);
}

void TableWindow::mouseMoveEvent(QMouseEvent* e) {
  table_.MouseMove(At(e));
  Redraw();
}

void TableWindow::leaveEvent(QEvent*) {
  table_.MouseLeave();
  Redraw();
}

void TableWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  table_.MousePress(At(e));
  Redraw();
}

void TableWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  table_.MouseRelease(At(e));
  Redraw();
}

void TableWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  table_.MouseDoubleClick(At(e));
  Redraw();
}

void TableWindow::keyPressEvent(QKeyEvent* e) {
  const std::optional<Key> key = TableKeyOf(e);
  if (!key) {
    // Keys the table has no use for go to QWidget, which keeps Qt's default handling for them.
    QWidget::keyPressEvent(e);
    return;
  }
  table_.KeyPress(*key);
  Redraw();
}

void TableWindow::Redraw() {
  frame_ = RenderTable(table_.State());
  update();
}

}  // namespace brovik::table

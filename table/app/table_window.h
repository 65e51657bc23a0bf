#pragma once
// The practice table in a Qt window: shows the table's frames 1:1, forwards mouse and key events
// in window coordinates and moves the table's clock on in real time.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "platform/image.h"
#include "table/table.h"

class QKeyEvent;
class QMouseEvent;

namespace brovik::table {

inline constexpr int kWindowTickMs = 50;  // how often the table's clock is moved on

class TableWindow : public QWidget {
 public:
  explicit TableWindow(TableOptions options);
  // Shows a table as it is (tests begin from a state of their choice).
  explicit TableWindow(Table table);

  const Table& GetTable() const { return table_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Redraw();

  Table table_;
  Image frame_;
  QTimer timer_;
  QElapsedTimer clock_;
};

// The table's key for a key event, if it has one.
std::optional<Key> TableKeyOf(const QKeyEvent* e);

}  // namespace brovik::table

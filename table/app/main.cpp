// brovik-table: the practice table in a real window, playable with the mouse. It shows the
// table's frames 1:1 and forwards mouse and key events in window coordinates.
//
//   brovik-table [--seed N] [--preset rainy|classic] [--suits 1|2|4] [--popups] [--no-splash]
//                [--grab FILE.png]   (save the first frame shown and quit; for screenshots)

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "table/table.h"
#include "table/table_renderer.h"

namespace brovik::table {
namespace {

constexpr int kTickMs = 50;  // how often the table's clock is moved on

class TableWindow : public QWidget {
 public:
  explicit TableWindow(TableOptions options) : table_(options) {
    setWindowTitle("Brovik practice table");
    setFixedSize(layout::kWindowWidth, layout::kWindowHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    Redraw();
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, [this] {
      const Screen before = table_.CurrentScreen();
      const Popup popup = table_.State().popup;
      table_.Advance(static_cast<int>(clock_.restart()));
      if (table_.CurrentScreen() != before || table_.State().popup != popup) Redraw();
    });
    timer_.start(kTickMs);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QImage image(frame_.Row(0), frame_.Width(), frame_.Height(),
                       static_cast<qsizetype>(frame_.Width()) * Image::kBytesPerPixel,
                       QImage::Format_RGB888);
    painter.drawImage(0, 0, image);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    table_.MouseMove(At(e));
    Redraw();
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    table_.MousePress(At(e));
    Redraw();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    table_.MouseRelease(At(e));
    Redraw();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    table_.MouseDoubleClick(At(e));
    Redraw();
  }
  void keyPressEvent(QKeyEvent* e) override {
    const std::optional<Key> key = KeyOf(e);
    if (!key) {
      QWidget::keyPressEvent(e);
      return;
    }
    table_.KeyPress(*key);
    Redraw();
  }

 private:
  static Point At(const QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    return Point{p.x(), p.y()};
  }
  static std::optional<Key> KeyOf(const QKeyEvent* e) {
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
  void Redraw() {
    frame_ = RenderTable(table_.State());
    update();
  }

  Table table_;
  Image frame_;
  QTimer timer_;
  QElapsedTimer clock_;
};

int Usage() {
  std::fprintf(
      stderr,
      "usage: brovik-table [--seed N] [--preset rainy|classic] [--suits 1|2|4] [--popups]\n"
      "                    [--no-splash] [--grab FILE.png]\n");
  return 2;
}

}  // namespace
}  // namespace brovik::table

int main(int argc, char** argv) {
  using namespace brovik::table;
  QApplication app(argc, argv);
  TableOptions options;
  QString grab;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--seed" && hasValue) {
      bool ok = false;
      options.seed = args[++i].toULongLong(&ok);
      if (!ok) return Usage();
    } else if (a == "--preset" && hasValue) {
      const QString p = args[++i];
      if (p != "rainy" && p != "classic") return Usage();
      options.preset = p == "rainy" ? Preset::kRainy : Preset::kClassic;
    } else if (a == "--suits" && hasValue) {
      options.suits = args[++i].toInt();
      if (options.suits != 1 && options.suits != 2 && options.suits != 4) return Usage();
    } else if (a == "--popups") {
      options.popups = true;
    } else if (a == "--no-splash") {
      options.splash = false;
    } else if (a == "--grab" && hasValue) {
      grab = args[++i];
    } else {
      return Usage();
    }
  }
  TableWindow window(options);
  window.show();
  if (!grab.isEmpty()) {
    QTimer::singleShot(500, &window, [&window, grab] {
      const bool saved = window.grab().save(grab);
      QApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}

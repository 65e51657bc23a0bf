// The Qt window of the practice table: it shows the table's frames 1:1 and hands the mouse
// and keys to the table (run on Qt's offscreen platform).

#include "table/app/table_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>

#include "table/table_renderer.h"

namespace brovik::table {
namespace {

QPoint Q(Point p) {
  return QPoint(p.x, p.y);
}

TEST(TableWindow, ShowsTheRenderedFrameOneToOne) {
  TableWindow w(TableOptions{2, Preset::kRainy, 4, false, false});
  w.show();
  const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB888);
  const Image frame = RenderTable(w.GetTable().State());
  ASSERT_EQ(shot.width(), frame.Width());
  ASSERT_EQ(shot.height(), frame.Height());
  for (int y = 0; y < frame.Height(); ++y) {
    const auto* row = shot.constScanLine(y);
    for (int x = 0; x < frame.Width(); ++x) {
      const Rgb c = frame.At(x, y);
      ASSERT_TRUE(row[3 * x] == c.r && row[3 * x + 1] == c.g && row[3 * x + 2] == c.b)
          << x << "," << y;
    }
  }
}

TEST(TableWindow, ForwardsMouseAndKeys) {
  TableWindow w(TableOptions{5, Preset::kClassic, 4, false, true});
  w.show();
  QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(400, 900));
  ASSERT_EQ(w.GetTable().CurrentScreen(), Screen::kPlaying);
  // Open column 0's closed card, then double-click the closed slot 0: it opens and deals.
  const Point closed = ColumnCardRef(w.GetTable().Game(), 0, kDealtPerColumn[0] - 1);
  QTest::mouseClick(&w, Qt::LeftButton, {}, Q(Point{closed.x, closed.y + 9}));
  EXPECT_TRUE(w.GetTable().Game().columns[0].back().faceUp);
  // A double click as a window system delivers it: press, release, double click, release.
  QTest::mouseClick(&w, Qt::LeftButton, {}, Q(layout::kSlotPressPoints[0]));
  QTest::mouseDClick(&w, Qt::LeftButton, {}, Q(layout::kSlotPressPoints[0]));
  QTest::mouseRelease(&w, Qt::LeftButton, {}, Q(layout::kSlotPressPoints[0]));
  EXPECT_TRUE(w.GetTable().Game().slots[0].Empty());
  EXPECT_EQ(w.GetTable().Game().columns[9].size(),
            static_cast<std::size_t>(kDealtPerColumn[9] + 1));
  QTest::keyClick(&w, Qt::Key_F1);
  EXPECT_EQ(w.GetTable().CurrentScreen(), Screen::kHelp);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_EQ(w.GetTable().CurrentScreen(), Screen::kPlaying);
}

TEST(TableWindow, PointerLeavingTheWindowReachesTheTable) {
  TableWindow w(TableOptions{2, Preset::kRainy, 4, false, false});
  w.show();
  const QPointF at(layout::kAnchor.x, layout::kAnchor.y);
  QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&w, &move);
  EXPECT_EQ(w.GetTable().State().pointer, layout::kAnchor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&w, &leave);
  EXPECT_EQ(w.GetTable().State().pointer, kNoPointer);
}

}  // namespace
}  // namespace brovik::table

// The application object lives exactly as long as the tests: Qt must not be torn down by static
// destructors.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// brovik-ui-preview: pictures of the skinned dialog showing a sample board with a hint, expanded
// and collapsed, and of the about dialog, for the documentation.
//
//   brovik-ui-preview [output folder]      (default: docs)
//
// Runs on any Qt platform; QT_QPA_PLATFORM=offscreen needs no display.

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <cstdio>
#include <string>

#include "model/notation.h"
#include "ui/about_dialog.h"
#include "ui/skin_dialog.h"
#include "ui/skin_layout.h"

namespace {

using namespace brovik;
using namespace brovik::ui;

// A game in progress: the free column in play, a card in a cell, two stock slots left.
const char* const kSampleBoard =
    "###9s8s7s/-/##KhQhJh/#6d/-/####Ts/##5c4d/#3h/##8d7c/##Qs/9h8h7h 11 +,4c *,*,-,-,-";
// The hint shown: the 6 of diamonds (column 3, card 1) onto the 7 of clubs (column 8).
constexpr int kHintColumn = 3;
constexpr int kHintCard = 1;
constexpr int kHintTarget = 8;
constexpr int kMarkerBelowTop = 7;  // the destination marker points into the target's top card

// Top edge of card `index` of a column in the miniature.
int CardTop(const CardSet& column, int index) {
  int y = kFirstColumnOrigin.y();
  for (int i = 0; i < index; ++i) {
    y += column[i].rank <= kRankFaceDown ? kStepAfterFaceDown : kStepAfterCard;
  }
  return y;
}

BoardPicture SamplePicture() {
  BoardLayout layout;
  std::string error;
  if (!ParseBoard(kSampleBoard, layout, error)) {
    std::fprintf(stderr, "brovik-ui-preview: sample board: %s\n", error.c_str());
  }
  BoardPicture picture = ShownPicture(layout);
  picture.areaLocated = true;
  picture.showHint = true;
  const CardSet& target = layout.columns[kHintTarget];
  picture.source = {kFirstColumnOrigin.x() + kHintColumn * kColumnPitch,
                    CardTop(layout.columns[kHintColumn], kHintCard)};
  picture.destination = {kFirstColumnOrigin.x() + kHintTarget * kColumnPitch,
                         CardTop(target, target.GetCount() - 1) + kMarkerBelowTop};
  return picture;
}

bool Save(QWidget& widget, const QDir& folder, const char* name) {
  const QString path = folder.filePath(QString::fromLatin1(name));
  if (!widget.grab().save(path)) {
    std::fprintf(stderr, "brovik-ui-preview: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));

  SkinDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Brovik 4.3 - Pogo Version"));
  auto* menus = new QMenuBar(&dialog);
  menus->addMenu(QStringLiteral("&Options"));
  menus->addMenu(QStringLiteral("&Rooms"));
  menus->addMenu(QStringLiteral("&Help"));
  dialog.SetMenuBar(menus);
  dialog.View().SetPicture(SamplePicture());
  dialog.SetStatusText(0, QStringLiteral("Move 6d to column 9"), false);
  dialog.SetStatusText(1, QStringLiteral("00:04:17"), false);
  dialog.SetStatistics(14, 9);
  dialog.show();

  bool ok = Save(dialog, folder, "skinned-dialog.png");
  dialog.SetExpanded(false);
  ok = Save(dialog, folder, "skinned-dialog-collapsed.png") && ok;

  AboutDialog about;
  about.show();
  ok = Save(about, folder, "about-dialog.png") && ok;
  return ok ? 0 : 1;
}

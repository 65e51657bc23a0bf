/*
 * Builds the skinned dialog: a fixed-size vertical layout holds one Area widget, and the board
 * view and four picture buttons are children of that area, set at fixed rectangles from the skin
 * layout. Area sends every repaint to the dialog's PaintSkin, which draws the skin image, then the
 * two status lines, then the statistics line. SetExpanded, SetStatusText and SetStatistics change
 * the state that PaintSkin reads and ask for a repaint. SetMenuBar and SetDialogSize both end in
 * FitMargins, which pads the layout so that a larger requested size keeps the skin centred across
 * and at the top.
 */
#include "ui/skin_dialog.h"

#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/art_library.h"
#include "ui/fonts.h"
#include "ui/skin_layout.h"

namespace brovik::ui {
namespace {

// Dark text on the skin's pale status bars and on its grass, whatever the desktop's theme.
constexpr QColor kStatusTextColour{0, 0, 0};
constexpr QColor kStatisticsColour{0, 0, 0};

}  // namespace

// The skinned area: it paints the skin, the status lines and the statistics, and holds the
// board view and the buttons.
class SkinDialog::Area : public QWidget {
 public:
  // The area is parented to the dialog, so Qt destroys it with the dialog, and the reference to
  // the owner never outlives the owner.
  explicit Area(SkinDialog& owner) : QWidget(&owner), owner_(owner) {
    // The skin covers every pixel: no erasing, so frequent repaints do not flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    // Clipping to the event region lets a partial update, such as one status line, repaint only
    // that rectangle, even though PaintSkin draws everything.
    painter.setClipRegion(event->region());
    owner_.PaintSkin(painter);
  }

 private:
  SkinDialog& owner_;
};

// The view and the buttons take area_ as their parent, so area_ must already exist when they are
// built; members are initialised in the header's declaration order, where area_ comes before them.
SkinDialog::SkinDialog(QWidget* parent)
    : QDialog(parent),
      skin_(LoadBitmap(BitmapId::kSkin).convertToFormat(QImage::Format_RGB32)),
      area_(new Area(*this)),
      view_(new BoardView(area_)),
      showHint_(new BitmapButton(area_)),
      playHint_(new BitmapButton(area_)),
      start_(new BitmapButton(area_)),
      collapse_(new BitmapButton(area_)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // With SetFixedSize the dialog takes the layout's size hint and cannot be resized by hand, so it
  // grows and shrinks whenever the area's fixed size or the margins change.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(area_);
  setWindowIcon(LoadIcon(IconId::kApplication));

  view_->setGeometry(kBoardViewRect);
  showHint_->setText(QStringLiteral("Show Hint"));
  playHint_->setText(QStringLiteral("Play Hint"));
  start_->setText(QStringLiteral("Start"));
  collapse_->setText(QStringLiteral("Collapse"));
  showHint_->LoadBitmaps(kShowHintPictures);
  playHint_->LoadBitmaps(kPlayHintPictures);
  start_->LoadBitmaps(kAutoPlayPictures);
  collapse_->LoadBitmaps(kCollapsePictures);
  // This call sizes the area and places the buttons; until it runs, the buttons have no geometry.
  SetExpanded(true);
}

QWidget& SkinDialog::SkinnedArea() {
  return *area_;
}

void SkinDialog::SetMenuBar(QMenuBar* menuBar) {
  // The menu bar's height takes away from the spare height, so the margins are worked out again.
  layout()->setMenuBar(menuBar);
  FitMargins();
}

void SkinDialog::SetDialogSize(QSize size) {
  dialogSize_ = size;
  FitMargins();
}

void SkinDialog::FitMargins() {
  // A default QSize is invalid, so until SetDialogSize is called the margins stay at the zeros set
  // in the constructor.
  if (!dialogSize_.isValid()) return;
  const QWidget* menuBar = layout()->menuBar();
  const int menuHeight = menuBar != nullptr ? menuBar->sizeHint().height() : 0;
  const int spareWidth = std::max(0, dialogSize_.width() - kSkinSize.width());
  const int spareHeight = std::max(0, dialogSize_.height() - menuHeight - kSkinSize.height());
  // For example, a 301 x 450 request with a 20-pixel menu gives a spare width of 39, split 19 left
  // and 20 right, and 450 - 20 - 388 = 42 at the bottom; the top margin stays 0 so the skin sits
  // directly under the menu.
  layout()->setContentsMargins(spareWidth / 2, 0, spareWidth - spareWidth / 2, spareHeight);
  // Activating now applies the new margins and, through the fixed-size constraint, resizes the
  // dialog at once.
  layout()->activate();
}

bool SkinDialog::SetStatusText(unsigned line, const QString& text, bool invalidate) {
  // The line number is unsigned, so a negative value wraps to a large one and is rejected here.
  if (line >= kStatusLineCount) return false;
  status_[line] = text;
  if (invalidate) {
    // The rectangle is computed from the area's current size, so it follows the lines when they
    // move up in the collapsed state.
    area_->update(StatusLineRect(static_cast<int>(line), area_->width(), area_->height()));
  }
  return true;
}

QString SkinDialog::StatusText(unsigned line) const {
  return line < kStatusLineCount ? status_[line] : QString();
}

void SkinDialog::SetStatistics(int gamesPlayed, int gamesWon) {
  if (gamesPlayed == gamesPlayed_ && gamesWon == gamesWon_) return;
  gamesPlayed_ = gamesPlayed;
  gamesWon_ = gamesWon;
  // The whole area is repainted because the statistics text is drawn unclipped and can reach past
  // its box.
  area_->update();
}

QString SkinDialog::StatisticsText() const {
  // For example, 3 games and 1 win gives "Games: 3          Won: 1".
  return QStringLiteral("Games: %1          Won: %2").arg(gamesPlayed_).arg(gamesWon_);
}

void SkinDialog::SetExpanded(bool expanded) {
  expanded_ = expanded;
  view_->setVisible(expanded);
  // Collapsed, the area is 388 - 292 = 96 pixels tall.
  area_->setFixedSize(kSkinSize.width(),
                      expanded ? kSkinSize.height() : kSkinSize.height() - kCollapseOffset);
  // PlaceButtons reads expanded_, so it must run after expanded_ is set.
  PlaceButtons();
  collapse_->LoadBitmaps(expanded ? kCollapsePictures : kExpandPictures);
  layout()->activate();
  area_->update();
}

void SkinDialog::PlaceButtons() {
  // Collapsed, everything moves up by 292; for example, Show Hint goes from y 296 to y 4.
  const QPoint shift(0, expanded_ ? 0 : -kCollapseOffset);
  showHint_->setGeometry(kShowHintRect.translated(shift));
  playHint_->setGeometry(kPlayHintRect.translated(shift));
  start_->setGeometry(kStartRect.translated(shift));
  collapse_->setGeometry(kCollapseRect.translated(shift));
}

void SkinDialog::PaintSkin(QPainter& painter) const {
  const int w = area_->width();
  const int h = area_->height();
  // Collapsed, the skin shows from the collapse offset down, so its frames and bars stay under
  // the moved buttons and status lines.
  const int firstRow = expanded_ ? 0 : kCollapseOffset;
  // If the skin failed to load, black fills the area so no uncleared pixels show through the
  // opaque widget.
  if (skin_.isNull()) painter.fillRect(area_->rect(), Qt::black);
  // The source rectangle starts at firstRow, so the collapsed 96-pixel area shows skin rows 292 to
  // 387.
  painter.drawImage(QPoint(0, 0), skin_, QRect(0, firstRow, w, h));

  painter.setFont(StatusFont());
  painter.setPen(kStatusTextColour);
  for (int line = 0; line < kStatusLineCount; ++line) {
    const QRect place = StatusLineRect(line, w, h);
    // save and restore keep each line's clip from narrowing the next one; IntersectClip keeps the
    // event region's clip in force.
    painter.save();
    painter.setClipRect(place, Qt::IntersectClip);
    painter.drawText(place, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     status_[static_cast<std::size_t>(line)]);
    painter.restore();
  }

  // Centred on its box and wider than it, the line reaches out equally to both sides.
  painter.setFont(StatisticsFont());
  painter.setPen(kStatisticsColour);
  // StatisticsRect adds 60 to h: expanded, h = 388 gives the box (113, 349)-(142, 365); collapsed,
  // h = 96 gives (113, 57)-(142, 73), which is that same skin row 349 after the 292-row shift.
  painter.drawText(StatisticsRect(h), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                   StatisticsText());
}

}  // namespace brovik::ui

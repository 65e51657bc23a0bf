/*
 * Paints the board view's miniature of the game. CardArt draws one card from the red and black
 * rank strips and the four suit bitmaps. BoardRenderer layers the skin, the columns, the skin's
 * bar again, the free cells and stock slots, the Undo box and the hint markers in that order, each
 * layer covering the one before. BoardView keeps the last picture, repaints only when a different
 * one arrives, and paints it into an offscreen buffer that it copies to the screen.
 */
#include "ui/board_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "ui/art_library.h"
#include "ui/fonts.h"
#include "ui/skin_layout.h"

namespace brovik::ui {
namespace {

// Card miniature colours.
constexpr QColor kCardEdge{0, 0, 0};
constexpr QColor kFaceDownInside{173, 234, 251};
constexpr QColor kClosedLeft{0, 206, 192};
constexpr QColor kClosedRight{255, 130, 3};
constexpr QColor kPlaceholderInside{195, 219, 227};
constexpr QColor kFaceWhite{255, 255, 255};

// Inside a face-up card: the white face, its rounded corners, the rank glyph and suit symbol.
constexpr int kFaceInset = 2;       // white from (x + 2, y + 2) ...
// Through Span, which excludes the end, the white spans x + 2 to x + 14 and y + 2 to y + 25, a 13
// x 24 area.
constexpr QPoint kFaceEnd{15, 26};  // ... to (x + 15, y + 26), edges excluded
constexpr QPoint kGlyphOffset{3, 3};
constexpr QPoint kSuitOffset{3, 16};
constexpr QSize kGlyphSize{11, 13};
// The four outermost pixels of the white face, painted back in the edge colour so the face looks
// rounded.
constexpr std::array<QPoint, 4> kFaceCorners{{{2, 2}, {14, 2}, {14, 25}, {2, 25}}};
// A closed card's back: a dark seam between its two colours.
constexpr int kClosedSeamLeft = 7;
// The seam fill runs from column 7 and the right colour from column 9, so columns 7 and 8 stay
// dark: a two-pixel seam.
constexpr int kClosedRightLeft = 9;

constexpr QColor kUndoEdge{0, 0, 0};
constexpr QColor kUndoInside{255, 255, 255};
constexpr QColor kUndoText{0, 0, 0};

// Where a marker is drawn relative to its point.
constexpr QPoint kSourceMarkerOffset{-3, -4};
constexpr QPoint kDestinationMarkerOffset{-2, 0};

// The rectangle from (left, top) to (right, bottom), right and bottom edges excluded.
QRect Span(int left, int top, int right, int bottom) {
  // For example, Span(2, 2, 15, 26) is the 13 x 24 rectangle at (2, 2).
  return QRect(left, top, right - left, bottom - top);
}

QRect Span(QPoint at, int left, int top, int right, int bottom) {
  return Span(at.x() + left, at.y() + top, at.x() + right, at.y() + bottom);
}

}  // namespace

// The rank strips become RGB32 and are copied as they are, white included. The suits are wrapped
// in TransparentBitmap and later drawn with DrawTransparent.
CardArt::CardArt()
    : redRanks_(LoadBitmap(BitmapId::kRanksRed).convertToFormat(QImage::Format_RGB32)),
      blackRanks_(LoadBitmap(BitmapId::kRanksBlack).convertToFormat(QImage::Format_RGB32)),
      suits_{TransparentBitmap(LoadBitmap(BitmapId::kSuitDiamond)),
             TransparentBitmap(LoadBitmap(BitmapId::kSuitHeart)),
             TransparentBitmap(LoadBitmap(BitmapId::kSuitSpade)),
             TransparentBitmap(LoadBitmap(BitmapId::kSuitClub))} {}

void CardArt::DrawCardMiniature(QPainter& painter, const Card& card, QPoint at) const {
  const int rank = card.rank;
  // A rank below kRankFaceDown draws nothing at all.
  if (rank < kRankFaceDown) return;
  if (rank == kRankFaceDown) {
    painter.fillRect(Span(at, 0, 0, kMiniCardWidth, kMiniFaceDownHeight), kCardEdge);
    // The inside runs down to the strip's last row, so a face-down strip has an edge on three
    // sides only.
    painter.fillRect(Span(at, 1, 1, kMiniCardWidth - 1, kMiniFaceDownHeight), kFaceDownInside);
    return;
  }
  painter.fillRect(Span(at, 0, 0, kMiniCardWidth, kMiniCardHeight), kCardEdge);
  const QRect inside = Span(at, 1, 1, kMiniCardWidth - 1, kMiniCardHeight - 1);
  if (rank == kRankClosed) {
    painter.fillRect(inside, kClosedLeft);
    painter.fillRect(Span(at, kClosedSeamLeft, 1, kMiniCardWidth - 1, kMiniCardHeight - 1),
                     kCardEdge);
    painter.fillRect(Span(at, kClosedRightLeft, 1, kMiniCardWidth - 1, kMiniCardHeight - 1),
                     kClosedRight);
    return;
  }
  if (rank == kRankPlaceholder) {
    painter.fillRect(inside, kPlaceholderInside);
    return;
  }
  // A face. A rank or suit the miniature has no picture for leaves the face blank.
  painter.fillRect(Span(at, kFaceInset, kFaceInset, kFaceEnd.x(), kFaceEnd.y()), kFaceWhite);
  for (QPoint corner : kFaceCorners) painter.fillRect(QRect(at + corner, QSize(1, 1)), kCardEdge);
  if (!IsFaceRank(rank) || card.suit < kSuitDiamonds || card.suit > kSuitClubs) return;
  const bool red = card.suit == kSuitDiamonds || card.suit == kSuitHearts;
  const QImage& strip = red ? redRanks_ : blackRanks_;
  // The glyph n places after kRankAce starts at x = 11n; the third glyph (n = 2) takes x 22 to 32
  // of the strip.
  const QRect glyph(QPoint((rank - kRankAce) * kGlyphSize.width(), 0), kGlyphSize);
  painter.drawImage(at + kGlyphOffset, strip, glyph);
  // Indexed by the suit's distance from kSuitDiamonds, in the order the constructor loaded them:
  // diamond, heart, spade, club.
  suits_[static_cast<std::size_t>(card.suit - kSuitDiamonds)].DrawTransparent(painter,
                                                                              at + kSuitOffset);
}

BoardRenderer::BoardRenderer()
    : skin_(LoadBitmap(BitmapId::kSkin).convertToFormat(QImage::Format_RGB32)),
      sourceMarker_(LoadBitmap(BitmapId::kSourceMarker)),
      destinationMarker_(LoadBitmap(BitmapId::kDestinationMarker)) {}

// The new image is not cleared here; Paint covers every pixel first.
QImage BoardRenderer::Render(const BoardPicture& picture, QSize viewSize) const {
  QImage view(viewSize, QImage::Format_RGB32);
  QPainter painter(&view);
  Paint(painter, picture, viewSize);
  return view;
}

void BoardRenderer::Paint(QPainter& painter, const BoardPicture& picture, QSize viewSize) const {
  const int w = viewSize.width();
  const int h = viewSize.height();
  // The skin behind everything (black beyond its edges, should the view ever be larger).
  painter.fillRect(QRect(QPoint(0, 0), viewSize), Qt::black);
  painter.drawImage(QPoint(0, 0), skin_, QRect(0, 0, w, h));

  if (picture.boardShown) {
    // A count beyond the columns the board holds draws the columns it has.
    const int columns = std::clamp(picture.columnCount, 0, kColumnSlots);
    for (int c = 0; c < columns; ++c) {
      QPoint at = kFirstColumnOrigin + QPoint(c * kColumnPitch, 0);
      for (const Card& card : picture.columns[static_cast<std::size_t>(c)]) {
        cards_.DrawCardMiniature(painter, card, at);
        // A rank at or below kRankFaceDown moves the next card down by kStepAfterFaceDown, and any
        // other card by kStepAfterCard.
        at.ry() += card.rank <= kRankFaceDown ? kStepAfterFaceDown : kStepAfterCard;
      }
    }
  }
  // The bar of the skin again over the ends of long columns.
  if (h > kBarTop) painter.drawImage(QPoint(0, kBarTop), skin_, QRect(0, kBarTop, w, h - kBarTop));
  if (!picture.boardShown) return;

  // The cells and stock slots share one row measured from the view's bottom, so they follow the
  // bottom edge when the height changes.
  const int cardRow = h - kCardRowFromBottom;
  for (int k = 0; k < kCellCount; ++k) {
    const Card& cell = picture.cells[static_cast<std::size_t>(k)];
    // Empty or face-down cells leave the skin showing.
    if (cell.rank > kRankFaceDown) {
      cards_.DrawCardMiniature(painter, cell, QPoint(kFirstCellX + k * kCellPitch, cardRow));
    }
  }
  for (int k = 0; k < kStockSlotCount; ++k) {
    const Card& slot = picture.stockSlots[static_cast<std::size_t>(k)];
    if (slot.rank > kRankFaceDown) {
      cards_.DrawCardMiniature(painter, slot, QPoint(kFirstSlotX + k * kSlotPitch, cardRow));
    }
  }

  // A one-pixel black frame, a white inside, and the caption centred in the inside.
  if (picture.areaLocated) {
    const int top = h - kUndoTopFromBottom;
    const int bottom = h - kUndoBottomFromBottom;
    painter.fillRect(Span(kUndoLeft, top, kUndoRight, bottom), kUndoEdge);
    const QRect inside = Span(kUndoLeft + 1, top + 1, kUndoRight - 1, bottom - 1);
    painter.fillRect(inside, kUndoInside);
    painter.setFont(UndoFont());
    painter.setPen(kUndoText);
    painter.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Undo"));
  }

  // The markers show only when all four conditions hold, each drawn shifted by its own offset from
  // its point.
  if (!picture.autoPlay && picture.showHint && picture.source.IsSet() &&
      picture.destination.IsSet()) {
    sourceMarker_.DrawTransparent(painter,
                                  QPoint(picture.source.x, picture.source.y) + kSourceMarkerOffset);
    destinationMarker_.DrawTransparent(
        painter, QPoint(picture.destination.x, picture.destination.y) + kDestinationMarkerOffset);
  }
}

BoardView::BoardView(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted each time: no erasing first, so repaints do not flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

void BoardView::SetPicture(const BoardPicture& picture) {
  // The defaulted comparison covers every field, so an identical picture causes no repaint.
  if (picture == picture_) return;
  picture_ = picture;
  update();
}

void BoardView::paintEvent(QPaintEvent*) {
  // The buffer is reallocated only when the size changes. Old content does not matter, because
  // Paint overwrites every pixel.
  if (buffer_.size() != size()) buffer_ = QImage(size(), QImage::Format_RGB32);
  {
    QPainter offscreen(&buffer_);
    renderer_.Paint(offscreen, picture_, size());
  }
  QPainter(this).drawImage(QPoint(0, 0), buffer_);
}

}  // namespace brovik::ui

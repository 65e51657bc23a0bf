#include "ui/art/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <QSvgRenderer>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "ui/art/pixel_art.h"
#include "ui/skin_layout.h"

namespace brovik::ui::art {
namespace {

// ---------------------------------------------------------------------------------------------
// Palette

// Sky: slate at the top, a pale wet grey near the horizon.
constexpr QColor kSkyTop{58, 76, 95};
constexpr QColor kSkyMiddle{99, 123, 142};
constexpr QColor kSkyHorizon{150, 170, 183};
constexpr QColor kCloudShadow{38, 48, 60, 150};
constexpr QColor kCloudLight{205, 214, 223, 55};
constexpr QColor kFarHills{76, 101, 112, 150};
constexpr QColor kNearHills{52, 78, 86, 190};
constexpr QColor kRain{226, 236, 246};

// The bar and the deck of buttons below it: wet slate.
constexpr QColor kBarLight{62, 87, 98};
constexpr QColor kBarDark{36, 57, 66};
constexpr QColor kBarHighlight{128, 158, 170};
constexpr QColor kDeckTop{45, 68, 78};
constexpr QColor kDeckBottom{33, 52, 60};
constexpr QColor kSeam{20, 32, 38};

// Recessed panels of the bar and the frames round the buttons.
constexpr QColor kRecess{26, 42, 49};
constexpr QColor kRecessShadow{14, 23, 28};
constexpr QColor kRecessRim{92, 120, 131};
// The inside of a button frame; button pictures paint their corners in it.
constexpr QColor kFrameInside{20, 33, 39};

// Grass and the earth under the status bars.
constexpr QColor kGrassLight{150, 196, 96};
constexpr QColor kGrassDark{104, 156, 60};
constexpr QColor kBladeDark{70, 118, 40};
constexpr QColor kBladeLight{178, 214, 120};
constexpr QColor kEarth{58, 52, 45};
constexpr QColor kEarthDark{40, 36, 31};

// Status bars: pale and sunken, so black text reads well.
constexpr QColor kStatusTop{234, 239, 242};
constexpr QColor kStatusBottom{210, 219, 225};
constexpr QColor kStatusShade{88, 100, 108};
constexpr QColor kStatusLight{250, 252, 253};

// Markers and card inks.
constexpr QColor kMarkerKey{255, 0, 255};
constexpr QColor kSourceFill{40, 110, 230};
constexpr QColor kSourceLight{120, 180, 255};
constexpr QColor kSourceEdge{10, 30, 90};
constexpr QColor kDestinationFill{225, 38, 38};
constexpr QColor kDestinationLight{255, 140, 120};
constexpr QColor kDestinationEdge{95, 10, 10};
constexpr QColor kCardWhite{255, 255, 255};
constexpr QColor kRedInk{200, 18, 30};
constexpr QColor kBlackInk{0, 0, 0};

// Fixed seeds, so that the rain and the grass fall the same way on every build.
constexpr std::uint32_t kRainSeed = 577;
constexpr std::uint32_t kGrassSeed = 350;

// A number in [low, high] from the generator's raw output (the standard distributions are not
// the same on every library, the raw engine is).
int Pick(std::mt19937& random, int low, int high) {
  return low + static_cast<int>(random() % static_cast<std::uint32_t>(high - low + 1));
}

QColor WithAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

// ---------------------------------------------------------------------------------------------
// Skin

constexpr int kRainStreaks = 150;
constexpr int kGrassBlades = 150;
constexpr qreal kPanelRadius = 4;
constexpr qreal kFrameRadius = 6;
constexpr qreal kStatusRadius = 3;

// A panel set into the surface: a dark rim above, a light rim below.
void PaintRecess(QPainter& p, const QRectF& r, qreal radius) {
  p.setPen(Qt::NoPen);
  p.setBrush(kRecessRim);
  p.drawRoundedRect(r.translated(0, 1), radius, radius);
  p.setBrush(kRecessShadow);
  p.drawRoundedRect(r, radius, radius);
  p.setBrush(kRecess);
  p.drawRoundedRect(r.adjusted(0, 1.5, 0, 0), radius, radius);
}

void PaintSky(QPainter& p) {
  const QRect sky(0, 0, kSkinSize.width(), kBarTop);
  QLinearGradient fall(0, 0, 0, kBarTop);
  fall.setColorAt(0, kSkyTop);
  fall.setColorAt(0.55, kSkyMiddle);
  fall.setColorAt(1, kSkyHorizon);
  p.fillRect(sky, fall);

  p.save();
  p.setClipRect(sky);
  p.setPen(Qt::NoPen);
  // Heavy clouds along the top, each a soft dark blob with a paler rim above.
  struct Cloud {
    QPointF centre;
    qreal rx, ry;
  };
  constexpr std::array<Cloud, 7> clouds{{{{20, 8}, 60, 30},
                                         {{90, 0}, 70, 34},
                                         {{165, 10}, 64, 28},
                                         {{240, 2}, 70, 36},
                                         {{55, 40}, 50, 18},
                                         {{200, 44}, 56, 18},
                                         {{130, 36}, 40, 14}}};
  for (const Cloud& c : clouds) {
    // A round soft blob squeezed to the cloud's shape, so it fades out on every side.
    auto blob = [&](QPointF centre, QColor colour) {
      p.save();
      p.translate(centre);
      p.scale(1, c.ry / c.rx);
      QRadialGradient fade(QPointF(0, 0), c.rx);
      fade.setColorAt(0, colour);
      fade.setColorAt(1, WithAlpha(colour, 0));
      p.setBrush(fade);
      p.drawEllipse(QPointF(0, 0), c.rx, c.rx);
      p.restore();
    };
    blob(c.centre - QPointF(0, c.ry * 0.35), kCloudLight);
    blob(c.centre, kCloudShadow);
  }
  // Hills on the horizon, far and near.
  QPainterPath far;
  far.moveTo(0, 222);
  far.cubicTo(50, 200, 90, 214, 130, 210);
  far.cubicTo(170, 206, 210, 196, 262, 214);
  far.lineTo(262, kBarTop);
  far.lineTo(0, kBarTop);
  p.setBrush(kFarHills);
  p.drawPath(far);
  QPainterPath near;
  near.moveTo(0, 238);
  near.cubicTo(40, 226, 80, 240, 120, 236);
  near.cubicTo(170, 230, 220, 226, 262, 236);
  near.lineTo(262, kBarTop);
  near.lineTo(0, kBarTop);
  p.setBrush(kNearHills);
  p.drawPath(near);
  // Rain: thin slanting streaks, fainter further down.
  std::mt19937 random(kRainSeed);
  for (int i = 0; i < kRainStreaks; ++i) {
    const int x = Pick(random, -10, kSkinSize.width() + 10);
    const int y = Pick(random, -8, kBarTop);
    const int length = Pick(random, 6, 13);
    const int alpha = Pick(random, 40, 95) * (kBarTop + 60 - y) / (kBarTop + 60);
    p.setPen(QPen(WithAlpha(kRain, alpha), 1.0));
    p.drawLine(QPointF(x + 0.5, y + 0.5), QPointF(x + 0.5 - length * 0.28, y + 0.5 + length));
  }
  p.restore();
}

void PaintBar(QPainter& p) {
  const int w = kSkinSize.width();
  QLinearGradient shade(0, kBarTop, 0, kCollapseOffset);
  shade.setColorAt(0, kBarLight);
  shade.setColorAt(1, kBarDark);
  p.fillRect(QRect(0, kBarTop, w, kCollapseOffset - kBarTop), shade);
  p.fillRect(QRect(0, kBarTop, w, 1), kBarHighlight);

  // Three recessed panels under the Undo box, the free cells and the stock slots.
  const int cardTop = kBoardViewRect.height() - kCardRowFromBottom;
  const int undoTop = kBoardViewRect.height() - kUndoTopFromBottom;
  const int undoBottom = kBoardViewRect.height() - kUndoBottomFromBottom;
  constexpr int kMargin = 3;  // panel around what it carries
  PaintRecess(
      p,
      QRectF(kUndoLeft - kMargin - 1, undoTop - kMargin - 1,
             kUndoRight - kUndoLeft + 2 * kMargin + 2, undoBottom - undoTop + 2 * kMargin + 1),
      kPanelRadius);
  PaintRecess(p,
              QRectF(kFirstCellX - kMargin - 1, cardTop - kMargin,
                     kCellPitch + kMiniCardWidth + 2 * kMargin + 2, kMiniCardHeight + 2 * kMargin),
              kPanelRadius);
  PaintRecess(
      p,
      QRectF(kFirstSlotX - kMargin - 1, cardTop - kMargin,
             4 * kSlotPitch + kMiniCardWidth + 2 * kMargin + 2, kMiniCardHeight + 2 * kMargin),
      kPanelRadius);
}

void PaintDeck(QPainter& p) {
  const int w = kSkinSize.width();
  QLinearGradient shade(0, kCollapseOffset, 0, kGrassTop);
  shade.setColorAt(0, kDeckTop);
  shade.setColorAt(1, kDeckBottom);
  p.fillRect(QRect(0, kCollapseOffset, w, kGrassTop - kCollapseOffset), shade);
  p.fillRect(QRect(0, kCollapseOffset, w, 1), kSeam);

  for (const QRect& button : {kShowHintRect, kPlayHintRect, kStartRect, kCollapseRect}) {
    const QRectF frame = QRectF(button).adjusted(-kButtonFrameWidth, -kButtonFrameWidth,
                                                 kButtonFrameWidth, kButtonFrameWidth);
    p.setPen(Qt::NoPen);
    p.setBrush(kRecessRim);
    p.drawRoundedRect(frame.adjusted(-1, -1, 1, 1), kFrameRadius + 1, kFrameRadius + 1);
    p.setBrush(kFrameInside);
    p.drawRoundedRect(frame, kFrameRadius, kFrameRadius);
  }
}

void PaintGrass(QPainter& p) {
  const int w = kSkinSize.width();
  QLinearGradient shade(0, kGrassTop, 0, kStatusBarsTop);
  shade.setColorAt(0, kGrassLight);
  shade.setColorAt(1, kGrassDark);
  p.fillRect(QRect(0, kGrassTop, w, kStatusBarsTop - kGrassTop), shade);

  // Tufts along the top edge reach up into the deck, behind the button frames; a few blades at
  // the foot. The middle of the strip stays smooth for the statistics line.
  QRegion open(QRect(0, kCollapseOffset, w, kSkinSize.height() - kCollapseOffset));
  for (const QRect& button : {kShowHintRect, kPlayHintRect, kStartRect, kCollapseRect}) {
    const int rim = kButtonFrameWidth + 1;
    open -= button.adjusted(-rim, -rim, rim, rim);
  }
  p.save();
  p.setClipRegion(open);
  std::mt19937 random(kGrassSeed);
  for (int i = 0; i < kGrassBlades; ++i) {
    const bool top = i % 3 != 0;
    const int x = Pick(random, 0, w - 1);
    const int base = top ? kGrassTop + Pick(random, 1, 3) : kStatusBarsTop + 1;
    const int height = top ? Pick(random, 3, 7) : Pick(random, 2, 4);
    const int lean = Pick(random, -2, 2);
    const QColor ink = i % 2 == 0 ? kBladeDark : kBladeLight;
    p.setPen(QPen(WithAlpha(ink, Pick(random, 150, 230)), 1.0));
    QPainterPath blade;
    blade.moveTo(x + 0.5, base);
    blade.quadTo(x + 0.5, base - height * 0.6, x + 0.5 + lean, base - height);
    p.setBrush(Qt::NoBrush);
    p.drawPath(blade);
  }
  p.restore();
}

void PaintStatusBars(QPainter& p) {
  const int w = kSkinSize.width();
  const int h = kSkinSize.height();
  QLinearGradient soil(0, kStatusBarsTop, 0, h);
  soil.setColorAt(0, kEarth);
  soil.setColorAt(1, kEarthDark);
  p.fillRect(QRect(0, kStatusBarsTop, w, h - kStatusBarsTop), soil);

  // Each bar wraps its status line with a little room on every side.
  constexpr int kRoomLeft = 4;
  constexpr int kRoomAbove = 2;
  const QRect line0 = StatusLineRect(0, w, h);
  const QRect line1 = StatusLineRect(1, w, h);
  const int top = line0.top() - kRoomAbove;
  const int bottom = line0.bottom() + kRoomAbove;
  const QRectF bars[] = {QRectF(line0.left() - kRoomLeft - 0.5, top - 0.5,
                                line0.width() + 2 * kRoomLeft, bottom - top + 1),
                         QRectF(line1.left() - kRoomLeft - 0.5, top - 0.5,
                                w - 1 - (line1.left() - kRoomLeft), bottom - top + 1)};
  for (const QRectF& bar : bars) {
    p.setPen(Qt::NoPen);
    p.setBrush(kStatusLight);
    p.drawRoundedRect(bar.translated(0.5, 1), kStatusRadius, kStatusRadius);
    p.setBrush(kStatusShade);
    p.drawRoundedRect(bar.translated(-0.5, -0.5), kStatusRadius, kStatusRadius);
    QLinearGradient face(0, bar.top(), 0, bar.bottom());
    face.setColorAt(0, kStatusTop);
    face.setColorAt(1, kStatusBottom);
    p.setBrush(face);
    p.drawRoundedRect(bar, kStatusRadius, kStatusRadius);
  }
}

// ---------------------------------------------------------------------------------------------
// Buttons

struct ToneColours {
  QColor top, bottom, edge;
};

ToneColours ColoursOf(ButtonTone tone) {
  switch (tone) {
    case ButtonTone::kHint:
      return {{104, 170, 232}, {44, 106, 172}, {24, 66, 112}};
    case ButtonTone::kPlayHint:
      return {{92, 200, 204}, {30, 130, 140}, {16, 82, 90}};
    case ButtonTone::kAutoPlay:
      return {{128, 206, 92}, {60, 140, 42}, {36, 92, 26}};
    case ButtonTone::kStop:
      return {{236, 122, 108}, {176, 56, 44}, {112, 34, 26}};
    case ButtonTone::kLayout:
      return {{160, 178, 192}, {88, 110, 128}, {52, 68, 80}};
  }
  return {};
}

constexpr ToneColours kDisabledColours{{190, 196, 200}, {140, 148, 154}, {96, 104, 110}};
constexpr QColor kCaptionDisabled{102, 110, 116};
constexpr QColor kCaptionDisabledLight{214, 219, 222};
constexpr qreal kButtonRadius = 5;
constexpr int kCaptionPixelSize = 11;
constexpr int kPressedDarker = 118;  // QColor::darker factor of a pressed button
constexpr QColor kPressedShadow{0, 0, 0, 60};
constexpr QColor kGloss{255, 255, 255, 55};
constexpr QColor kDisabledGloss{255, 255, 255, 35};
constexpr QColor kInnerRim{255, 255, 255, 70};
constexpr QColor kCaptionShadow{0, 0, 0, 120};
constexpr qreal kPressedShadowHeight = 3;

QFont CaptionFont() {
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")});
  font.setPixelSize(kCaptionPixelSize);
  font.setWeight(QFont::Bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

}  // namespace

QImage DrawSkin() {
  QImage skin(kSkinSize, QImage::Format_RGB32);
  QPainter p(&skin);
  p.setRenderHint(QPainter::Antialiasing);
  PaintSky(p);
  PaintBar(p);
  PaintDeck(p);
  PaintGrass(p);
  PaintStatusBars(p);
  p.end();
  return skin.convertToFormat(QImage::Format_RGB888);
}

QImage DrawButton(const QString& caption, ButtonTone tone, ButtonLook look) {
  QImage picture(kButtonSize, QImage::Format_RGB32);
  picture.fill(kFrameInside);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  const ToneColours c = look == ButtonLook::kDisabled ? kDisabledColours : ColoursOf(tone);
  const QRectF body(0.5, 0.5, kButtonSize.width() - 1, kButtonSize.height() - 1);
  QLinearGradient face(0, 0, 0, kButtonSize.height());
  if (look == ButtonLook::kPressed) {
    face.setColorAt(0, c.bottom.darker(kPressedDarker));
    face.setColorAt(1, c.top.darker(kPressedDarker));
  } else {
    face.setColorAt(0, c.top);
    face.setColorAt(1, c.bottom);
  }
  p.setPen(QPen(c.edge, 1.0));
  p.setBrush(face);
  p.drawRoundedRect(body, kButtonRadius, kButtonRadius);

  // A glossy upper half and a light inner rim on a raised button; a shadow inside a pressed one.
  p.setPen(Qt::NoPen);
  if (look == ButtonLook::kPressed) {
    p.setBrush(kPressedShadow);
    p.drawRoundedRect(QRectF(1.5, 1.5, body.width() - 2, kPressedShadowHeight), 2, 2);
  } else {
    p.setBrush(look == ButtonLook::kDisabled ? kDisabledGloss : kGloss);
    p.drawRoundedRect(QRectF(1.5, 1.5, body.width() - 2, body.height() / 2 - 1), kButtonRadius - 1,
                      kButtonRadius - 1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInnerRim, 1.0));
    p.drawRoundedRect(body.adjusted(1, 1, -1, -1), kButtonRadius - 1, kButtonRadius - 1);
  }

  p.setFont(CaptionFont());
  const QRect text =
      look == ButtonLook::kPressed ? picture.rect().translated(1, 1) : picture.rect();
  if (look == ButtonLook::kDisabled) {
    p.setPen(kCaptionDisabledLight);
    p.drawText(text.translated(0, 1), Qt::AlignCenter, caption);
    p.setPen(kCaptionDisabled);
    p.drawText(text, Qt::AlignCenter, caption);
  } else {
    p.setPen(kCaptionShadow);
    p.drawText(text.translated(0, 1), Qt::AlignCenter, caption);
    p.setPen(Qt::white);
    p.drawText(text, Qt::AlignCenter, caption);
  }
  p.end();
  return picture.convertToFormat(QImage::Format_RGB888);
}

namespace {

constexpr int kMarkerSize = 23;
constexpr int kTriangleCentre = 11;    // column of the tip
constexpr int kTriangleHalfBase = 10;  // the base spans columns 1 to 21
constexpr int kTriangleHeight = 16;    // rows from base to tip
constexpr int kTriangleFirstRow = 1;   // row 0 and column 0 stay the key colour

// A triangle drawn row by row without smoothing, so that no pixel blends into the key colour:
// a dark edge, a light band along the base and a solid fill. pointsDown puts the base at the top.
QImage DrawTriangleMarker(bool pointsDown, QColor fill, QColor light, QColor edge) {
  QImage marker(kMarkerSize, kMarkerSize, QImage::Format_RGB888);
  marker.fill(kMarkerKey);
  for (int step = 0; step <= kTriangleHeight; ++step) {
    // step 0 is the base, kTriangleHeight the tip.
    const int row =
        pointsDown ? kTriangleFirstRow + step : kTriangleFirstRow + kTriangleHeight - step;
    const int half =
        (kTriangleHalfBase * (kTriangleHeight - step) + kTriangleHeight / 2) / kTriangleHeight;
    for (int dx = -half; dx <= half; ++dx) {
      const bool rim = dx == -half || dx == half || step == 0 || step == kTriangleHeight;
      const bool band = step <= 3 && std::abs(dx) < half - 1;
      marker.setPixelColor(kTriangleCentre + dx, row, rim ? edge : band ? light : fill);
    }
  }
  return marker;
}

constexpr int kSuitWidth = 11;
constexpr int kSuitHeight = 9;
constexpr int kSuitLeft = 1;  // the nine-pixel drawing sits one pixel in from the left
constexpr int kGlyphWidth = 11;
constexpr int kGlyphHeight = 13;
constexpr int kStripHeight = 14;

void PutPixels(QImage& image, const PixelRows& rows, QPoint origin, QColor ink) {
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    const std::string_view row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      if (row[static_cast<std::size_t>(x)] == '#') image.setPixelColor(origin + QPoint(x, y), ink);
    }
  }
}

}  // namespace

QImage DrawSourceMarker() {
  return DrawTriangleMarker(true, kSourceFill, kSourceLight, kSourceEdge);
}

QImage DrawDestinationMarker() {
  return DrawTriangleMarker(false, kDestinationFill, kDestinationLight, kDestinationEdge);
}

QImage DrawSuit(Suit suit) {
  QImage symbol(kSuitWidth, kSuitHeight, QImage::Format_RGB888);
  symbol.fill(kCardWhite);
  switch (suit) {
    case Suit::kDiamond:
      PutPixels(symbol, kDiamond, QPoint(kSuitLeft, 0), kRedInk);
      break;
    case Suit::kHeart:
      PutPixels(symbol, kHeart, QPoint(kSuitLeft, 0), kRedInk);
      break;
    case Suit::kSpade:
      PutPixels(symbol, kSpade, QPoint(kSuitLeft, 0), kBlackInk);
      break;
    case Suit::kClub:
      PutPixels(symbol, kClub, QPoint(kSuitLeft, 0), kBlackInk);
      break;
  }
  return symbol;
}

QImage DrawRankStrip(Ink ink) {
  QImage strip(kGlyphWidth * static_cast<int>(kRankGlyphs.size()), kStripHeight,
               QImage::Format_RGB888);
  strip.fill(kCardWhite);
  const QColor colour = ink == Ink::kRed ? kRedInk : kBlackInk;
  for (int i = 0; i < static_cast<int>(kRankGlyphs.size()); ++i) {
    PutPixels(strip, kRankGlyphs[static_cast<std::size_t>(i)], QPoint(i * kGlyphWidth, 0), colour);
  }
  static_assert(kStripHeight > kGlyphHeight);
  return strip;
}

QImage DrawIcon(QSvgRenderer& drawing, int size) {
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  drawing.render(&p, QRectF(0, 0, size, size));
  p.end();
  return icon;
}

}  // namespace brovik::ui::art

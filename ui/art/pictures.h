#pragma once
// Brovik's own pictures, drawn with QPainter: the dialog's skin, the button pictures, the board
// view's markers, suit symbols and rank strips, and the application icon. Every picture is a
// pure function of this code (and of the fonts named in it), so the build draws the same pixels
// every time.

#include <QImage>
#include <QString>

class QSvgRenderer;

namespace brovik::ui::art {

// 262 x 388: rainy sky, the bar of cells and slots, the button frames, grass, status bars.
QImage DrawSkin();

enum class ButtonLook { kNormal, kPressed, kDisabled };
// The colour family of a button: what it does at a glance.
enum class ButtonTone { kHint, kPlayHint, kAutoPlay, kStop, kLayout };

// 76 x 24 with the caption drawn in.
QImage DrawButton(const QString& caption, ButtonTone tone, ButtonLook look);

// 23 x 23 triangles on a key colour at the top-left corner: the source marker points down at
// the card to move, the destination marker points up at the place it goes.
QImage DrawSourceMarker();
QImage DrawDestinationMarker();

enum class Suit { kDiamond, kHeart, kSpade, kClub };
// 11 x 9 on the card's white face, which is also the key colour at the top-left corner.
QImage DrawSuit(Suit suit);

enum class Ink { kRed, kBlack };
// 143 x 14: thirteen 11 x 13 glyphs A, 2 to 10, J, Q, K on white, then one white row.
QImage DrawRankStrip(Ink ink);

// The application icon at size x size from its drawing.
QImage DrawIcon(QSvgRenderer& drawing, int size);

}  // namespace brovik::ui::art

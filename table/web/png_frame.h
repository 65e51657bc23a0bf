#pragma once
// PNG encoding of a rectangle of the table's picture, for the frames of frame_message.h.

#include <QByteArray>

#include "platform/image.h"
#include "table/web/frame_message.h"

namespace brovik::table::web {

// The pixels of `rect` (inside `image`) as a 24-bit PNG without a colour profile or gamma, so
// that a browser draws the exact bytes.
QByteArray EncodePng(const Image& image, const PixelRect& rect);

}  // namespace brovik::table::web

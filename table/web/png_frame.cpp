#include "table/web/png_frame.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace brovik::table::web {

namespace {

// Qt's PNG quality: lower is smaller and slower. The table's flat colours compress well even at
// zlib's fast levels, and the frames only travel over the loopback interface.
constexpr int kPngQuality = 80;

}  // namespace

QByteArray EncodePng(const Image& image, const PixelRect& rect) {
  const auto stride = static_cast<qsizetype>(image.Width()) * Image::kBytesPerPixel;
  const std::uint8_t* first =
      image.Row(rect.top) + static_cast<std::size_t>(rect.left) * Image::kBytesPerPixel;
  const QImage view(first, rect.width, rect.height, stride, QImage::Format_RGB888);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setQuality(kPngQuality);
  writer.write(view);
  return png;
}

}  // namespace brovik::table::web

#pragma once
// The page's part in tests of the served table: a WebSocket client that puts each frame on its
// canvas (an Image) and acknowledges it, and keeps the texts and the close it receives.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QUrl>
#include <QWebSocket>
#include <span>
#include <string>
#include <vector>

#include "platform/image.h"
#include "table/web/frame_message.h"

namespace brovik::table::web {

inline constexpr int kWaitMs = 10000;  // generous: the sanitizer build on a shared machine is slow

// The page's part: puts each frame on its canvas and, unless told otherwise, acknowledges it.
class PageClient {
 public:
  explicit PageClient(const QString& origin = {}) : socket_(origin) {
    QObject::connect(&socket_, &QWebSocket::binaryMessageReceived, &socket_,
                     [this](const QByteArray& m) { OnFrame(m); });
    QObject::connect(&socket_, &QWebSocket::textMessageReceived, &socket_,
                     [this](const QString& m) { texts.push_back(m.toStdString()); });
    QObject::connect(&socket_, &QWebSocket::disconnected, &socket_, [this] { closed = true; });
  }

  bool Open(std::uint16_t port) {
    socket_.open(QUrl(QString("ws://127.0.0.1:%1/socket").arg(port)));
    return QTest::qWaitFor(
               [&] { return socket_.state() == QAbstractSocket::ConnectedState || closed; },
               kWaitMs) &&
           !closed;
  }
  void Send(const QString& text) { socket_.sendTextMessage(text); }
  void SendBinary(const QByteArray& data) { socket_.sendBinaryMessage(data); }
  bool WaitForFrames(int count) {
    return QTest::qWaitFor([&] { return static_cast<int>(headers.size()) >= count; }, kWaitMs);
  }
  bool WaitForText(std::size_t count) {
    return QTest::qWaitFor([&] { return texts.size() >= count; }, kWaitMs);
  }
  bool WaitForClose() {
    return QTest::qWaitFor([&] { return closed; }, kWaitMs);
  }
  void Ack() { Send(QString("ack %1").arg(headers.back().frame)); }
  QWebSocket& Socket() { return socket_; }

  bool autoAck = true;
  Image canvas;
  std::vector<FrameHeader> headers;
  std::vector<std::string> texts;
  bool closed = false;

 private:
  void OnFrame(const QByteArray& message) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.constData());
    const std::optional<FrameHeader> header =
        DecodeFrameHeader(std::span(bytes, static_cast<std::size_t>(message.size())));
    ASSERT_TRUE(header);
    const QImage png = QImage::fromData(message.mid(kFrameHeaderBytes), "PNG")
                           .convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(png.width(), header->rect.width);
    ASSERT_EQ(png.height(), header->rect.height);
    if (canvas.Width() != header->canvasWidth || canvas.Height() != header->canvasHeight) {
      canvas = Image(header->canvasWidth, header->canvasHeight);
    }
    for (int y = 0; y < png.height(); ++y) {
      const uchar* row = png.constScanLine(y);
      for (int x = 0; x < png.width(); ++x) {
        canvas.Set(header->rect.left + x, header->rect.top + y,
                   Rgb{row[3 * x], row[3 * x + 1], row[3 * x + 2]});
      }
    }
    headers.push_back(*header);
    if (autoAck) Ack();
  }

  QWebSocket socket_;
};

}  // namespace brovik::table::web

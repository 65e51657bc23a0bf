#pragma once
// The practice table served as a web page on the loopback interface. The page (embedded at
// build time) draws the frames this server sends, pixel for pixel, and sends the mouse and the
// table's keys back (page_message.h); the game runs here, in the table.
//
// One page plays at a time: a page that connects takes the table over, and the page it replaces
// is told so and closed. Requests not addressed to this server by name, from another site's
// page, or for another path are refused (request_check.h). A page that floods the server or
// keeps sending what it does not understand is closed with the reason; oversized messages are
// refused by the WebSocket layer before they are read.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebSocketProtocol>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/image.h"
#include "table/table.h"
#include "table/web/message_budget.h"

class QWebSocket;

namespace brovik::table::web {

// What the server logs: refusals, pages coming and going, and the figures of each page's session.
using ServerLog = std::function<void(const std::string& line)>;

inline constexpr int kServerTickMs = 50;  // how often the table's clock is moved on
// A page may send this many messages at once and this many a second on average; a page that
// draws at 240 frames a second and sends one move per frame stays far below.
inline constexpr int kMessageBurst = 1000;
inline constexpr int kMessagesPerSecond = 1000;
// Messages the page does not understand are answered with the reason, up to this many; then the
// page is closed.
inline constexpr int kMaxRefusedMessages = 20;

// The figures of one page's session, for the log.
struct SessionStats {
  int messages = 0;
  int frames = 0;
  std::int64_t frameBytes = 0;
  double encodeMsTotal = 0;  // rendering, comparing and PNG encoding
  double encodeMsMax = 0;
  int roundTrips = 0;           // frames acknowledged
  double roundTripMsTotal = 0;  // from sending a frame to its acknowledgement (drawn)
  double roundTripMsMax = 0;
};

std::string FormatSessionStats(const SessionStats& stats);

class TableServer : public QAbstractHttpServer {
 public:
  explicit TableServer(TableOptions options, ServerLog log = {});
  // Serves a table as it is (tests begin from a state of their choice).
  explicit TableServer(Table table, ServerLog log = {});
  ~TableServer() override;

  // Listens on 127.0.0.1, and on ::1 where the machine has it, at `port` (0: a free port chosen
  // by the system). False with a message in `error` when the port cannot be had.
  bool Listen(std::uint16_t port, std::string& error);
  std::uint16_t Port() const { return port_; }
  // The address to open in a browser.
  std::string Url() const;

  const Table& GetTable() const { return table_; }
  bool HasPage() const { return session_ != nullptr; }
  // The figures of the page playing now (empty without one).
  SessionStats CurrentStats() const;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Session;

  void AcceptPages();
  void OnText(QWebSocket* socket, const QString& text);
  void OnBinary(QWebSocket* socket);
  void OnDisconnected(QWebSocket* socket);
  // Counts a message against the page's budget; false when the page was closed for flooding.
  bool Admit();
  void RefuseMessage(std::string_view reason);
  void EndSession(bool closeSocket, QWebSocketProtocol::CloseCode closeCode, const QString& reason);
  void Changed();
  void SendFrame();
  void Log(const std::string& line) const;

  Table table_;
  ServerLog log_;
  QByteArray page_;
  std::uint16_t port_ = 0;
  std::unique_ptr<Session> session_;
  bool dirty_ = true;  // the table may look different from the page's last frame
  QTimer frameTimer_;  // sends a frame once the messages at hand are handled
  QTimer tickTimer_;
  QElapsedTimer tableClock_;
  QElapsedTimer uptime_;  // the message budget's clock
};

}  // namespace brovik::table::web

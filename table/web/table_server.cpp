/*
 * Runs the table for one browser page at a time over HTTP and a WebSocket on the loopback
 * interface. Every request is judged by Judge against the rules of request_check.h: handleRequest
 * serves the page or leaves the handshake to the WebSocket layer, and missingHandler writes the
 * refusals. AcceptPages turns each new socket into the one Session, ending the previous session
 * first. Text messages pass the message budget in Admit, are parsed and applied to table_, and
 * then call Changed. Changed marks dirty_ and starts the zero-delay frame timer, and SendFrame
 * sends only the changed rectangle, then waits for the page's ack before it sends again.
 * EndSession is where every session ends.
 */
#include "table/web/table_server.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <variant>

#include "table/table_renderer.h"
#include "table/web/frame_message.h"
#include "table/web/page_message.h"
#include "table/web/png_frame.h"
#include "table/web/request_check.h"

namespace brovik::table::web {

namespace {

constexpr char kPageResource[] = ":/brovik/table/web/index.html";
// A page that is closed gets this long to take the close message before its socket is cut.
constexpr int kCloseGraceMs = 2000;
constexpr double kBytesPerKilobyte = 1024.0;

// The request's facts for the rules of request_check.h. A header that holds one value and is
// sent twice is ambiguous: the request is then judged as if both were wrong.
RequestVerdict Judge(const QHttpServerRequest& request, std::uint16_t port) {
  std::optional<QByteArray> host;
  std::optional<QByteArray> origin;
  std::optional<QByteArray> upgrade;
  std::optional<QByteArray> connection;
  bool duplicated = false;
  // A header seen a second time sets duplicated; the later value overwrites the earlier, but
  // neither is trusted.
  for (const auto& [name, value] : request.headers()) {
    std::optional<QByteArray>* target = nullptr;
    if (name.compare("host", Qt::CaseInsensitive) == 0) target = &host;
    if (name.compare("origin", Qt::CaseInsensitive) == 0) target = &origin;
    if (name.compare("upgrade", Qt::CaseInsensitive) == 0) target = &upgrade;
    if (name.compare("connection", Qt::CaseInsensitive) == 0) target = &connection;
    if (!target) continue;
    if (*target) duplicated = true;
    *target = value.trimmed();
  }
  const auto view = [](const std::optional<QByteArray>& v) -> std::optional<std::string_view> {
    if (!v) return std::nullopt;
    return std::string_view(v->constData(), static_cast<std::size_t>(v->size()));
  };
  const QByteArray path = request.url().path().toUtf8();
  // facts views the local byte arrays. They stay alive until CheckRequest has returned, and the
  // verdict's reasons are literals, so nothing it returns points into them.
  RequestFacts facts;
  facts.method =
      request.method() == QHttpServerRequest::Method::Get ? HttpMethod::kGet : HttpMethod::kOther;
  facts.path = std::string_view(path.constData(), static_cast<std::size_t>(path.size()));
  // With a duplicated header there is no Host, and so the request gets a 403. An empty Origin can
  // never be this server's, and the request is never an upgrade.
  facts.host = duplicated ? std::nullopt : view(host);
  facts.origin = duplicated ? std::optional<std::string_view>(std::string_view()) : view(origin);
  facts.websocketUpgrade = !duplicated && IsWebSocketUpgrade(view(upgrade), view(connection));
  return CheckRequest(facts, port);
}

}  // namespace

struct TableServer::Session {
  std::unique_ptr<QWebSocket> socket;
  // A fresh budget for each page, so a page that takes over does not inherit what the last one
  // spent.
  MessageBudget budget{kMessageBurst, kMessagesPerSecond};
  Image shown;              // the picture as the page has it
  // Frames are numbered from 1: SendFrame sends this value plus one and stores it here, and an ack
  // must name it.
  std::uint32_t frame = 0;  // the last frame sent
  bool awaitingAck = false;
  QElapsedTimer sentAt;
  // Messages answered with a refusal so far; RefuseMessage closes the page once it passes
  // kMaxRefusedMessages.
  int refused = 0;
  SessionStats stats;
};

std::string FormatSessionStats(const SessionStats& s) {
  // Dividing by at least one keeps a session with no frames or no acks from dividing by zero; its
  // averages print as 0.
  const double frames = std::max(1, s.frames);
  const double trips = std::max(1, s.roundTrips);
  // snprintf cuts a longer line to 255 characters instead of writing past the buffer.
  char line[256];
  std::snprintf(
      line, sizeof line,
      "%d messages, %d frames (%.1f KB each on average), rendering and encoding "
      "%.1f ms on average (%.1f ms at most), frame drawn %.1f ms after sending on "
      "average (%.1f ms at most)",
      s.messages, s.frames, static_cast<double>(s.frameBytes) / frames / kBytesPerKilobyte,
      s.encodeMsTotal / frames, s.encodeMsMax, s.roundTripMsTotal / trips, s.roundTripMsMax);
  return line;
}

TableServer::TableServer(TableOptions options, ServerLog log)
    : TableServer(Table(options), std::move(log)) {}

TableServer::TableServer(Table table, ServerLog log)
    : table_(std::move(table)), log_(std::move(log)) {
  QFile page(kPageResource);
  // When the resource cannot be read, page_ stays empty and Listen refuses to start.
  if (page.open(QIODevice::ReadOnly)) page_ = page.readAll();
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] { AcceptPages(); });
  // A single shot with no delay fires once control returns to the event loop. All messages already
  // waiting are handled first, so a burst of moves gives one frame.
  frameTimer_.setSingleShot(true);
  frameTimer_.setInterval(0);
  connect(&frameTimer_, &QTimer::timeout, this, [this] { SendFrame(); });
  tableClock_.start();
  uptime_.start();
  connect(&tickTimer_, &QTimer::timeout, this, [this] {
    const Screen before = table_.CurrentScreen();
    const Popup popup = table_.State().popup;
    // restart returns the milliseconds since the last tick and starts counting again, so no time
    // is lost between ticks. Only a change of screen or popup asks for a frame.
    table_.Advance(static_cast<int>(tableClock_.restart()));
    if (table_.CurrentScreen() != before || table_.State().popup != popup) Changed();
  });
  tickTimer_.start(kServerTickMs);
}

// The socket is destroyed with this server, after this body. Without the disconnect, its
// disconnected signal could reach OnDisconnected on a server already being torn down.
TableServer::~TableServer() {
  // The page's socket says goodbye as it goes; nobody here listens any more.
  if (session_) disconnect(session_->socket.get(), nullptr, this, nullptr);
}

bool TableServer::Listen(std::uint16_t port, std::string& error) {
  if (page_.isEmpty()) {
    error = "the table's web page is missing from the program";
    return false;
  }
  auto v4 = std::make_unique<QTcpServer>(this);
  if (!v4->listen(QHostAddress::LocalHost, port)) {
    error = "cannot listen on 127.0.0.1 port " + std::to_string(port) + ": " +
            v4->errorString().toStdString();
    return false;
  }
  // With port 0 the system chose the port; serverPort gives the one actually bound, and ::1 is
  // asked for the same.
  port_ = v4->serverPort();
  // The QTcpServer has this as its Qt parent; release only keeps the unique_ptr from deleting it
  // on return.
  bind(v4.release());
  // Browsers may try ::1 first for "localhost"; a machine without IPv6 serves on IPv4 alone.
  auto v6 = std::make_unique<QTcpServer>(this);
  // When ::1 cannot be had, v6 is deleted on return and the server runs on IPv4 alone.
  if (v6->listen(QHostAddress::LocalHostIPv6, port_)) bind(v6.release());
  return true;
}

std::string TableServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(kPagePath);
}

SessionStats TableServer::CurrentStats() const {
  return session_ ? session_->stats : SessionStats{};
}

bool TableServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  // Returning false makes the base class call missingHandler, which judges the request again and
  // gets the same verdict.
  const RequestVerdict verdict = Judge(request, port_);
  switch (verdict.outcome) {
    case RequestOutcome::kServePage:
      makeResponder(request, socket)
          .write(page_, {{"Content-Type", "text/html; charset=utf-8"},
                         {"Cache-Control", "no-store"},
                         {"X-Content-Type-Options", "nosniff"},
                         {"X-Frame-Options", "DENY"},
                         {"Content-Security-Policy", "frame-ancestors 'none'"},
                         {"Referrer-Policy", "no-referrer"}});
      return true;
    case RequestOutcome::kOpenSocket:
      // Nothing is written: the WebSocket layer answers the handshake.
      return true;
    case RequestOutcome::kRefuse:
      return false;  // missingHandler answers with the refusal
  }
  return false;
}

void TableServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  const RequestVerdict verdict = Judge(request, port_);
  // A verdict that is not a refusal still needs a status here, so it is answered as 404.
  const RefusalStatus status =
      verdict.status == RefusalStatus::kNone ? RefusalStatus::kNotFound : verdict.status;
  const std::string_view reason = verdict.reason.empty() ? "Not found" : verdict.reason;
  // Only 403s are logged, since they are requests from another name or another site's page.
  if (status == RefusalStatus::kForbidden) {
    Log("refused " + request.url().path().toStdString() + " from " +
        request.remoteAddress().toString().toStdString() + ": " + std::string(reason));
  }
  makeResponder(request, socket)
      .write(QByteArray(reason.data(), static_cast<qsizetype>(reason.size())) + '\n',
             "text/plain; charset=utf-8", static_cast<QHttpServerResponder::StatusCode>(status));
}

void TableServer::AcceptPages() {
  while (hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
    if (!socket) continue;
    // Limits on both the frame and the whole message make the WebSocket layer refuse anything
    // longer than a page message.
    socket->setMaxAllowedIncomingFrameSize(kMaxPageMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxPageMessageBytes);
    // The old session ends before the new one is installed, so its page is told and closed while
    // session_ still belongs to it.
    if (session_) {
      EndSession(true, QWebSocketProtocol::CloseCodeNormal,
                 "Another page took over the table. Reload this page to play here.");
    }
    QWebSocket* s = socket.get();
    connect(s, &QWebSocket::textMessageReceived, this,
            [this, s](const QString& text) { OnText(s, text); });
    connect(s, &QWebSocket::binaryMessageReceived, this, [this, s] { OnBinary(s); });
    connect(s, &QWebSocket::disconnected, this, [this, s] { OnDisconnected(s); });
    session_ = std::make_unique<Session>();
    session_->socket = std::move(socket);
    Log("a page connected from " + s->peerAddress().toString().toStdString());
    Changed();  // its first frame: the whole picture
  }
}

bool TableServer::Admit() {
  ++session_->stats.messages;
  if (session_->budget.Take(uptime_.elapsed())) return true;
  EndSession(true, QWebSocketProtocol::CloseCodePolicyViolated,
             QString("Too many messages: a page may send %1 a second.").arg(kMessagesPerSecond));
  return false;
}

void TableServer::OnText(QWebSocket* socket, const QString& text) {
  // Messages from a socket that is no longer the session's are dropped without touching the
  // budget.
  if (!session_ || session_->socket.get() != socket || !Admit()) return;
  const QByteArray utf8 = text.toUtf8();
  const ParsedPageMessage parsed =
      ParsePageMessage(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  if (!parsed.Ok()) {
    RefuseMessage(parsed.Refusal());
    return;
  }
  std::visit(
      [this](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, PointerMessage>) {
          switch (m.action) {
            case PointerAction::kPress:
              table_.MousePress(m.at);
              break;
            case PointerAction::kMove:
              table_.MouseMove(m.at);
              break;
            case PointerAction::kRelease:
              table_.MouseRelease(m.at);
              break;
          }
          // Every pointer message asks for a frame, even a move that changes nothing; SendFrame
          // then finds no changed rectangle and sends nothing.
          Changed();
        } else if constexpr (std::is_same_v<M, KeyMessage>) {
          table_.KeyPress(m.key);
          Changed();
        } else {
          // Only the frame being waited for may be acknowledged. With frame 7 sent, "ack 6" is
          // refused, "ack 7" is taken, and a second "ack 7" is refused.
          if (!session_->awaitingAck || m.frame != session_->frame) {
            RefuseMessage("no such frame awaits drawing");
            return;
          }
          session_->awaitingAck = false;
          const double ms = static_cast<double>(session_->sentAt.nsecsElapsed()) / 1e6;
          SessionStats& st = session_->stats;
          ++st.roundTrips;
          st.roundTripMsTotal += ms;
          st.roundTripMsMax = std::max(st.roundTripMsMax, ms);
          // Changes made while waiting only set dirty_; the ack is what lets them go out now.
          if (dirty_) frameTimer_.start();
        }
      },
      parsed.Message());
}

void TableServer::OnBinary(QWebSocket* socket) {
  if (!session_ || session_->socket.get() != socket || !Admit()) return;
  RefuseMessage("the table takes text messages only");
}

void TableServer::RefuseMessage(std::string_view reason) {
  // The count rises before the test, so refusals 1 to 20 are answered and the 21st closes the
  // page.
  if (++session_->refused > kMaxRefusedMessages) {
    EndSession(true, QWebSocketProtocol::CloseCodePolicyViolated,
               "Too many messages the table does not understand.");
    return;
  }
  session_->socket->sendTextMessage(
      QStringLiteral("refused: ") +
      QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
}

void TableServer::OnDisconnected(QWebSocket* socket) {
  if (session_ && session_->socket.get() == socket) {
    EndSession(false, QWebSocketProtocol::CloseCodeNormal, {});
  }
}

void TableServer::EndSession(bool closeSocket, QWebSocketProtocol::CloseCode closeCode,
                             const QString& reason) {
  // session_ is emptied first, so any handler reached while the socket closes finds no session.
  // Every caller checks that there is one.
  std::unique_ptr<Session> ended = std::move(session_);
  QWebSocket* socket = ended->socket.release();
  // The socket may be the sender of the signal being handled: it goes once its close message
  // is out, or after a grace period when the page does not take it.
  disconnect(socket, nullptr, this, nullptr);
  // The socket can go in three ways: when it reports disconnected, when the grace timer fires, or
  // at once if it is already unconnected. Calling deleteLater more than once is harmless, and the
  // timer has the socket as its context, so it does not fire once the socket is gone.
  connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
  QTimer::singleShot(kCloseGraceMs, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
  if (closeSocket) {
    socket->close(closeCode, reason);
  }
  if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
  Log("the page left" + (reason.isEmpty() ? std::string() : " (" + reason.toStdString() + ")") +
      ": " + FormatSessionStats(ended->stats));
  // A drag the page never finished goes back where it came from: a drop on no pile.
  if (table_.State().drag) {
    // (-1, -1) lies off the canvas. dirty_ is set without a frame because there is no session; the
    // next page gets the picture anyway.
    table_.MouseRelease(Point{-1, -1});
    dirty_ = true;
  }
}

void TableServer::Changed() {
  dirty_ = true;
  // While a frame waits for its ack, the change only marks dirty_ and goes out when the ack
  // arrives.
  if (session_ && !session_->awaitingAck) frameTimer_.start();
}

void TableServer::SendFrame() {
  // dirty_ is cleared before rendering, so a change made during this frame's work marks it again
  // for the next frame.
  if (!session_ || session_->awaitingAck || !dirty_) return;
  dirty_ = false;
  QElapsedTimer clock;
  clock.start();
  Image picture = RenderTable(table_.State());
  // The new picture is compared with what the page already has; when nothing differs, no message
  // is sent and no ack is awaited.
  const std::optional<PixelRect> rect = ChangedRect(session_->shown, picture);
  if (!rect) return;
  const QByteArray png = EncodePng(picture, *rect);
  const FrameHeader header{session_->frame + 1, picture.Width(), picture.Height(), *rect};
  const auto head = EncodeFrameHeader(header);
  QByteArray message(reinterpret_cast<const char*>(head.data()),
                     static_cast<qsizetype>(head.size()));
  message += png;
  // The time covers rendering, comparing and encoding, but not sending.
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  session_->socket->sendBinaryMessage(message);
  session_->frame = header.frame;
  session_->awaitingAck = true;
  session_->sentAt.start();
  // The page is taken to hold the sent picture from now on, so the next comparison starts from it.
  session_->shown = std::move(picture);
  SessionStats& st = session_->stats;
  ++st.frames;
  st.frameBytes += message.size();
  st.encodeMsTotal += ms;
  st.encodeMsMax = std::max(st.encodeMsMax, ms);
}

void TableServer::Log(const std::string& line) const {
  if (log_) log_(line);
}

}  // namespace brovik::table::web

// The practice table served on the loopback interface, talked to in-process by a WebSocket
// client that plays the page's part and by raw HTTP requests.

#include "table/web/table_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <string>
#include <vector>

#include "table/table_renderer.h"
#include "table/web/frame_message.h"
#include "table/web/page_message.h"
#include "table/web/tests/page_client.h"

namespace brovik::table::web {
namespace {

// Every fixture server deals from these fixed options, so card positions looked up through the
// server's own game are the same on each run.
TableOptions Options() {
  TableOptions options;
  options.seed = 5;
  options.preset = Preset::kClassic;
  options.splash = false;
  return options;
}

// One HTTP request as raw bytes, and the response's status code and body.
struct HttpReply {
  int status = 0;
  std::string body;
};

// Sends the bytes as given over a fresh connection and polls until the head has arrived, plus as
// many body bytes as a Content-Length asks for, or until the server hangs up. A failed connect, no
// answer within kWaitMs or a reply without an HTTP/1.1 status line gives status 0 and an empty
// body.
HttpReply RawRequest(std::uint16_t port, const std::string& request) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(kWaitMs)) return {};
  socket.write(request.data(), static_cast<qint64>(request.size()));
  QByteArray data;
  // Header names are matched in lower case, and 15 is the length of "content-length:", so the
  // value starts right after it. For "Content-Length: 2" the reply is whole once data holds the
  // blank line, its 4 bytes and 2 more. A head with no length counts as complete at once.
  const auto complete = [&] {
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QByteArray head = data.left(end).toLower();
    const qsizetype length = head.indexOf("content-length:");
    if (length < 0) return true;
    const qsizetype eol = head.indexOf("\r\n", length);
    const int size = head.mid(length + 15, eol < 0 ? -1 : eol - length - 15).trimmed().toInt();
    return data.size() >= end + 4 + size;
  };
  const bool answered = QTest::qWaitFor(
      [&] {
        data += socket.readAll();
        // A closed connection also ends the wait, so a server that answers without a length and
        // then hangs up is still read.
        return complete() || socket.state() == QAbstractSocket::UnconnectedState;
      },
      kWaitMs);
  HttpReply reply;
  if (!answered) return reply;
  const qsizetype end = data.indexOf("\r\n\r\n");
  if (!data.startsWith("HTTP/1.1 ") || end < 0) return reply;
  // "HTTP/1.1 " is 9 bytes long, so the status code is the 3 characters that follow it.
  reply.status = data.mid(9, 3).toInt();
  reply.body = data.mid(end + 4).toStdString();
  return reply;
}

// Extra header lines go after Host, each ending in CRLF of its own, and the last CRLF ends the
// head. The request has no body.
std::string Get(const std::string& path, const std::string& host, const std::string& extra = {}) {
  return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "\r\n";
}

// A whole WebSocket upgrade request of version 13 with a fixed key. The extra lines let a case add
// an Origin header.
std::string Handshake(const std::string& path, const std::string& host,
                      const std::string& extra = {}) {
  return "GET " + path + " HTTP/1.1\r\nHost: " + host +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
         extra + "\r\n";
}

class TableServerTest : public testing::Test {
 protected:
  // Port 0 lets the system choose. host is the Host value that names the server's own loopback
  // address and port.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.Listen(0, error)) << error;
    port = server.Port();
    host = "127.0.0.1:" + std::to_string(port);
  }

  // The page's canvas shows exactly what the table draws now.
  void ExpectCanvasIsTheTable(const PageClient& page) {
    // Sizes are compared first, so a canvas of the wrong size fails with its dimensions before the
    // whole-image comparison.
    const Image expected = RenderTable(server.GetTable().State());
    ASSERT_EQ(page.canvas.Width(), expected.Width());
    ASSERT_EQ(page.canvas.Height(), expected.Height());
    EXPECT_TRUE(page.canvas == expected);
  }

  // A point on column `column`'s closed top card.
  Point ClosedCard(int column) const {
    // kDealtPerColumn[column] - 1 is the index of the column's last dealt card, the closed card on
    // top. The point lies 9 pixels below that card's reference point, the same offset the browser
    // test clicks at.
    const Point ref = ColumnCardRef(server.GetTable().Game(), column, kDealtPerColumn[column] - 1);
    return Point{ref.x, ref.y + 9};
  }

  std::vector<std::string> log;
  // log is declared before server, so it is built first and destroyed last. The callback, which
  // captures this, therefore always writes to a live vector.
  TableServer server{Options(), [this](const std::string& line) { log.push_back(line); }};
  std::uint16_t port = 0;
  std::string host;
};

// Formats a pointer message as action, x and y, for example "move 120 340".
QString Pointer(const char* action, Point p) {
  return QString("%1 %2 %3").arg(action).arg(p.x).arg(p.y);
}

// Each listening socket must sit on a loopback address and share the one port that Url reports.
TEST_F(TableServerTest, ListensOnTheLoopbackInterfaceOnly) {
  ASSERT_FALSE(server.servers().isEmpty());
  for (const QTcpServer* s : server.servers()) {
    EXPECT_TRUE(s->serverAddress().isLoopback()) << s->serverAddress().toString().toStdString();
    EXPECT_EQ(s->serverPort(), port);
  }
  EXPECT_EQ(server.Url(), "http://127.0.0.1:" + std::to_string(port) + "/");
}

TEST_F(TableServerTest, ServesThePageTitledWithTheGame) {
  const HttpReply reply = RawRequest(port, Get("/", host));
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find("<title>Spider Solitaire - Brovik practice table</title>"),
            std::string::npos);
  EXPECT_NE(reply.body.find("/socket"), std::string::npos);
  // Every loopback name of the server is its own.
  EXPECT_EQ(RawRequest(port, Get("/", "localhost:" + std::to_string(port))).status, 200);
}

// A plain GET of /socket and upgrades that lack Connection or ask for another protocol get 426. A
// foreign Host, a second Host line, an HTTP/1.0 request without Host, and handshakes from a
// foreign or null origin get 403. Other paths get 404 and POST gets 405, each with a non-empty
// body.
TEST_F(TableServerTest, RefusesRequestsItDoesNotServe) {
  const std::string p = std::to_string(port);
  const struct {
    std::string request;
    int status;
  } cases[] = {
      {Get("/favicon.ico", host), 404},
      {Get("/../etc/passwd", host), 404},
      {Get("/socket", host), 426},
      {"POST / HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 2\r\n\r\nhi", 405},
      // DNS rebinding: a foreign name that resolves to the loopback address.
      {Get("/", "evil.example:" + p), 403},
      {Get("/", host, "Host: evil.example:" + p + "\r\n"), 403},
      {"GET / HTTP/1.0\r\n\r\n", 403},
      // WebSockets: another site's page, a foreign name, another path.
      {Handshake("/socket", host, "Origin: http://evil.example\r\n"), 403},
      {Handshake("/socket", "evil.example:" + p, "Origin: http://evil.example:" + p + "\r\n"), 403},
      {Handshake("/socket", host, "Origin: null\r\n"), 403},
      {Handshake("/", host), 404},
      {"GET /socket HTTP/1.1\r\nHost: " + host + "\r\nUpgrade: websocket\r\n\r\n", 426},
      {"GET /socket HTTP/1.1\r\nHost: " + host + "\r\nConnection: Upgrade\r\nUpgrade: h2c\r\n\r\n",
       426},
      {Handshake("/other", host), 404},
  };
  for (const auto& c : cases) {
    const HttpReply reply = RawRequest(port, c.request);
    EXPECT_EQ(reply.status, c.status) << c.request;
    EXPECT_FALSE(reply.body.empty()) << c.request;
  }
  // None of the refused handshakes may leave a page attached.
  EXPECT_FALSE(server.HasPage());
  EXPECT_FALSE(log.empty());  // foreign names and origins are logged
}

// The origin given to PageClient goes into the handshake's Origin header. A foreign origin is
// refused, while localhost with the server's port is accepted.
TEST_F(TableServerTest, AForeignPageCannotOpenTheSocket) {
  PageClient page("http://evil.example");
  EXPECT_FALSE(page.Open(port));
  EXPECT_FALSE(server.HasPage());
  PageClient own(QString("http://localhost:%1").arg(port));
  EXPECT_TRUE(own.Open(port));
}

// Frames are numbered from 1, and the first covers the whole window. Lighting a card must send a
// rectangle smaller than a twentieth of the window's area.
TEST_F(TableServerTest, FramesShowTheTablePixelForPixel) {
  PageClient page;
  ASSERT_TRUE(page.Open(port));
  ASSERT_TRUE(page.WaitForFrames(1));
  EXPECT_EQ(page.headers[0].frame, 1U);
  EXPECT_EQ(page.headers[0].rect, (PixelRect{0, 0, layout::kWindowWidth, layout::kWindowHeight}));
  ExpectCanvasIsTheTable(page);

  // The pointer over a closed card lights it: only that part is sent.
  page.Send(Pointer("move", ClosedCard(3)));
  ASSERT_TRUE(page.WaitForFrames(2));
  EXPECT_EQ(page.headers[1].frame, 2U);
  EXPECT_LT(page.headers[1].rect.width * page.headers[1].rect.height,
            layout::kWindowWidth * layout::kWindowHeight / 20);
  ExpectCanvasIsTheTable(page);

  // A move that changes nothing on the table sends nothing.
  page.Send(Pointer("move", Point{ClosedCard(3).x + 1, ClosedCard(3).y}));
  // The move by one pixel leaves the lit card lit, so only this press can bring frame 3. The 200
  // ms wait then shows that no later frame arrives, and the server has counted exactly three.
  page.Send(Pointer("press", ClosedCard(3)));
  ASSERT_TRUE(page.WaitForFrames(3));
  QTest::qWait(200);
  EXPECT_EQ(page.headers.size(), 3U);
  ExpectCanvasIsTheTable(page);
  EXPECT_EQ(server.CurrentStats().frames, 3);
}

TEST_F(TableServerTest, InputReachesTheTable) {
  PageClient page;
  ASSERT_TRUE(page.Open(port));
  ASSERT_TRUE(page.WaitForFrames(1));
  // A press and release opens the closed card, and then help and escape switch the table's screen
  // back and forth. The last wait shows that the canvas catches up with the final state.
  page.Send(Pointer("press", ClosedCard(0)));
  page.Send(Pointer("release", ClosedCard(0)));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return server.GetTable().Game().columns[0].back().faceUp; }, kWaitMs));
  page.Send("key help");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return server.GetTable().CurrentScreen() == Screen::kHelp; }, kWaitMs));
  page.Send("key escape");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.GetTable().CurrentScreen() == Screen::kPlaying; },
                              kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page.canvas == RenderTable(server.GetTable().State()); },
                              kWaitMs));
}

// With autoAck off, only the test acknowledges frames. Reaching column 2's card shows the server
// took all three messages, and one frame still shown after 200 ms shows it held back. The single
// ack then brings exactly one frame with every change and one counted round trip.
TEST_F(TableServerTest, SendsTheNextFrameOnlyAfterTheLastIsDrawn) {
  PageClient page;
  page.autoAck = false;
  ASSERT_TRUE(page.Open(port));
  ASSERT_TRUE(page.WaitForFrames(1));
  // Three changes while the first frame is not yet drawn: one frame follows the ack, with all.
  page.Send(Pointer("move", ClosedCard(1)));
  page.Send(Pointer("press", ClosedCard(1)));
  page.Send(Pointer("move", ClosedCard(2)));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return server.GetTable().State().pointer == ClosedCard(2); }, kWaitMs));
  QTest::qWait(200);
  EXPECT_EQ(page.headers.size(), 1U);
  page.Ack();
  ASSERT_TRUE(page.WaitForFrames(2));
  QTest::qWait(200);
  EXPECT_EQ(page.headers.size(), 2U);
  ExpectCanvasIsTheTable(page);
  EXPECT_EQ(server.CurrentStats().roundTrips, 1);
}

// Each malformed text must get its own refusal text, and a binary message is refused as well. The
// page stays open, and the pointer and the screen are unchanged.
TEST_F(TableServerTest, MalformedMessagesAreRefusedAndChangeNothing) {
  PageClient page;
  ASSERT_TRUE(page.Open(port));
  ASSERT_TRUE(page.WaitForFrames(1));
  const TableState before = server.GetTable().State();
  const struct {
    QString text;
    std::string reply;
  } cases[] = {
      {"jump 1 2", "refused: unknown command"},
      {"press 1", "refused: a pointer message needs two whole numbers: x and y"},
      {"press 1 2 3", "refused: a pointer message needs two whole numbers: x and y"},
      {"move 1e3 2", "refused: a pointer message needs two whole numbers: x and y"},
      {"move 999999 2", "refused: coordinate out of range"},
      {"key space", "refused: unknown key"},
      {"ack 7", "refused: no such frame awaits drawing"},
      {QString::fromUtf8("press \xc3\xa9 2"),
       "refused: a pointer message needs two whole numbers: x and y"},
  };
  // Waiting for i + 1 texts before the next send keeps each reply paired with its case.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    page.Send(cases[i].text);
    ASSERT_TRUE(page.WaitForText(i + 1)) << cases[i].text.toStdString();
    EXPECT_EQ(page.texts[i], cases[i].reply) << cases[i].text.toStdString();
  }
  page.SendBinary(QByteArray("press 1 2"));
  ASSERT_TRUE(page.WaitForText(std::size(cases) + 1));
  EXPECT_EQ(page.texts.back(), "refused: the table takes text messages only");
  EXPECT_FALSE(page.closed);
  EXPECT_EQ(server.GetTable().State().pointer, before.pointer);
  EXPECT_EQ(server.GetTable().CurrentScreen(), before.screen);
  // The page still plays.
  page.Send("key pause");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.GetTable().CurrentScreen() == Screen::kPause; },
                              kWaitMs));
}

TEST_F(TableServerTest, APageThatKeepsSendingNonsenseIsClosed) {
  PageClient page;
  ASSERT_TRUE(page.Open(port));
  // One message past the limit is sent. With a limit of N, N + 1 messages get N refusals, and the
  // connection closes instead of a further reply.
  for (int i = 0; i <= kMaxRefusedMessages; ++i) page.Send("nonsense");
  ASSERT_TRUE(page.WaitForClose());
  EXPECT_EQ(page.Socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
  EXPECT_EQ(page.texts.size(), static_cast<std::size_t>(kMaxRefusedMessages));
  EXPECT_FALSE(server.HasPage());
}

TEST_F(TableServerTest, AnOversizedMessageClosesThePageUnread) {
  PageClient page;
  ASSERT_TRUE(page.Open(port));
  ASSERT_TRUE(page.WaitForFrames(1));
  // 1 << 20 is 1048576 characters. The page is closed for too much data, and the next page is
  // served a whole frame as before.
  page.Send(QString(1 << 20, QChar('m')));
  ASSERT_TRUE(page.WaitForClose());
  EXPECT_EQ(page.Socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !server.HasPage(); }, kWaitMs));
  // The table serves the next page as before.
  PageClient next;
  ASSERT_TRUE(next.Open(port));
  ASSERT_TRUE(next.WaitForFrames(1));
  ExpectCanvasIsTheTable(next);
}

TEST_F(TableServerTest, AFloodIsCutOffAndTheTableCarriesOn) {
  PageClient page;
  ASSERT_TRUE(page.Open(port));
  ASSERT_TRUE(page.WaitForFrames(1));
  // The moves go to x = 1, 2 and on up to 3 * kMessageBurst, so the pointer's final x shows how
  // many moves reached the table before the cut.
  constexpr int kFlood = 3 * kMessageBurst;
  for (int i = 1; i <= kFlood; ++i) page.Send(Pointer("move", Point{i, 100}));
  ASSERT_TRUE(page.WaitForClose());
  EXPECT_EQ(page.Socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
  EXPECT_TRUE(page.Socket().closeReason().startsWith("Too many messages"));
  // Only what the budget allowed reached the table: about the burst, never the whole flood.
  EXPECT_GT(server.GetTable().State().pointer.x, kMessageBurst / 2);
  EXPECT_LT(server.GetTable().State().pointer.x, 2 * kMessageBurst);
  PageClient next;
  ASSERT_TRUE(next.Open(port));
  ASSERT_TRUE(next.WaitForFrames(1));
  next.Send("key help");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return server.GetTable().CurrentScreen() == Screen::kHelp; }, kWaitMs));
}

// Opening a second page closes the first with the normal code and a reason. The game state, here
// paused, carries over, and frame numbers start again at 1.
TEST_F(TableServerTest, ASecondPageTakesTheTableOver) {
  PageClient first;
  ASSERT_TRUE(first.Open(port));
  ASSERT_TRUE(first.WaitForFrames(1));
  first.Send("key pause");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.GetTable().CurrentScreen() == Screen::kPause; },
                              kWaitMs));

  PageClient second;
  ASSERT_TRUE(second.Open(port));
  ASSERT_TRUE(first.WaitForClose());
  EXPECT_EQ(first.Socket().closeCode(), QWebSocketProtocol::CloseCodeNormal);
  EXPECT_TRUE(first.Socket().closeReason().startsWith("Another page took over the table."));
  // The same game goes on in the second page, from a whole frame.
  ASSERT_TRUE(second.WaitForFrames(1));
  EXPECT_EQ(second.headers[0].frame, 1U);
  EXPECT_EQ(server.GetTable().CurrentScreen(), Screen::kPause);
  ExpectCanvasIsTheTable(second);
  second.Send("key escape");
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.GetTable().CurrentScreen() == Screen::kPlaying; },
                              kWaitMs));
}

// After the first press opens column 0's card, a press on that card and a move of 300 right and 40
// down start a drag. Closing the page must end the drag with the column's cards unchanged and log
// the session's figures last.
TEST_F(TableServerTest, ADragAbandonedByThePageGoesBack) {
  PageClient page;
  ASSERT_TRUE(page.Open(port));
  ASSERT_TRUE(page.WaitForFrames(1));
  // Open column 0's card, pick it up and leave with it.
  page.Send(Pointer("press", ClosedCard(0)));
  const Point face = ColumnCardRef(server.GetTable().Game(), 0, kDealtPerColumn[0] - 1);
  page.Send(Pointer("press", face));
  page.Send(Pointer("move", Point{face.x + 300, face.y + 40}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.GetTable().State().drag.has_value(); }, kWaitMs));
  const std::size_t cards = server.GetTable().Game().columns[0].size();
  page.Socket().close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server.HasPage(); }, kWaitMs));
  EXPECT_FALSE(server.GetTable().State().drag.has_value());
  EXPECT_EQ(server.GetTable().Game().columns[0].size(), cards);
  EXPECT_NE(log.back().find("frames"), std::string::npos);  // the session's figures
}

}  // namespace
}  // namespace brovik::table::web

// The application object lives exactly as long as the tests: Qt must not be torn down by static
// destructors.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

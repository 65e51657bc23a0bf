// The pure parts of serving the table on the web: the page's messages, which requests are
// answered, the changed rectangle of a frame, its header and the message budget.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/web/frame_message.h"
#include "table/web/message_budget.h"
#include "table/web/page_message.h"
#include "table/web/request_check.h"

namespace brovik::table::web {
namespace {

// Each text must parse and compare equal to its expected variant. The cases mark the accepted
// edges: coordinates may be negative and may reach plus or minus 100000, and an ack takes any
// number up to 4294967295, the largest 32-bit unsigned value.
TEST(PageMessage, ReadsEveryMessageThePageSends) {
  const struct {
    std::string text;
    PageMessage expected;
  } cases[] = {
      {"press 12 34", PointerMessage{PointerAction::kPress, {12, 34}}},
      {"move 0 0", PointerMessage{PointerAction::kMove, {0, 0}}},
      {"release -5 1047", PointerMessage{PointerAction::kRelease, {-5, 1047}}},
      {"move 100000 -100000", PointerMessage{PointerAction::kMove, {100000, -100000}}},
      {"key enter", KeyMessage{Key::kEnter}},
      {"key escape", KeyMessage{Key::kEscape}},
      {"key undo", KeyMessage{Key::kUndo}},
      {"key newgame", KeyMessage{Key::kNewGame}},
      {"key pause", KeyMessage{Key::kPause}},
      {"key help", KeyMessage{Key::kHelp}},
      {"ack 1", AckMessage{1}},
      {"ack 4294967295", AckMessage{4294967295U}},
  };
  for (const auto& c : cases) {
    const ParsedPageMessage parsed = ParsePageMessage(c.text);
    // ASSERT stops this test at the first refused text, so Message() is never read from a refusal,
    // and the refusal reason is printed to show why the text was refused.
    ASSERT_TRUE(parsed.Ok()) << c.text << ": " << parsed.Refusal();
    EXPECT_EQ(parsed.Message(), c.expected) << c.text;
  }
}

// Each refusal is checked against its exact reason text, so rewording a reason breaks these cases.
// Commands and key names are case-sensitive. Words are separated by exactly one space, with none
// before or after. Numbers take no sign, point, hex prefix or embedded NUL. One byte over
// kMaxPageMessageBytes is refused. A coordinate of 100001 is out of range, while 99999999999 is
// refused as not a whole number at all.
TEST(PageMessage, RefusesAnythingElseWithAReason) {
  const struct {
    std::string text;
    std::string_view reason;
  } cases[] = {
      {"", "empty message"},
      {std::string(kMaxPageMessageBytes + 1, 'm'), "message too long"},
      {"jump 1 2", "unknown command"},
      {"PRESS 1 2", "unknown command"},
      {" press 1 2", "unknown command"},
      {"press", "a pointer message needs two whole numbers: x and y"},
      {"press 1", "a pointer message needs two whole numbers: x and y"},
      {"press 1 2 3", "a pointer message needs two whole numbers: x and y"},
      {"press 1 2 ", "a pointer message needs two whole numbers: x and y"},
      {"press  1 2", "a pointer message needs two whole numbers: x and y"},
      {"press 1.5 2", "a pointer message needs two whole numbers: x and y"},
      {"press +1 2", "a pointer message needs two whole numbers: x and y"},
      {"press 0x10 2", "a pointer message needs two whole numbers: x and y"},
      {"press 99999999999 2", "a pointer message needs two whole numbers: x and y"},
      {std::string("press 1\0 2", 10), "a pointer message needs two whole numbers: x and y"},
      {"move 100001 0", "coordinate out of range"},
      {"move 0 -100001", "coordinate out of range"},
      {"key", "unknown key"},
      {"key space", "unknown key"},
      {"key Enter", "unknown key"},
      {"ack", "ack needs a frame number"},
      {"ack -1", "ack needs a frame number"},
      {"ack 4294967296", "ack needs a frame number"},
      {"ack 1 2", "ack needs a frame number"},
  };
  for (const auto& c : cases) {
    const ParsedPageMessage parsed = ParsePageMessage(c.text);
    // This stops at the first text that is wrongly accepted and names it, before its reason is
    // compared.
    ASSERT_FALSE(parsed.Ok()) << c.text;
    EXPECT_EQ(parsed.Refusal(), c.reason) << c.text;
  }
}

// KeyName must give back the exact word the parser accepts for each key, so renaming a key on one
// side only fails here.
TEST(PageMessage, KeyNamesAreTheWordsThePageSends) {
  for (Key key : {Key::kEnter, Key::kEscape, Key::kUndo, Key::kNewGame, Key::kPause, Key::kHelp}) {
    const ParsedPageMessage parsed = ParsePageMessage("key " + std::string(KeyName(key)));
    ASSERT_TRUE(parsed.Ok());
    EXPECT_EQ(parsed.Message(), PageMessage(KeyMessage{key}));
  }
}

// Every Host and Origin below must carry this port; 8124 and 9999 in the cases are refused because
// they differ from it.
constexpr std::uint16_t kPort = 8123;

TEST(RequestCheck, AnswersOnlyItsOwnPageAndSocketByItsOwnName) {
  using O = RequestOutcome;
  using S = RefusalStatus;
  using M = HttpMethod;
  const std::optional<std::string_view> none;
  const struct {
    M method;
    std::string_view path;
    std::optional<std::string_view> host;
    std::optional<std::string_view> origin;
    bool upgrade;
    O outcome;
    S status;
  } cases[] = {
      // The page, by each loopback name.
      {M::kGet, "/", "127.0.0.1:8123", none, false, O::kServePage, S::kNone},
      {M::kGet, "/", "localhost:8123", none, false, O::kServePage, S::kNone},
      {M::kGet, "/", "LocalHost:8123", none, false, O::kServePage, S::kNone},
      {M::kGet, "/", "[::1]:8123", none, false, O::kServePage, S::kNone},
      {M::kGet, "/", "localhost:8123", "http://localhost:8123", false, O::kServePage, S::kNone},
      // The socket, from the page (a browser sends an Origin) or a program (none).
      {M::kGet, "/socket", "127.0.0.1:8123", "http://127.0.0.1:8123", true, O::kOpenSocket,
       S::kNone},
      {M::kGet, "/socket", "[::1]:8123", "http://[::1]:8123", true, O::kOpenSocket, S::kNone},
      {M::kGet, "/socket", "127.0.0.1:8123", none, true, O::kOpenSocket, S::kNone},
      // Another name for the address (DNS rebinding), or no name at all.
      {M::kGet, "/", "evil.example:8123", none, false, O::kRefuse, S::kForbidden},
      {M::kGet, "/", "localhost.evil.example:8123", none, false, O::kRefuse, S::kForbidden},
      {M::kGet, "/", "127.0.0.2:8123", none, false, O::kRefuse, S::kForbidden},
      {M::kGet, "/", none, none, false, O::kRefuse, S::kForbidden},
      {M::kGet, "/", "", none, false, O::kRefuse, S::kForbidden},
      {M::kGet, "/socket", "evil.example:8123", "http://evil.example:8123", true, O::kRefuse,
       S::kForbidden},
      // The right name with a wrong port, or none where the port is not 80.
      {M::kGet, "/", "localhost:8124", none, false, O::kRefuse, S::kForbidden},
      {M::kGet, "/", "localhost", none, false, O::kRefuse, S::kForbidden},
      {M::kGet, "/", "localhost:", none, false, O::kRefuse, S::kForbidden},
      {M::kGet, "/", "localhost:+8123", none, false, O::kRefuse, S::kForbidden},
      {M::kGet, "/", "localhost:8123x", none, false, O::kRefuse, S::kForbidden},
      {M::kGet, "/", "::1:8123", none, false, O::kRefuse, S::kForbidden},
      // Another site's page opening the socket (cross-site WebSocket hijacking).
      {M::kGet, "/socket", "127.0.0.1:8123", "http://evil.example", true, O::kRefuse,
       S::kForbidden},
      {M::kGet, "/socket", "127.0.0.1:8123", "null", true, O::kRefuse, S::kForbidden},
      {M::kGet, "/socket", "127.0.0.1:8123", "https://127.0.0.1:8123", true, O::kRefuse,
       S::kForbidden},
      {M::kGet, "/socket", "127.0.0.1:8123", "http://127.0.0.1:9999", true, O::kRefuse,
       S::kForbidden},
      {M::kGet, "/socket", "127.0.0.1:8123", "", true, O::kRefuse, S::kForbidden},
      // Other paths and methods.
      {M::kGet, "/favicon.ico", "127.0.0.1:8123", none, false, O::kRefuse, S::kNotFound},
      {M::kGet, "/index.html", "127.0.0.1:8123", none, false, O::kRefuse, S::kNotFound},
      {M::kGet, "/", "127.0.0.1:8123", none, true, O::kRefuse, S::kNotFound},
      {M::kOther, "/", "127.0.0.1:8123", none, false, O::kRefuse, S::kMethodNotAllowed},
      {M::kOther, "/socket", "127.0.0.1:8123", none, true, O::kRefuse, S::kMethodNotAllowed},
      {M::kGet, "/socket", "127.0.0.1:8123", none, false, O::kRefuse, S::kUpgradeRequired},
  };
  for (const auto& c : cases) {
    const RequestVerdict v =
        CheckRequest(RequestFacts{c.method, c.path, c.host, c.origin, c.upgrade}, kPort);
    // The rows carry no names, so `what` labels a failure with its path, host and origin.
    const std::string what = std::string(c.path) + " host " +
                             std::string(c.host.value_or("(none)")) + " origin " +
                             std::string(c.origin.value_or("(none)"));
    EXPECT_EQ(v.outcome, c.outcome) << what;
    EXPECT_EQ(v.status, c.status) << what;
    // A verdict carries a reason exactly when it refuses, so requests that are served or opened
    // have an empty reason.
    EXPECT_EQ(v.reason.empty(), c.outcome != O::kRefuse) << what;
  }
}

// Upgrade must be the single word websocket, in any case and with surrounding spaces allowed.
// Connection must hold upgrade as one whole comma-separated token. A missing header, an empty
// list, a lone comma or a token such as upgraded gives false.
TEST(RequestCheck, AWebSocketUpgradeNeedsBothHeaders) {
  const std::optional<std::string_view> none;
  const struct {
    std::optional<std::string_view> upgrade;
    std::optional<std::string_view> connection;
    bool expected;
  } cases[] = {
      {"websocket", "Upgrade", true},
      {"WebSocket", "keep-alive, Upgrade", true},  // as Firefox sends it
      {" websocket ", "upgrade ,keep-alive", true},
      {"websocket", none, false},
      {none, "Upgrade", false},
      {"h2c", "Upgrade", false},
      {"websocket", "keep-alive", false},
      {"websocket", "upgraded", false},
      {"websocket", "", false},
      {"websocket", ",", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWebSocketUpgrade(c.upgrade, c.connection), c.expected)
        << c.upgrade.value_or("(none)") << " / " << c.connection.value_or("(none)");
  }
}

// On port 80 the port may be left out of Host and Origin, as HTTP allows for the default port, but
// a different port written out is still refused.
TEST(RequestCheck, OnPortEightyTheHostMayLeaveThePortOut) {
  EXPECT_TRUE(IsOwnHost("localhost", 80));
  EXPECT_TRUE(IsOwnHost("localhost:80", 80));
  EXPECT_TRUE(IsOwnOrigin("http://127.0.0.1", 80));
  EXPECT_FALSE(IsOwnHost("localhost:8080", 80));
}

// An image of one uniform color, so any Set that changes a pixel shows up in ChangedRect.
Image Filled(int w, int h) {
  return Image(w, h, Rgb{10, 20, 30});
}

// ChangedRect gives x, y, width and height of the smallest rectangle holding every differing
// pixel, or nothing when no pixel differs.
TEST(FrameMessage, ChangedRectBoundsEveryChangedPixel) {
  const Image before = Filled(40, 30);
  EXPECT_EQ(ChangedRect(before, before), std::nullopt);

  Image one = before;
  one.Set(7, 5, Rgb{10, 20, 31});  // one channel of one pixel
  EXPECT_EQ(ChangedRect(before, one), (PixelRect{7, 5, 1, 1}));

  Image two = one;
  two.Set(39, 29, Rgb{0, 0, 0});
  two.Set(0, 12, Rgb{0, 0, 0});
  // The changed pixels are at (7,5), (39,29) and (0,12). So x runs from 0 to 39 and y from 5 to
  // 29, giving a width of 40 and a height of 25.
  EXPECT_EQ(ChangedRect(before, two), (PixelRect{0, 5, 40, 25}));

  // When the earlier image is empty or a different size, the whole new frame counts as changed,
  // while an empty new image yields no rectangle.
  EXPECT_EQ(ChangedRect(Image(), before), (PixelRect{0, 0, 40, 30}));
  EXPECT_EQ(ChangedRect(Filled(40, 31), before), (PixelRect{0, 0, 40, 30}));
  EXPECT_EQ(ChangedRect(before, Image()), std::nullopt);
}

// The header must round-trip through encoding and decoding, and its bytes are fixed field by field
// with the lowest byte first, so the page's reader and this encoder must agree on exactly this
// layout.
TEST(FrameMessage, HeaderIsLittleEndianAndReadsBack) {
  const FrameHeader header{0x01020304, 1000, 1048, PixelRect{3, 600, 997, 2}};
  const auto bytes = EncodeFrameHeader(header);
  const std::vector<std::uint8_t> expected{4, 3, 2,    1, 0xE8, 3, 0x18, 4,
                                           3, 0, 0x58, 2, 0xE5, 3, 2,    0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(DecodeFrameHeader(bytes), header);
  // An input one byte short of kFrameHeaderBytes decodes to nothing rather than to a header.
  EXPECT_EQ(DecodeFrameHeader(std::span(bytes).first(kFrameHeaderBytes - 1)), std::nullopt);
}

// Take is given a time in milliseconds. The budget starts with three messages at time 0, and the
// next message is earned only at 100. Both 99 and 150, which is 50 ms after the last grant, are
// refused.
TEST(MessageBudget, AllowsABurstThenTheRate) {
  MessageBudget budget(3, 10);  // 3 at once, then one each 100 ms
  EXPECT_TRUE(budget.Take(0));
  EXPECT_TRUE(budget.Take(0));
  EXPECT_TRUE(budget.Take(0));
  EXPECT_FALSE(budget.Take(0));
  EXPECT_FALSE(budget.Take(99));
  EXPECT_TRUE(budget.Take(100));
  EXPECT_FALSE(budget.Take(150));
  // A long pause refills no more than the burst.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(budget.Take(100000));
  EXPECT_FALSE(budget.Take(100000));
  // A clock that steps back gives nothing.
  EXPECT_FALSE(budget.Take(0));
}

}  // namespace
}  // namespace brovik::table::web

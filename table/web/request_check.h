#pragma once
// Which HTTP requests the table's web server answers, decided from the request's plain facts
// (no networking here, so the rules can be tested and fuzzed alone).
//
// The server listens on the loopback interface only, but a web page from any site can still
// make the user's browser send requests to it: through a name that resolves to 127.0.0.1 (DNS
// rebinding) or by opening a WebSocket from its own page. So every request must name the server
// itself as its Host (localhost, 127.0.0.1 or [::1] with the server's port), and a request that
// carries an Origin (every WebSocket a browser opens does) must come from a page of this server.

#include <cstdint>
#include <optional>
#include <string_view>

namespace brovik::table::web {

// The page and the WebSocket it opens.
inline constexpr std::string_view kPagePath = "/";
inline constexpr std::string_view kSocketPath = "/socket";

enum class HttpMethod : std::uint8_t { kGet, kOther };

struct RequestFacts {
  HttpMethod method = HttpMethod::kGet;
  std::string_view path;                   // decoded, without the query
  std::optional<std::string_view> host;    // the Host header, if sent
  std::optional<std::string_view> origin;  // the Origin header, if sent
  bool websocketUpgrade = false;           // "Upgrade: websocket"
};

enum class RequestOutcome : std::uint8_t { kServePage, kOpenSocket, kRefuse };

// HTTP status codes of the refusals.
enum class RefusalStatus : std::uint16_t {
  kNone = 0,
  kForbidden = 403,
  kNotFound = 404,
  kMethodNotAllowed = 405,
  kUpgradeRequired = 426,
};

struct RequestVerdict {
  RequestOutcome outcome = RequestOutcome::kRefuse;
  RefusalStatus status = RefusalStatus::kNone;
  std::string_view reason;  // for a refusal: one line for the response body and the log
};

RequestVerdict CheckRequest(const RequestFacts& request, std::uint16_t serverPort);

// True when the Upgrade and Connection headers ask for a WebSocket: "Upgrade: websocket" and
// "upgrade" among the Connection header's comma-separated tokens (letter case aside).
bool IsWebSocketUpgrade(std::optional<std::string_view> upgrade,
                        std::optional<std::string_view> connection);

// True when `host` (a Host header: a name or address and an optional ":port") names this
// server on the loopback interface.
bool IsOwnHost(std::string_view host, std::uint16_t serverPort);
// True when `origin` (an Origin header) is a page served by this server.
bool IsOwnOrigin(std::string_view origin, std::uint16_t serverPort);

}  // namespace brovik::table::web

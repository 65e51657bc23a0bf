#include "table/web/request_check.h"

#include <array>
#include <cctype>
#include <charconv>

namespace brovik::table::web {

namespace {

// The names of the loopback interface a browser may use for this server. IPv6 addresses
// appear in brackets in Host and Origin headers.
constexpr std::array<std::string_view, 3> kLoopbackNames{"localhost", "127.0.0.1", "[::1]"};
constexpr std::string_view kOriginScheme = "http://";
// An authority without a port matches only a server on port 80, the port a browser leaves out of
// Host and Origin.
constexpr std::uint16_t kDefaultHttpPort = 80;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast keeps bytes above 127 from reaching std::tolower as negative values, which it does
    // not accept.
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (std::tolower(ca) != std::tolower(cb)) return false;
  }
  return true;
}

bool IsLoopbackName(std::string_view name) {
  for (std::string_view n : kLoopbackNames) {
    if (EqualsIgnoringCase(name, n)) return true;
  }
  return false;
}

// "name" or "name:port"; the port, when given, must be this server's. A bracketed IPv6
// address keeps its colons inside the brackets.
bool IsOwnAuthority(std::string_view authority, std::uint16_t serverPort) {
  // A colon before the closing bracket belongs to the address. For "[::1]:8080" the bracket is at
  // 4 and the last colon at 5, so the port is "8080"; for "[::1]" the last colon is at 3, before
  // the bracket, so there is no port.
  const std::size_t bracket = authority.rfind(']');
  std::size_t colon = authority.rfind(':');
  if (bracket != std::string_view::npos && colon != std::string_view::npos && colon < bracket) {
    colon = std::string_view::npos;
  }
  const std::string_view name = authority.substr(0, colon);
  if (!IsLoopbackName(name)) return false;
  if (colon == std::string_view::npos) return serverPort == kDefaultHttpPort;
  const std::string_view portText = authority.substr(colon + 1);
  // Signs are refused outright. from_chars must then use the whole text and fit 16 bits, so
  // "8080x" and "70000" both fail.
  if (portText.empty() || portText.front() == '+' || portText.front() == '-') return false;
  std::uint16_t port = 0;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  return ec == std::errc{} && end == portText.data() + portText.size() && port == serverPort;
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlank = " \t";
  const std::size_t first = text.find_first_not_of(kBlank);
  // All blanks, or nothing at all, give an empty view.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

RequestVerdict Refuse(RefusalStatus status, std::string_view reason) {
  return RequestVerdict{RequestOutcome::kRefuse, status, reason};
}

}  // namespace

bool IsWebSocketUpgrade(std::optional<std::string_view> upgrade,
                        std::optional<std::string_view> connection) {
  if (!upgrade || !connection || !EqualsIgnoringCase(Trim(*upgrade), "websocket")) return false;
  std::string_view rest = *connection;
  while (true) {
    const std::size_t comma = rest.find(',');
    // Each token between commas is tried in turn; the last one runs to the end because substr
    // takes npos as "the rest". "keep-alive, Upgrade" fails on "keep-alive" and matches on "
    // Upgrade" once it is trimmed.
    if (EqualsIgnoringCase(Trim(rest.substr(0, comma)), "upgrade")) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

bool IsOwnHost(std::string_view host, std::uint16_t serverPort) {
  return IsOwnAuthority(host, serverPort);
}

bool IsOwnOrigin(std::string_view origin, std::uint16_t serverPort) {
  if (origin.size() <= kOriginScheme.size() ||
      !EqualsIgnoringCase(origin.substr(0, kOriginScheme.size()), kOriginScheme)) {
    return false;
  }
  return IsOwnAuthority(origin.substr(kOriginScheme.size()), serverPort);
}

RequestVerdict CheckRequest(const RequestFacts& request, std::uint16_t serverPort) {
  if (!request.host || !IsOwnHost(*request.host, serverPort)) {
    return Refuse(RefusalStatus::kForbidden,
                  "Forbidden: this server answers only requests addressed to localhost");
  }
  // A request without an Origin passes this step; only an Origin that is present has to be this
  // server's.
  if (request.origin && !IsOwnOrigin(*request.origin, serverPort)) {
    return Refuse(RefusalStatus::kForbidden,
                  "Forbidden: only the table's own page may use this server");
  }
  if (request.path == kSocketPath) {
    if (request.method != HttpMethod::kGet) {
      return Refuse(RefusalStatus::kMethodNotAllowed, "Method not allowed");
    }
    if (!request.websocketUpgrade) {
      return Refuse(RefusalStatus::kUpgradeRequired, "This address takes a WebSocket");
    }
    return RequestVerdict{RequestOutcome::kOpenSocket, RefusalStatus::kNone, {}};
  }
  // An upgrade request for the page's path is not served the page; it falls through to Not found.
  if (request.path == kPagePath && !request.websocketUpgrade) {
    if (request.method != HttpMethod::kGet)
      return Refuse(RefusalStatus::kMethodNotAllowed, "Method not allowed");
    return RequestVerdict{RequestOutcome::kServePage, RefusalStatus::kNone, {}};
  }
  return Refuse(RefusalStatus::kNotFound, "Not found");
}

}  // namespace brovik::table::web

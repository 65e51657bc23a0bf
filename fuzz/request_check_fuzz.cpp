// Fuzz target: the rules that decide which HTTP requests the table's web server answers
// (table/web/request_check.h); any web page the user visits can make the browser send such
// requests. The input is a small request head, one item per line:
//
//   8080                      the server's port (8080 when the line is not a port number)
//   GET /socket               the method and the decoded path
//   Host: localhost:8080      then any headers; Host, Origin, Upgrade and Connection count
//
// Properties: the verdict agrees with an independent reading of the rules: a request is
// answered only when its Host, and its Origin if it has one, name this server on the loopback
// interface; only GET requests are answered; the socket only for a WebSocket upgrade of its
// path, the page only for a plain request of its path; every refusal has a status and a reason.

#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "table/web/request_check.h"

namespace {

using brovik::fuzz::Check;
namespace web = brovik::table::web;

constexpr std::uint16_t kPortWhenUnreadable = 8080;
constexpr std::uint16_t kHttpPort = 80;
constexpr std::array<std::string_view, 3> kLoopbackNames = {"localhost", "127.0.0.1", "[::1]"};
constexpr std::string_view kOriginScheme = "http://";

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view NextLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

// The rules, read independently of request_check.cpp: one of the loopback names, alone for
// the default HTTP port or followed by ":" and digits whose value is the port.
bool NamesThisServer(std::string_view authority, std::uint16_t port) {
  const std::string lower = Lower(authority);
  for (std::string_view name : kLoopbackNames) {
    if (lower == name) return port == kHttpPort;
    if (lower.size() <= name.size() + 1 || lower.compare(0, name.size(), name) != 0 ||
        lower[name.size()] != ':') {
      continue;
    }
    unsigned long long value = 0;
    for (std::size_t i = name.size() + 1; i < lower.size(); ++i) {
      if (lower[i] < '0' || lower[i] > '9') return false;
      value = std::min<unsigned long long>(value * 10 + static_cast<unsigned>(lower[i] - '0'),
                                           1ULL << 32);
    }
    return value == port;
  }
  return false;
}

bool IsThisServersPage(std::string_view origin, std::uint16_t port) {
  return Lower(origin.substr(0, kOriginScheme.size())) == kOriginScheme &&
         NamesThisServer(origin.substr(kOriginScheme.size()), port);
}

// "upgrade" among the comma-separated tokens, letter case and blanks aside.
bool ListsUpgrade(std::string_view connection) {
  while (true) {
    const std::size_t comma = connection.find(',');
    if (Lower(TrimBlanks(connection.substr(0, comma))) == "upgrade") return true;
    if (comma == std::string_view::npos) return false;
    connection.remove_prefix(comma + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = brovik::fuzz::AsText(data, size);

  const std::string_view portLine = NextLine(rest);
  std::uint16_t port = kPortWhenUnreadable;
  if (const auto [end, ec] =
          std::from_chars(portLine.data(), portLine.data() + portLine.size(), port);
      ec != std::errc{} || end != portLine.data() + portLine.size()) {
    port = kPortWhenUnreadable;
  }

  const std::string_view requestLine = NextLine(rest);
  const std::size_t space = requestLine.find(' ');
  web::RequestFacts facts;
  facts.method =
      requestLine.substr(0, space) == "GET" ? web::HttpMethod::kGet : web::HttpMethod::kOther;
  facts.path = space == std::string_view::npos ? std::string_view() : requestLine.substr(space + 1);

  std::optional<std::string_view> upgrade;
  std::optional<std::string_view> connection;
  while (!rest.empty()) {
    const std::string_view line = NextLine(rest);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = Lower(line.substr(0, colon));
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (name == "host") facts.host = value;
    if (name == "origin") facts.origin = value;
    if (name == "upgrade") upgrade = value;
    if (name == "connection") connection = value;
  }

  facts.websocketUpgrade = web::IsWebSocketUpgrade(upgrade, connection);
  Check(facts.websocketUpgrade ==
            (upgrade && connection && Lower(TrimBlanks(*upgrade)) == "websocket" &&
             ListsUpgrade(*connection)),
        "an upgrade is recognised exactly when both headers ask for a WebSocket");
  if (facts.host) {
    Check(web::IsOwnHost(*facts.host, port) == NamesThisServer(*facts.host, port),
          "Host names this server exactly when the rules say so");
  }
  if (facts.origin) {
    Check(web::IsOwnOrigin(*facts.origin, port) == IsThisServersPage(*facts.origin, port),
          "Origin is this server's page exactly when the rules say so");
  }

  const web::RequestVerdict verdict = web::CheckRequest(facts, port);
  if (verdict.outcome == web::RequestOutcome::kRefuse) {
    Check(verdict.status != web::RefusalStatus::kNone && !verdict.reason.empty(),
          "a refusal has a status and a reason");
    return 0;
  }
  Check(verdict.status == web::RefusalStatus::kNone, "an answered request is not refused");
  Check(facts.host && NamesThisServer(*facts.host, port), "only requests to this server");
  Check(!facts.origin || IsThisServersPage(*facts.origin, port),
        "only requests from this server's own page");
  Check(facts.method == web::HttpMethod::kGet, "only GET requests");
  if (verdict.outcome == web::RequestOutcome::kOpenSocket) {
    Check(facts.path == web::kSocketPath && facts.websocketUpgrade,
          "the socket opens only for an upgrade of its path");
  } else {
    Check(facts.path == web::kPagePath && !facts.websocketUpgrade,
          "the page is served only for a plain request of its path");
  }
  return 0;
}

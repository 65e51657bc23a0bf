/*
 * Judges an address in four steps (the scheme, then spaces and control bytes, then a hand-parsed
 * authority with a host, then a strict QUrl parse that must agree) and only an address that passes
 * all of them reaches the opener. OpenWebAddress turns each refusing verdict into a status text
 * without calling the opener. Otherwise it builds the same strict QUrl again and reports a failed
 * hand-over. ShowableText quotes addresses in those texts, so a refused address can neither flood
 * nor break the status line.
 */
#include "desktop/web_address.h"

#include <QDesktopServices>

#include "settings/ini_text.h"

namespace brovik {
namespace {

// Longest piece of an address quoted on the status line.
constexpr std::size_t kShownAddressChars = 60;
// Appended only when the text is longer than kShownAddressChars, so a 60-byte text is shown whole
// and a 61-byte one as 60 bytes plus "...".
constexpr std::string_view kEllipsis = "...";

// Space and every byte below it, plus DEL. Bytes from 0x80 up pass, so UTF-8 hosts and paths are
// not refused here.
bool IsControlOrSpace(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7F;
}

// A scheme starts with a letter and may go on with letters, digits, '+', '-' and '.'.
bool IsSchemeChar(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool IsWebScheme(std::string_view scheme) {
  return EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https");
}

}  // namespace

// The scheme is judged before any space or control byte, so "xterm -e rm -rf ~" is kNotWeb (no
// colon) rather than kMalformed. Only http and https addresses are ever judged malformed.
AddressVerdict CheckWebAddress(std::string_view address) {
  if (address.empty()) return AddressVerdict::kEmpty;
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return AddressVerdict::kNotWeb;
  const std::string_view scheme = address.substr(0, colon);
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    // "C:\Windows\..." passes this loop with the scheme "C" and is refused as not web below.
    if (!IsSchemeChar(scheme[i], i == 0)) return AddressVerdict::kNotWeb;
  }
  if (!IsWebScheme(scheme)) return AddressVerdict::kNotWeb;
  for (char c : address) {
    if (IsControlOrSpace(c)) return AddressVerdict::kMalformed;
  }
  // "//" and an authority with a host: the part up to the first "/", "?" or "#", without a
  // "user@" in front and a ":port" behind.
  std::string_view rest = address.substr(colon + 1);
  // "http:games.example" has a web scheme but no "//", so it is malformed rather than not web.
  if (rest.substr(0, 2) != "//") return AddressVerdict::kMalformed;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The last '@' ends the user part, so an '@' inside the user text cannot be taken for the host.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  // An IPv6 literal "[...]" holds colons of its own.
  const std::string_view host = !authority.empty() && authority.front() == '['
                                    ? authority
                                    : authority.substr(0, authority.find(':'));
  if (host.empty()) return AddressVerdict::kMalformed;

  // The URL the desktop will get must agree: valid, the same scheme, a host.
  const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                 QUrl::StrictMode);
  const QString parsedScheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (parsedScheme != "http" && parsedScheme != "https")) {
    return AddressVerdict::kMalformed;
  }
  return AddressVerdict::kWebAddress;
}

UrlOpener DesktopUrlOpener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

// Cuts to the first 60 bytes before replacing, and unlike IsControlOrSpace it keeps the space:
// "a\tb\x1b" becomes "a?b?".
std::string ShowableText(std::string_view text) {
  std::string shown;
  for (char c : text.substr(0, kShownAddressChars)) {
    const auto u = static_cast<unsigned char>(c);
    shown.push_back(u < 0x20 || u == 0x7F ? '?' : c);
  }
  if (text.size() > kShownAddressChars) shown.append(kEllipsis);
  return shown;
}

// Each refusing verdict returns before the opener is called, so the opener only ever sees
// addresses judged kWebAddress.
OpenResult OpenWebAddress(std::string_view address, const UrlOpener& opener) {
  switch (CheckWebAddress(address)) {
    case AddressVerdict::kEmpty:
      return {false, "Not opened: there is no address to open"};
    case AddressVerdict::kNotWeb:
      return {false, "Not opened: \"" + ShowableText(address) +
                         "\" is not a web address (only http and https addresses are opened)"};
    case AddressVerdict::kMalformed:
      return {false, "Not opened: \"" + ShowableText(address) + "\" is not a valid web address"};
    case AddressVerdict::kWebAddress:
      break;
  }
  // Built from the unchanged text in the same strict mode as the check, so the desktop gets the
  // address exactly as written.
  const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                 QUrl::StrictMode);
  // Only this failure and the refusals above carry a status text; success leaves it empty.
  if (!opener(url)) {
    return {false, "The browser could not be started for " + ShowableText(address)};
  }
  return {true, {}};
}

}  // namespace brovik

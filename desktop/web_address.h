#pragma once
// Opening web addresses in the user's default browser.
//
// Addresses may come from the settings file, which anyone who can write it controls, so only
// real web addresses are opened: http or https with a host. Anything else (a program path, a
// file: or javascript: address, a custom scheme) is refused with a status text, never handed
// to the desktop, and nothing ever goes through a shell.

#include <QUrl>
#include <functional>
#include <string>
#include <string_view>

namespace brovik {

// How an address was judged.
enum class AddressVerdict {
  kWebAddress,  // http or https with a host: may be opened
  kEmpty,       // nothing to open
  kNotWeb,      // another scheme, or no scheme at all (a path, a program)
  kMalformed,   // an http or https address that does not parse, or one with spaces or
                // control characters in it
};

AddressVerdict CheckWebAddress(std::string_view address);

// Hands a URL to the desktop; true when it was handed over. The program uses
// QDesktopServices::openUrl; tests record the URLs instead.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener DesktopUrlOpener();

// The result of an opening command: done, and a text for the status line (empty when there is
// nothing to tell).
struct OpenResult {
  bool done = false;
  std::string status;
};

// Opens a web address if CheckWebAddress allows it; otherwise says why not.
OpenResult OpenWebAddress(std::string_view address, const UrlOpener& opener);

// A text fit to show on the status line: control characters replaced, long texts shortened.
std::string ShowableText(std::string_view text);

}  // namespace brovik

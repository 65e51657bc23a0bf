#pragma once
// Web addresses opened in the desktop's default browser. Only http and https addresses are
// opened: a link is never a way to run a program or open a local file.

#include <QUrl>

namespace brovik::ui {

// Brovik's own pages.
inline constexpr const char* kWebsiteAddress = "https://brovik.example.org/";
inline constexpr const char* kContactPageAddress = "https://brovik.example.org/contact";
inline constexpr const char* kSupportEmailAddress = "support@brovik.example.org";

// True for a well-formed http or https address with a host.
bool IsWebAddress(const QUrl& address);

// Opens the address in the default browser when IsWebAddress holds; false when refused or
// when the desktop could not open it.
bool OpenWebAddress(const QUrl& address);

}  // namespace brovik::ui

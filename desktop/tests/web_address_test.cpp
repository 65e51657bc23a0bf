// Only http and https addresses with a host reach the desktop's URL handler.

#include "desktop/web_address.h"

#include <gtest/gtest.h>

#include "desktop/tests/url_recorder.h"

namespace brovik {
namespace {

using testing_desktop::UrlRecorder;

TEST(WebAddress, OnlyWebAddressesAreOpened) {
  // The cases cover case-insensitive schemes, IPv6 hosts, user and port parts, other and empty
  // schemes, a missing "//", an empty host, and spaces or control bytes inside an http address.
  const std::pair<const char*, AddressVerdict> cases[] = {
      {"http://games.example/rooms/lobby", AddressVerdict::kWebAddress},
      {"https://games.example/?room=a=b#top", AddressVerdict::kWebAddress},
      {"HTTPS://Games.Example", AddressVerdict::kWebAddress},
      {"http://user@games.example:8080/x", AddressVerdict::kWebAddress},
      {"http://[::1]:8080/", AddressVerdict::kWebAddress},
      {"", AddressVerdict::kEmpty},
      {"/usr/bin/xterm", AddressVerdict::kNotWeb},
      {"xterm -e rm -rf ~", AddressVerdict::kNotWeb},
      {"C:\\Windows\\system32\\calc.exe", AddressVerdict::kNotWeb},
      {"file:///etc/passwd", AddressVerdict::kNotWeb},
      {"javascript:alert(1)", AddressVerdict::kNotWeb},
      {"JavaScript:alert(1)", AddressVerdict::kNotWeb},
      {"ftp://files.example/", AddressVerdict::kNotWeb},
      {"mailto:someone@example.org", AddressVerdict::kNotWeb},
      {"steam://run/1", AddressVerdict::kNotWeb},
      {"games.example/lobby", AddressVerdict::kNotWeb},
      {":http://x", AddressVerdict::kNotWeb},
      {"http:games.example", AddressVerdict::kMalformed},
      {"http://", AddressVerdict::kMalformed},
      {"http:///path", AddressVerdict::kMalformed},
      {"http://user@/path", AddressVerdict::kMalformed},
      {"http://:80/", AddressVerdict::kMalformed},
      {"http://games.example/a b", AddressVerdict::kMalformed},
      {"http://games.example/\n--new-window", AddressVerdict::kMalformed},
      {"https://games.example/\x7f", AddressVerdict::kMalformed},
      {"http://exa mple.org/", AddressVerdict::kMalformed},
  };
  // Each address is checked three ways: its verdict, whether the opener received it, and whether a
  // status text came back.
  for (const auto& [address, verdict] : cases) {
    EXPECT_EQ(CheckWebAddress(address), verdict) << '"' << address << '"';
    // A fresh recorder for each case, so the count of opened URLs belongs to that case alone.
    UrlRecorder desktop;
    const OpenResult result = OpenWebAddress(address, desktop.Opener());
    EXPECT_EQ(result.done, verdict == AddressVerdict::kWebAddress) << address;
    EXPECT_EQ(desktop.opened.size(), verdict == AddressVerdict::kWebAddress ? 1u : 0u) << address;
    // A status text comes back exactly when nothing was opened.
    EXPECT_EQ(result.status.empty(), result.done) << address << ": " << result.status;
  }
}

TEST(WebAddress, HandsTheAddressOverUnchangedAndReportsAFailedBrowser) {
  UrlRecorder desktop;
  ASSERT_TRUE(OpenWebAddress("https://games.example/lobby?x=1", desktop.Opener()).done);
  ASSERT_EQ(desktop.opened.size(), 1u);
  EXPECT_EQ(desktop.opened[0].toString(), "https://games.example/lobby?x=1");

  // The recorder now reports that the desktop refused, as a browser that does not start would.
  desktop.succeeds = false;
  const OpenResult failed = OpenWebAddress("https://games.example/", desktop.Opener());
  EXPECT_FALSE(failed.done);
  EXPECT_NE(failed.status.find("browser"), std::string::npos) << failed.status;
}

TEST(WebAddress, RefusalTextsShowTheAddressSafely) {
  UrlRecorder desktop;
  const OpenResult refused = OpenWebAddress("file:///etc/passwd", desktop.Opener());
  EXPECT_EQ(refused.status,
            "Not opened: \"file:///etc/passwd\" is not a web address (only http and https "
            "addresses are opened)");
  // 213 bytes: ShowableText keeps the first 60 and adds "...", so the trailing "\r\n" never
  // reaches the status line.
  const std::string longAddress = "javascript:" + std::string(200, 'a') + "\r\n";
  const OpenResult shortened = OpenWebAddress(longAddress, desktop.Opener());
  EXPECT_EQ(shortened.status.find('\n'), std::string::npos);
  EXPECT_LT(shortened.status.size(), 160u);
  // The tab and the escape byte each become '?'.
  EXPECT_EQ(ShowableText("a\tb\x1b"), "a?b?");
}

}  // namespace
}  // namespace brovik

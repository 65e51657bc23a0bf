// The about dialog's links, and the rule that only http and https addresses are opened.

#include "ui/about_dialog.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QTest>
#include <vector>

#include "ui/web_address.h"

namespace brovik::ui {

// Stands in for the browser: collects what would have been opened.
class AddressCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> opened;

 public Q_SLOTS:
  void Open(const QUrl& address) { opened.push_back(address); }
};

namespace {

constexpr const char* kSchemes[] = {"http", "https", "file", "javascript", "mailto", "ftp"};

class AboutDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* scheme : kSchemes) {
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher_, "Open");
    }
  }
  void TearDown() override {
    for (const char* scheme : kSchemes) {
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
  }

  AddressCatcher catcher_;
};

TEST_F(AboutDialogTest, LinksOpenTheWebsiteAndTheContactPage) {
  AboutDialog about;
  about.show();
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About Brovik"));
  EXPECT_EQ(about.WebsiteLink().cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(about.ContactLink().text(), QString::fromUtf8(kSupportEmailAddress));

  QTest::mouseClick(&about.WebsiteLink(), Qt::RightButton);
  EXPECT_TRUE(catcher_.opened.empty());
  QTest::mouseClick(&about.WebsiteLink(), Qt::LeftButton);
  QTest::mouseClick(&about.ContactLink(), Qt::LeftButton);
  ASSERT_EQ(catcher_.opened.size(), 2u);
  EXPECT_EQ(catcher_.opened[0], QUrl(kWebsiteAddress));
  EXPECT_EQ(catcher_.opened[1], QUrl(kContactPageAddress));
}

TEST_F(AboutDialogTest, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* address;
    bool opens;
  };
  const Case cases[] = {{"https://brovik.example.org/", true},
                        {"HTTP://example.org/rooms?id=3", true},
                        {"http://", false},
                        {"file:///usr/bin/xterm", false},
                        {"javascript:alert(1)", false},
                        {"mailto:support@example.org", false},
                        {"ftp://example.org/", false},
                        {"/usr/bin/xterm", false},
                        {"example.org", false},
                        {"", false}};
  for (const Case& c : cases) {
    catcher_.opened.clear();
    const QUrl address(QString::fromUtf8(c.address));
    EXPECT_EQ(IsWebAddress(address), c.opens) << c.address;
    EXPECT_EQ(OpenWebAddress(address), c.opens) << c.address;
    EXPECT_EQ(catcher_.opened.size(), c.opens ? 1u : 0u) << c.address;
  }
}

}  // namespace
}  // namespace brovik::ui

#include "about_dialog_test.moc"

// The about dialog's links open the project's pages in the browser.

#include "ui/about_dialog.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QTest>
#include <vector>

#include "desktop/project_info.h"

namespace brovik::ui {

// Stands in for the browser: collects what would have been opened.
class AddressCatcher : public QObject {
  Q_OBJECT
 public:
  // Holds the addresses in the order the links asked for them.
  std::vector<QUrl> opened;

 public Q_SLOTS:
  // setUrlHandler calls this by its name "Open", so it must stay a slot of a Q_OBJECT class with
  // its moc output included.
  void Open(const QUrl& address) { opened.push_back(address); }
};

namespace {

// Both schemes are caught, so a link opens nothing real whichever scheme its address uses.
constexpr const char* kSchemes[] = {"http", "https"};

QUrl Url(std::string_view address) {
  // The length is passed explicitly because a string_view's data need not end in a null.
  return QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())));
}

class AboutDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* scheme : kSchemes) {
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher_, "Open");
    }
  }
  void TearDown() override {
    for (const char* scheme : kSchemes) {
      // Removing the handlers keeps later tests from calling into this fixture's catcher after it
      // is destroyed.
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
  EXPECT_EQ(about.WebsiteLink().Address(), Url(kWebsiteUrl));
  EXPECT_EQ(about.ContactLink().Address(), Url(kContactUrl));

  // A right click must not open anything; only the two left clicks below do.
  QTest::mouseClick(&about.WebsiteLink(), Qt::RightButton);
  EXPECT_TRUE(catcher_.opened.empty());
  QTest::mouseClick(&about.WebsiteLink(), Qt::LeftButton);
  QTest::mouseClick(&about.ContactLink(), Qt::LeftButton);
  // ASSERT stops the test before indexing if fewer than two addresses were caught.
  ASSERT_EQ(catcher_.opened.size(), 2u);
  EXPECT_EQ(catcher_.opened[0], Url(kWebsiteUrl));
  EXPECT_EQ(catcher_.opened[1], Url(kContactUrl));
}

}  // namespace
}  // namespace brovik::ui

#include "about_dialog_test.moc"

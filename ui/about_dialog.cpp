/*
 * Builds the about dialog in three stacked parts. The first is a heading grid holding the
 * application icon, the bold program name, the maker text and a default OK button that accepts the
 * dialog. Below it are two captioned WebLink labels for the contact and website addresses, then
 * two wrapped small-print notices. A WebLink keeps its address, and a left press hands that
 * address to OpenWebAddress with the desktop opener.
 */
#include "ui/about_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/project_info.h"
#include "desktop/web_address.h"
#include "ui/art_library.h"
#include "ui/fonts.h"

namespace brovik::ui {
namespace {

constexpr QColor kLinkColour{0, 0, 255};
constexpr int kIconSize = 48;
constexpr int kTextWidth = 360;  // the notices wrap at this width
constexpr int kSectionGap = 8;   // between the heading, the links and the notices

const char* const kProgramName = "Brovik 4.3 - Pogo version";
const char* const kMaker =
    "Brovik, an assistant that plays Rainy Day Spider Solitaire.\n"
    "Written and maintained by the Brovik developers.";
const char* const kCopyWarning =
    "Warning: this program is protected by copyright law. Copying or distributing it, or any "
    "part of it, without the permission of its authors is not allowed.";
const char* const kTrademarks =
    "Pogo and Rainy Day Spider Solitaire are trademarks of Electronic Arts Inc. Brovik is an "
    "independent program, not affiliated with, endorsed or sponsored by Electronic Arts Inc. or "
    "the owners of any other game portal.";

// The view need not end in a null, so its size is passed explicitly instead of relying on a
// terminator.
QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A link's text: its address without the scheme.
QString Shown(const QUrl& address) {
  return address.toString(QUrl::RemoveScheme | QUrl::StripTrailingSlash).mid(2);
}

QLabel* SmallPrint(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setFont(SmallPrintFont());
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setWordWrap(true);
  // The height comes from heightForWidth at the fixed width, so the wrapped notice gets exactly
  // the lines it needs and the layout cannot widen it.
  label->setFixedSize(kTextWidth, label->heightForWidth(kTextWidth));
  return label;
}

QLabel* Caption(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

}  // namespace

WebLink::WebLink(const QString& text, const QUrl& address, QWidget* parent)
    : QLabel(text, parent), address_(address) {
  // Only WindowText is changed on a copy of the current palette, so the other colour roles stay
  // inherited.
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, kLinkColour);
  setPalette(colours);
  setAlignment(Qt::AlignHCenter);
  setCursor(Qt::PointingHandCursor);
  setToolTip(address.toString());
}

void WebLink::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    OpenWebAddress(address_.toString().toStdString(), DesktopUrlOpener());
  }
  // Every press, left or not, still reaches QLabel's own handler after any opening.
  QLabel::mousePressEvent(event);
}

// Each link's shown text and its address come from the same constant, so they always match.
AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent),
      website_(new WebLink(Shown(QUrl(FromView(kWebsiteUrl))), QUrl(FromView(kWebsiteUrl)), this)),
      contact_(new WebLink(Shown(QUrl(FromView(kContactUrl))), QUrl(FromView(kContactUrl)), this)) {
  setWindowTitle(QStringLiteral("About Brovik"));
  const QIcon icon = LoadIcon(IconId::kApplication);
  setWindowIcon(icon);

  auto* iconLabel = new QLabel(this);
  iconLabel->setPixmap(icon.pixmap(kIconSize, kIconSize));
  iconLabel->setAlignment(Qt::AlignTop);
  auto* name = new QLabel(QString::fromUtf8(kProgramName), this);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  auto* maker = new QLabel(QString::fromUtf8(kMaker), this);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* heading = new QGridLayout;
  // The icon spans both rows, beside the name and the maker text.
  heading->addWidget(iconLabel, 0, 0, 2, 1);
  heading->addWidget(name, 0, 1);
  heading->addWidget(maker, 1, 1);
  heading->addWidget(ok, 0, 2, Qt::AlignTop);
  // Stretch on the text column sends spare width there, keeping OK pinned to the right.
  heading->setColumnStretch(1, 1);

  auto* links = new QGridLayout;
  links->addWidget(Caption("Contact", this), 0, 0);
  links->addWidget(Caption("Website", this), 0, 1);
  links->addWidget(contact_, 1, 0);
  links->addWidget(website_, 1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(heading);
  layout->addSpacing(kSectionGap);
  layout->addLayout(links);
  layout->addSpacing(kSectionGap);
  layout->addWidget(SmallPrint(kCopyWarning, this), 0, Qt::AlignHCenter);
  layout->addWidget(SmallPrint(kTrademarks, this), 0, Qt::AlignHCenter);
  // The dialog takes the layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace brovik::ui

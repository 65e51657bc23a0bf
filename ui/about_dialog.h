#pragma once
// "About Brovik": the program's name and version, who makes it, links to its website and its
// contact page, and the copyright and trademark notices.

#include <QDialog>
#include <QLabel>
#include <QUrl>

namespace brovik::ui {

// A link drawn in blue: the hand cursor over it, a left click opens its address in the browser.
class WebLink : public QLabel {
 public:
  WebLink(const QString& text, const QUrl& address, QWidget* parent = nullptr);

  const QUrl& Address() const { return address_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QUrl address_;
};

class AboutDialog : public QDialog {
 public:
  explicit AboutDialog(QWidget* parent = nullptr);

  WebLink& WebsiteLink() { return *website_; }
  WebLink& ContactLink() { return *contact_; }

 private:
  WebLink* website_;
  WebLink* contact_;
};

}  // namespace brovik::ui

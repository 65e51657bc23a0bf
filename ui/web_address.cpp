/*
 * Opens addresses in the desktop browser only after checking for a valid http or https address
 * with a host.
 */
#include "ui/web_address.h"

#include <QDesktopServices>

namespace brovik::ui {

bool IsWebAddress(const QUrl& address) {
  const QString scheme = address.scheme().toLower();
  return address.isValid() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !address.host().isEmpty();
}

bool OpenWebAddress(const QUrl& address) {
  // Short-circuiting keeps a refused address from ever reaching openUrl.
  return IsWebAddress(address) && QDesktopServices::openUrl(address);
}

}  // namespace brovik::ui

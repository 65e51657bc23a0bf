#pragma once
// Stands in for the desktop's URL handler: records what would have been opened.

#include <QString>
#include <QUrl>
#include <vector>

#include "desktop/web_address.h"

namespace brovik::testing_desktop {

struct UrlRecorder {
  std::vector<QUrl> opened;
  bool succeeds = true;

  UrlOpener Opener() {
    return [this](const QUrl& url) {
      opened.push_back(url);
      return succeeds;
    };
  }
};

}  // namespace brovik::testing_desktop

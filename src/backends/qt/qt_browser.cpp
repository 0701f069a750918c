// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/qt/qt_browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace tankrusch {

void QtBrowser::open(const std::string& address) {
    // Only complete web addresses go out; the handler is started directly, never by a shell.
    QUrl url(QString::fromLatin1(address), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return;
    QDesktopServices::openUrl(url);
}

}  // namespace tankrusch

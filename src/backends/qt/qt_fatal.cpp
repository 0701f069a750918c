// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/qt/qt_fatal.h"

#include <QMessageBox>

#include "platform/fatal.h"

namespace tankrusch {

namespace {

void showErrorBox(const std::string& text, const std::string& title) {
    // The null parent ties the box to no window, and the call returns only once the user has
    // dismissed it.
    QMessageBox::critical(nullptr, QString::fromLatin1(title), QString::fromLatin1(text));
}

}  // namespace

void installQtFatalReporter() {
    setFatalReporter(showErrorBox);
}

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs through the Qt dialog host in tests: run one modally and act on it as a player
// would, and find its controls by id.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

#include "backends/qt/qt_dialog_host.h"

namespace tankrusch::testing {

// Runs the dialog modally through a QtDialogHost; `player` acts on it once it is shown and
// active. A dialog the player leaves open is hidden afterwards, so that run() returns (-1);
// `leftOpen`, when given, says whether it was.
inline int runDialog(const DialogTemplate& dialogTemplate, DialogProcedure& procedure,
                     const std::function<void(QDialog&)>& player = {}, bool* leftOpen = nullptr) {
    QTimer play;
    play.setSingleShot(true);
    QObject::connect(&play, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog shown";
            return;
        }
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        if (player) player(*dialog);
        if (leftOpen) *leftOpen = dialog->isVisible();
        if (dialog->isVisible()) dialog->hide();
    });
    play.start(0);
    QtDialogHost host(nullptr);
    return host.run(dialogTemplate, procedure);
}

// The dialog's control of that id.
template <typename Widget>
Widget* control(QDialog& dialog, int id) {
    auto* widget = dialog.findChild<Widget*>(QStringLiteral("control%1").arg(id));
    EXPECT_NE(widget, nullptr) << "control " << id;
    return widget;
}

}  // namespace tankrusch::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/qt/qt_game_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPixmap>

#include "backends/qt/virtual_keys.h"
#include "backends/qt/window_decorations.h"
#include "platform/key_codes.h"

namespace tankrusch {

namespace {

constexpr int iconId = 140;

QIcon iconOf(const EmbeddedResources& resources) {
    QIcon icon;
    for (int size : resources.iconSizes(iconId)) {
        auto bytes = resources.findIcon(iconId, size);
        QPixmap pixmap;
        if (bytes && pixmap.loadFromData(bytes->data(), static_cast<uint>(bytes->size()), "PNG"))
            icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QtGameWindow::QtGameWindow(const EmbeddedResources& resources, std::span<const MenuPopup> menu)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      gameView(new GameView(this)) {
    setWindowTitle(QStringLiteral("Telvo Tankrusch!"));
    setWindowIcon(iconOf(resources));
    buildMenu(menu);
    setCentralWidget(gameView);
    // The client area is the frame buffer, 1:1: the window takes exactly its size plus the
    // menu bar and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setFocusPolicy(Qt::StrongFocus);
}

void QtGameWindow::buildMenu(std::span<const MenuPopup> menu) {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);
    for (const MenuPopup& popup : menu) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(popup.title));
        for (const MenuItem& item : popup.items) {
            QAction* action = menu->addAction(QString::fromLatin1(item.text));
            int id = item.command;
            connect(action, &QAction::triggered, this, [this, id] {
                post({WindowMessage::Kind::command, id});
            });
        }
    }
}

void QtGameWindow::open() {
    QMainWindow::show();
    // A caption, a system menu, minimise and close; no maximise box, no sizing frame.
    requestDecorations(*this, {true, true, true});
    activateWindow();
    raise();
}

bool QtGameWindow::peekMessage() {
    // While minimised nothing the game shows waits on Qt's events, and taking them is then most
    // of what a pass costs besides the frame's wake-up; every third pass (0.12 s) is soon
    // enough to see the window restored or closed. A sound playing wants them every pass.
    if (isMinimized() && !(eventsWanted && eventsWanted()) && ++passesWithoutEvents < 3)
        return !queue.empty();
    passesWithoutEvents = 0;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Outside a running event loop deferred deletions would pile up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !queue.empty();
}

WindowMessage QtGameWindow::takeMessage() {
    WindowMessage message = queue.front();
    queue.pop_front();
    return message;
}

void QtGameWindow::postQuit(int exitCode) {
    post({WindowMessage::Kind::quit, exitCode});
}

bool QtGameWindow::pollF1() {
    bool result = f1Down || f1Pressed;
    f1Pressed = false;
    return result;
}

void QtGameWindow::beginPaint() {}

void QtGameWindow::endPaint() {
    gameView->repaintChanged();
}

void QtGameWindow::openMenu() {
    const QList<QAction*> popups = menuBar()->actions();
    if (!popups.isEmpty()) menuBar()->setActiveAction(popups.first());
}

void QtGameWindow::keyPressEvent(QKeyEvent* event) {
    // System keys reach no key message: Alt combinations (Alt-F4 closes the window) and F10,
    // which opens the menu as Alt alone does through the menu bar.
    if (event->modifiers() & Qt::AltModifier) {
        if (event->key() == Qt::Key_F4) close();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F10) {
        openMenu();
        event->accept();
        return;
    }
    auto key = virtualKeyFor(event->key());
    if (!key) return;
    if (*key == vk::f1) {
        f1Down = true;
        f1Pressed = true;
    }
    post({WindowMessage::Kind::keyDown, *key});
    heldKeys.insert(*key);
    event->accept();
}

void QtGameWindow::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats as presses only (X11 also sends a release before every repeat).
    if (event->isAutoRepeat()) return;
    auto key = virtualKeyFor(event->key());
    if (!key) return;
    if (*key == vk::f1) f1Down = false;
    if ((event->modifiers() & Qt::AltModifier) || event->key() == Qt::Key_F10) return;
    post({WindowMessage::Kind::keyUp, *key});
    heldKeys.erase(*key);
    event->accept();
}

void QtGameWindow::closeEvent(QCloseEvent* event) {
    // The window goes at once; the window procedure's teardown ends the program.
    event->accept();
    post({WindowMessage::Kind::close, 0});
}

void QtGameWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            post({WindowMessage::Kind::focusIn, 0});
        } else {
            // Releases while another window has the keyboard never reach us: every key held
            // counts as released now, or the truck would drive on by itself.
            f1Down = false;
            for (int key : heldKeys) post({WindowMessage::Kind::keyUp, key});
            heldKeys.clear();
        }
    }
    QMainWindow::changeEvent(event);
}

}  // namespace tankrusch

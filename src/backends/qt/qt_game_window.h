// SPDX-License-Identifier: GPL-3.0-or-later
// QtGameWindow: the game's main window on Qt. Title "Telvo Tankrusch!", icon 140, the menu
// bar of menu 128 and a fixed 400 by 300 client area (the GameView); not resizable.
//
// It turns Qt's events into the game window's message queue: key presses and releases with
// virtual key codes (auto-repeat gives further presses, its releases are dropped), menu
// commands, the closing of the window and its activation. When the window loses activation
// every key still held gets its release, since that release would go to another window.
// peekMessage() lets Qt deliver its
// pending events without blocking; while the window is minimised only on every third call,
// unless eventsWanted (a sound playing, say) asks for them. Alt combinations and F10 are system
// keys: they reach no key message; Alt-F4 closes the window, F10 opens the menu (a lone Alt does so
// through the menu bar).
#pragma once

#include <QMainWindow>
#include <deque>
#include <functional>
#include <set>
#include <span>

#include "backends/qt/game_view.h"
#include "platform/game_window.h"
#include "platform/menu_template.h"
#include "resources/embedded_resources.h"

namespace tankrusch {

class QtGameWindow final : public QMainWindow, public GameWindow {
  public:
    QtGameWindow(const EmbeddedResources& resources, std::span<const MenuPopup> menu);

    GameView& view() { return *gameView; }
    // Asked while the window is minimised: true when Qt's events must still be taken on every
    // peekMessage(). Not set: only every third.
    void setEventsWanted(std::function<bool()> wanted) { eventsWanted = std::move(wanted); }

    // Shows and activates the window.
    void open() override;
    bool peekMessage() override;
    WindowMessage takeMessage() override;
    void postQuit(int exitCode) override;
    bool pollF1() override;
    void beginPaint() override;
    void endPaint() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void buildMenu(std::span<const MenuPopup> menu);
    void openMenu();
    void post(WindowMessage message) { queue.push_back(message); }

    GameView* gameView;
    std::deque<WindowMessage> queue;
    std::set<int> heldKeys;  // virtual keys whose press was posted and release was not
    bool f1Down = false;
    bool f1Pressed = false;
    std::function<bool()> eventsWanted;
    int passesWithoutEvents = 0;
};

}  // namespace tankrusch

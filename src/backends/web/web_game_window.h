// SPDX-License-Identifier: GPL-3.0-or-later
// The game window on the page: the menu bar built as HTML from the menu template, the page's
// key events as window messages (keys held are released when the page loses the focus, as the
// desktop window does), on a device without a keyboard the page's left, launch and right
// buttons as the keys they stand for, and the F1 poll. Events arrive while the game sleeps between
// frames.
#pragma once

#include <deque>
#include <set>
#include <span>

#include "platform/game_window.h"
#include "platform/menu_template.h"

namespace tankrusch {

class WebGameWindow final : public GameWindow {
  public:
    explicit WebGameWindow(std::span<const MenuPopup> menu);

    void open() override;
    bool peekMessage() override;
    WindowMessage takeMessage() override;
    void postQuit(int exitCode) override;
    bool pollF1() override;
    void beginPaint() override {}
    void endPaint() override {}

    // From the page's events.
    void keyDown(int virtualKey);
    void keyUp(int virtualKey);
    void menuCommand(int command);
    void focusLost();
    void focusGained();
    // While a dialog is open the keys and the menu belong to it.
    void setModal(bool modal) { this->modal = modal; }

  private:
    std::span<const MenuPopup> menu;
    std::deque<WindowMessage> messages;
    std::set<int> heldKeys;
    bool f1Down = false, f1Pressed = false;
    bool modal = false;
};

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
// A menu bar as data: the toolkit builds its menus from it and sends the chosen item's
// command id back as a window message.
#pragma once

#include <span>

namespace tankrusch {

struct MenuItem {
    int command;
    const char* text;  // Latin-1
};

struct MenuPopup {
    const char* title;  // Latin-1
    std::span<const MenuItem> items;
};

}  // namespace tankrusch

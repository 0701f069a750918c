// SPDX-License-Identifier: GPL-3.0-or-later
// Menu 128, the menu bar of the game window, as data: the toolkit builds its menus from it
// and the window procedure acts on the command ids.
#pragma once

#include <span>

#include "platform/menu_template.h"

namespace tankrusch {

namespace command {
inline constexpr int newGame = 40001;
inline constexpr int gameRules = 40002;
inline constexpr int quit = 40003;
inline constexpr int competitionRules = 40004;
inline constexpr int aboutPortal = 40005;
inline constexpr int registerScore = 40006;
inline constexpr int challengeFriends = 40007;
inline constexpr int sponsorHome = 40008;
inline constexpr int portalHome = 40009;
}  // namespace command

// The popups in menu-bar order, their items in popup order; there are no separators.
std::span<const MenuPopup> mainMenu();

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual key codes of the game's key messages, from Qt's key codes.
#pragma once

#include <optional>

namespace tankrusch {

// The codes of platform/key_codes.h: space, the arrows, F1 to F12, letters, digits, Escape,
// Enter, Tab, Backspace and the modifiers; nothing for keys without one.
std::optional<int> virtualKeyFor(int qtKey);

}  // namespace tankrusch

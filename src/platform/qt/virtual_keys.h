// The virtual key codes of the game's key messages, from Qt's key codes.
#pragma once

#include <optional>

namespace tankrusch {

// Space 0x20, the arrows 0x25 to 0x28, F1 to F12 0x70 to 0x7B, letters 0x41 to 0x5A, digits
// 0x30 to 0x39, Escape, Enter, Tab, Backspace and the modifiers; nothing for keys without one.
std::optional<int> virtualKeyFor(int qtKey);

}  // namespace tankrusch

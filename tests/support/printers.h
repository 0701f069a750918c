// SPDX-License-Identifier: GPL-3.0-or-later
// How a failing expectation shows the platform's value types: as their fields, never as the
// bytes of the object (which include padding and differ from run to run).
#pragma once

#include <ostream>

#include "platform/display.h"
#include "platform/game_window.h"

namespace tankrusch {

inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "Rgb{" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << "}";
}

inline void PrintTo(const FrameRect& r, std::ostream* os) {
    *os << "FrameRect{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

inline void PrintTo(const WindowMessage& m, std::ostream* os) {
    static constexpr const char* kinds[] = {"KeyDown", "KeyUp",   "Command",
                                            "Close",   "FocusIn", "Quit"};
    const auto kind = static_cast<std::size_t>(m.kind);
    *os << (kind < std::size(kinds) ? kinds[kind] : "?") << " " << m.value;
}

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_clock.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>

namespace tankrusch {

std::uint32_t WebClock::now() {
    // performance.now() in milliseconds; modulo 2^32 as the desktop's clock wraps.
    const double ms = std::floor(emscripten_get_now());
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

void WebClock::sleep(std::uint32_t milliseconds) {
    emscripten_sleep(milliseconds);
}

void WebClock::sleepUntil(std::uint32_t due) {
    // A timer may fire early by a fraction of a millisecond: sleep again until due.
    for (;;) {
        const auto left = static_cast<std::int32_t>(due - now());
        if (left <= 0) return;
        emscripten_sleep(static_cast<unsigned>(left));
    }
}

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
// The millisecond clock and the pause.
//
// Called by the game controller (frame pacing), the main loop (best-score time) and the
// registration dialog (its short pause). Everything runs on the main thread.
#pragma once

#include <cstdint>

namespace tankrusch {

class Clock {
  public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary origin, unsigned 32-bit; wraps after about 49.7 days.
    // Callers only ever use differences computed modulo 2^32.
    virtual std::uint32_t now() = 0;

    // Pauses for at least `milliseconds`.
    virtual void sleep(std::uint32_t milliseconds) = 0;

    // Pauses until now() reads `due` or later, on an absolute deadline: the wake-up is at the
    // due millisecond itself, however long the pause. A due time up to 2^31 ms behind now()
    // (modulo 2^32) has passed and returns at once.
    virtual void sleepUntil(std::uint32_t due) = 0;
};

}  // namespace tankrusch

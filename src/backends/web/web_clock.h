// SPDX-License-Identifier: GPL-3.0-or-later
// The page's millisecond clock, and pauses that hand the browser back its event loop: the
// game's blocking sleeps become Asyncify suspensions, so keys, timers and drawing go on
// while the game waits for its next frame.
#pragma once

#include "platform/clock.h"

namespace tankrusch {

class WebClock final : public Clock {
  public:
    std::uint32_t now() override;
    void sleep(std::uint32_t milliseconds) override;
    void sleepUntil(std::uint32_t due) override;
};

}  // namespace tankrusch

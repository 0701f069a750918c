// SPDX-License-Identifier: GPL-3.0-or-later
// The real clock of the program and its tools: the monotonic clock of the system, which both
// the readings and the deadlines of sleepUntil() use.
#pragma once

#include "platform/clock.h"

namespace tankrusch {

class SteadyClock final : public Clock {
  public:
    std::uint32_t now() override;
    void sleep(std::uint32_t milliseconds) override;
    void sleepUntil(std::uint32_t due) override;
};

}  // namespace tankrusch

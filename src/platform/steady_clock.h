// The real clock of the program and its tools, on std::chrono::steady_clock.
#pragma once

#include "platform/clock.h"

namespace tankrusch {

class SteadyClock final : public Clock {
  public:
    std::uint32_t now() override;
    void sleep(std::uint32_t milliseconds) override;
    void relax() override;
};

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
// A clock for tests and tools: time passes only when told or slept.
#pragma once

#include "platform/clock.h"

namespace tankrusch {

class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(std::uint32_t start = 0) : current(start) {}

    std::uint32_t now() override { return current; }
    void sleep(std::uint32_t milliseconds) override { current += milliseconds; }
    void sleepUntil(std::uint32_t due) override {
        if (static_cast<std::int32_t>(due - current) > 0) current = due;
    }

    void advance(std::uint32_t milliseconds) { current += milliseconds; }
    void set(std::uint32_t value) { current = value; }

  private:
    std::uint32_t current;  // unsigned: wraps like the real clock
};

}  // namespace tankrusch

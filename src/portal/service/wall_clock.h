// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar time the services stamp and compare things with, in whole seconds since
// 1970, and a steady time for the pause that slows a suspicious login. A seam so that tests
// can let tokens expire, rate-limit windows and pauses pass at will.
#pragma once

#include <chrono>
#include <ctime>

namespace tankrusch::portal {

class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual long long now() = 0;
    virtual std::chrono::steady_clock::time_point steadyNow() {
        return std::chrono::steady_clock::now();
    }
};

class SystemWallClock final : public WallClock {
  public:
    long long now() override { return static_cast<long long>(std::time(nullptr)); }
};

}  // namespace tankrusch::portal

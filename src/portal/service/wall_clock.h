// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar time the services stamp and compare things with, in whole seconds since
// 1970, and the pause that slows a suspicious login. A seam so that tests can let tokens
// expire and rate-limit windows pass at will, and see a pause without waiting it out.
#pragma once

#include <chrono>
#include <ctime>
#include <thread>

namespace tankrusch::portal {

class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual long long now() = 0;
    virtual void pause(std::chrono::milliseconds length) { std::this_thread::sleep_for(length); }
};

class SystemWallClock final : public WallClock {
  public:
    long long now() override { return static_cast<long long>(std::time(nullptr)); }
};

}  // namespace tankrusch::portal

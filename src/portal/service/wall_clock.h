// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar time the services stamp and compare things with, in whole seconds since
// 1970. A seam so that tests can let tokens expire and rate-limit windows pass at will.
#pragma once

#include <ctime>

namespace tankrusch::portal {

class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual long long now() = 0;
};

class SystemWallClock final : public WallClock {
  public:
    long long now() override { return static_cast<long long>(std::time(nullptr)); }
};

}  // namespace tankrusch::portal

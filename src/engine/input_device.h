// SPDX-License-Identifier: GPL-3.0-or-later
// InputDevice: a source of steering input, refreshed by poll() and read field by field.
//
// The truck reads `fire` before its poll() and `horizontal` after it; nothing reads
// `vertical`, which is kept because the device delivers it.
#pragma once

#include <cstdint>

namespace tankrusch {

class InputDevice {
  public:
    virtual void poll() = 0;
    virtual ~InputDevice() = default;

    bool fire = false;            // the fire button (space) is held
    std::int32_t vertical = 0;    // -1 up, 0 neither, +1 down
    std::int32_t horizontal = 0;  // -1 left, 0 neither, +1 right
};

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/jug_meter.h"

#include <algorithm>

#include "objects/counter_display.h"

namespace tankrusch {

JugMeter::JugMeter(const Resources& resources, int resourceId, Image* target, std::int32_t x,
                   std::int32_t y)
    : Image(), target(target), y(y), x(x) {
    load(resources, resourceId);
    fullHeight = height;
}

void JugMeter::add(float amount, CounterDisplay& livesCounter) {
    level += amount;
    if (level > static_cast<float>(fullHeight)) {
        level -= static_cast<float>(fullHeight);
        livesCounter.add(1);
    }
}

void JugMeter::draw() const {
    // As many rows are left out as the whole part of the level.
    const std::int32_t rows =
        std::clamp(fullHeight - static_cast<std::int32_t>(level), 0, fullHeight);
    if (target) target->blitTop(*this, x, y, rows);
}

}  // namespace tankrusch

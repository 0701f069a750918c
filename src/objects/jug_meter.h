// SPDX-License-Identifier: GPL-3.0-or-later
// JugMeter: the milk jug beside the playfield. The meter is itself the image of the empty,
// dark jug; it draws only as many top rows as are still empty, so the full jug painted in the
// background shows through from the bottom up as the level rises.
#pragma once

#include <cstdint>

#include "gfx/image.h"

namespace tankrusch {

class CounterDisplay;

class JugMeter final : public Image {
  public:
    JugMeter(const Resources& resources, int resourceId, Image* target, std::int32_t x,
             std::int32_t y);

    // Pours milk in; an overflow past the full height gives a life and keeps the rest
    // (at most one overflow per call).
    void add(float amount, CounterDisplay& livesCounter);
    // Draws the jug's top rows: as many as are still empty.
    void draw() const;

    float level = 0.0f;  // fill level in pixel rows
    Image* target = nullptr;
    std::int32_t fullHeight = 0;
    std::int32_t y = 0;
    std::int32_t x = 0;
};

}  // namespace tankrusch

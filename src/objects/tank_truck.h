// SPDX-License-Identifier: GPL-3.0-or-later
// TankTruck: the player's paddle, steered by its input device, and the holder of the
// power-ups that caught drops switch on and that balls and the frame update consume.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

namespace tankrusch {

class TankTruck final : public Sprite {
  public:
    static constexpr std::int32_t maxSpeed = 5;
    static constexpr std::int32_t leftmostX = 51;
    static constexpr std::int32_t rightmostX = 272;

    TankTruck(const Image* image, Image* target);

    // One update: fire (as the previous poll left it) releases or re-glues, then the input is
    // polled and the velocity follows its horizontal direction by one step.
    void act();

    bool blink = false;
    bool groundBounce = false;
    bool extraBallRequested = false;
    bool glue = false;
    bool sticky = true;  // so the served ball sticks
    std::int32_t velocity = 0;
};

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/tank_truck.h"

#include "engine/input_device.h"

namespace tankrusch {

TankTruck::TankTruck(const Image* image, Image* target) : Sprite(image, target) {}

void TankTruck::act() {
    if (!input) return;

    // Fire as the previous poll left it: a press reaches `sticky` one update after its poll.
    if (input->fire)
        sticky = false;
    else if (glue)
        sticky = true;

    input->poll();

    // At most one of these changes the velocity, so the truck reverses by slowing through 0.
    const std::int32_t h = input->horizontal;
    if (h > 0 && velocity < maxSpeed)
        ++velocity;
    else if (h < 0 && velocity > -maxSpeed)
        --velocity;
    else if (h == 0 && velocity > 0)
        --velocity;
    else if (h == 0 && velocity < 0)
        ++velocity;

    setPosition(position.x + velocity, position.y, 0);
    if (position.x > rightmostX) setPosition(rightmostX, position.y, 0);
    if (position.x < leftmostX) setPosition(leftmostX, position.y, 0);
}

}  // namespace tankrusch

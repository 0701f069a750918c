// SPDX-License-Identifier: GPL-3.0-or-later
// Ball: the tank-ball. The frame update moves it by step() one to three times per update;
// each step settles every collision of that step.
#pragma once

#include <cstdint>

#include "engine/object_list.h"
#include "engine/sprite.h"

namespace tankrusch {

class CounterDisplay;
class TankTruck;

class Ball final : public Sprite {
  public:
    Ball(const Image* image, Image* target, std::int32_t stepX, std::int32_t stepY);

    std::int32_t horizontalStep() const { return stepX; }
    // One step: ride or move, bounce off the truck, hit boxes (scoring and marking them and
    // lowering hitsUntilSpeedUp per box touched), then walls, ground and ceiling.
    void step(TankTruck& truck, ObjectList& boxes, CounterDisplay& scoreCounter,
              std::int32_t& hitsUntilSpeedUp);

    bool stuck = false;
    std::int32_t truckOffset = 0;
    std::int32_t stepY = 0;
    std::int32_t stepX = 0;
};

}  // namespace tankrusch

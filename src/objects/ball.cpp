// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/ball.h"

#include "engine/object_list.h"
#include "objects/counter_display.h"
#include "objects/milk_box.h"
#include "objects/tank_truck.h"

namespace tankrusch {

namespace {

// Moves the ball by one step and settles what it meets in a fixed order: truck, boxes, side walls,
// ground, ceiling. Each bounce changes stepX or stepY at once, so later tests in the same step see
// the new direction. A ball held by a sticky truck skips all of this and only follows the truck
// sideways.
constexpr std::int32_t rightWall = 307;
constexpr std::int32_t leftWall = 17;
constexpr std::int32_t ground = 275;
constexpr std::int32_t groundBounceY = 270;
constexpr std::int32_t ceiling = 13;
constexpr std::int32_t pointsPerHit = 10;

}  // namespace

Ball::Ball(const Image* image, Image* target, std::int32_t stepX, std::int32_t stepY)
    : Sprite(image, target), stepY(stepY), stepX(stepX) {}

void Ball::step(TankTruck& truck, ObjectList& boxes, CounterDisplay& scoreCounter,
                std::int32_t& hitsUntilSpeedUp) {
    // The bounce at landing has already turned stepY upwards, so once sticky is off the ball
    // leaves with those steps.
    if (stuck && truck.sticky) {
        setPosition(truck.position.x + truckOffset, position.y, 0);
        return;
    }

    setPosition(position.x + stepX, position.y + stepY, 0);
    // Taken after the move, so a ball caught below keeps the offset at which it landed.
    truckOffset = position.x - truck.position.x;
    stuck = false;

    // Only a falling ball whose centre is still above the truck's upper part bounces.
    if (stepY > 0 && position.y < truck.position.y - 10 && overlaps(truck.box)) {
        if (truck.sticky) stuck = true;
        // The landing place sets the new sideways step: dx 5 keeps the direction at speed 1, dx
        // -12 gives -2 and dx 12 gives 2.
        const std::int32_t dx = position.x - truck.position.x;
        if (dx >= -9 && dx <= 9)
            stepX = stepX > 0 ? 1 : -1;
        else if (dx <= -10)
            stepX = -2;
        else
            stepX = 2;
        stepY = -stepY;
    }

    // Every listed box is tested, also one that died in the previous update and is still
    // listed; each box sees the steps as the boxes before it left them.
    boxes.rewind();
    while (Sprite* sprite = boxes.next()) {
        if (!overlaps(sprite->box)) continue;
        // The cast is unchecked: the list must hold only MilkBox objects.
        auto* box = static_cast<MilkBox*>(sprite);
        // With greyHits at 3, two hits only count down and the third scores; below zero the box
        // scores no more.
        if (box->kind == BoxKind::grey) --box->greyHits;
        if (box->kind != BoxKind::grey || box->greyHits == 0) {
            scoreCounter.add(pointsPerHit);
            box->hitMark = true;
        }
        --hitsUntilSpeedUp;
        const std::int32_t dxb = box->position.x - position.x;
        const std::int32_t dyb = box->position.y - position.y;
        // A step turns only while it heads towards the box, so two boxes stacked on the same side
        // turn the ball once, not back again. Sideways goes first: with stepX 2 and dxb 16, stepX
        // becomes -2 and stepY stays.
        if ((stepX > 0 && dxb >= 16) || (stepX < 0 && dxb <= -17))
            stepX = -stepX;
        else if ((stepY > 0 && dyb >= 10) || (stepY < 0 && dyb <= -10))
            stepY = -stepY;
    }

    if (position.x > rightWall) {
        setPosition(rightWall, position.y, 0);
        stepX = -stepX;
    }
    if (position.x < leftWall) {
        setPosition(leftWall, position.y, 0);
        stepX = -stepX;
    }
    if (position.y > ground) {
        if (truck.groundBounce) {
            // Each grant saves the ball once; without it, passing the ground ends the ball.
            truck.groundBounce = false;
            setPosition(position.x, groundBounceY, 0);
            stepY = -stepY;
        } else {
            dead = true;
        }
    }
    if (position.y < ceiling) {
        setPosition(position.x, ceiling, 0);
        stepY = -stepY;
    }
}

}  // namespace tankrusch

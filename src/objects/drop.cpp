// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/drop.h"

#include <cstdint>

#include "engine/resource_ids.h"
#include "objects/counter_display.h"
#include "objects/jug_meter.h"
#include "objects/tank_truck.h"
#include "platform/sound.h"

namespace tankrusch {

namespace {

// In pixel rows, the unit of the jug's level.
constexpr float whiteDropMilk = 2.0f;
constexpr std::int32_t redDropPoints = 111;

bool validKind(std::int32_t kind) {
    return kind >= 0 && kind < DropKind::count;
}

}  // namespace

Drop::Drop(const std::array<const Image*, DropKind::count>& kindImages, const Image* splashImage,
           Image* target, std::int32_t x, std::int32_t y, std::int32_t kind, SoundPlayer& sound)
    : Sprite(kindImages[0], target),
      kind(validKind(kind) ? kind : DropKind::white),
      splashImage(splashImage),
      kindImages(kindImages),
      sound(sound) {
    setPosition(x, y, 0);
}

// The jump is relative to the current y: a drop caught at 260 waits at 760. Lying past groundY
// there keeps update() from letting it fall again. The image stays as it was.
void Drop::park() {
    idle = true;
    setPosition(position.x, position.y + parkDistance, 0);
}

void Drop::update(TankTruck& truck, JugMeter& jug, CounterDisplay& scoreCounter,
                  CounterDisplay& livesCounter) {
    // MilkBox hands over its dropKind unchecked, and the value indexes kindImages below.
    if (!validKind(kind)) kind = DropKind::white;

    // The catch comes first, so a drop just past the ground can still be caught; a splash
    // never can.
    if (!splashing() && overlaps(truck.box)) {
        sound.play(res::catchSound);
        takeEffect(truck, jug, scoreCounter, livesCounter);
        park();
        return;
    }
    // Position alone decides the fall, not `idle`. A drop at 275 still moves, to 278, and the next
    // update makes it splash.
    if (position.y <= groundY) {
        // Also replaces the splash image a parked drop may still carry, so a newly leaked drop can
        // be caught from its second update on.
        image = kindImages[kind];
        moveBy(0, fallStep, 0);
    } else if (!splashing() && !idle) {
        sound.play(res::splashSound);
        moveBy(-4, 3, 0);
        // Counting starts with the next update; the tenth one from here parks the drop.
        splashCountdown = splashUpdates;
        image = splashImage;
    } else {
        // Parked drops count on below 0 and are never parked again by it; the count stops
        // at the lowest value instead of overflowing.
        if (splashCountdown != INT32_MIN && --splashCountdown == 0) park();
    }
}

void Drop::takeEffect(TankTruck& truck, JugMeter& jug, CounterDisplay& scoreCounter,
                      CounterDisplay& livesCounter) {
    // Each case but white assigns glue, sticky and groundBounce together, so a new power-up
    // replaces the one before it, while white leaves it in force.
    switch (kind) {
        case DropKind::white:
            jug.add(whiteDropMilk, livesCounter);
            break;
        case DropKind::red:
            scoreCounter.add(redDropPoints);
            truck.groundBounce = truck.glue = truck.sticky = false;
            break;
        case DropKind::blue:
            truck.glue = truck.sticky = true;
            truck.groundBounce = false;
            break;
        case DropKind::yellow:
            truck.extraBallRequested = true;
            truck.glue = truck.sticky = truck.groundBounce = false;
            break;
        case DropKind::green:
            truck.groundBounce = true;
            truck.glue = truck.sticky = false;
            break;
    }
}

}  // namespace tankrusch

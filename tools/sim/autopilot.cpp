// SPDX-License-Identifier: GPL-3.0-or-later
#include "autopilot.h"

#include <algorithm>

#include "engine/key_latch.h"
#include "objects/ball.h"
#include "objects/tank_truck.h"
#include "playfield/playfield.h"
#include "resources/embedded_resources.h"

namespace tankrusch::sim {

void Autopilot::operator()(Simulation& s) {
    steer(s.run.keyLatch, s.controller->playfield.get());
}

void Autopilot::steer(KeyLatch& keys, const Playfield* game) {
    if (spaceDown) keys.keyUp(vk::space);
    spaceDown = false;
    if (!game) return;
    const Ball* target = nullptr;
    bool stuck = false;
    for (std::int32_t i = 0; i < game->balls.count(); ++i) {
        const auto* b = static_cast<const Ball*>(game->balls.at(i));
        if (b->dead) continue;
        stuck = stuck || b->stuck;
        if (b->stepY > 0 && (!target || b->position.y > target->position.y)) target = b;
    }
    if (stuck && ++heldFor > waitToLaunch) {
        keys.keyDown(vk::space);
        spaceDown = true;
        heldFor = 0;
        waitToLaunch = static_cast<int>(random() % 40);
        offset = static_cast<int>(random() % 31) - 15;
    }
    // A new aim for every catch, so that the ball never settles into a path that repeats.
    // Half of them on the centre of the truck, which sends the ball up steeply, half further
    // out, which sends it up flat: between them the ball reaches every box sooner or later.
    if (!target)
        offset = random() % 2 ? static_cast<int>(random() % 13) - 6
                              : static_cast<int>(random() % 41) - 20;
    int direction = 0;
    if (target) {
        // Where the ball comes down to the truck: straight on, mirrored at the side walls.
        const int span = 307 - 17;
        int x = target->position.x - 17 + target->stepX * std::max(0, 251 - target->position.y);
        x = ((x % (2 * span)) + 2 * span) % (2 * span);
        if (x > span) x = 2 * span - x;
        // Where the truck will be in two updates, at its speed.
        const int gap = x + 17 + offset - game->truck->position.x;
        const int lead = game->truck->velocity * 2;
        if (gap - lead > 3) direction = 1;
        if (gap - lead < -3) direction = -1;
    }
    // Pressed again every tick, as a held key repeats: a serve forgets every key.
    keys.keyUp(direction > 0 ? vk::left : vk::right);
    if (direction != 0) keys.keyDown(direction > 0 ? vk::right : vk::left);
    if (direction == 0) keys.keyUp(vk::left);
}

GameRecord longestGame(std::uint64_t ticks, std::uint32_t seed) {
    static const EmbeddedResources resources;
    Simulation s(resources, 0);
    Autopilot pilot(seed);
    GameRecord longest;
    for (std::uint64_t tick = 0; tick < ticks; ++tick) {
        if (s.controller->playfield && s.controller->playfield->gameOver) {
            if (s.controller->record->ticks() > longest.ticks()) longest = *s.controller->record;
            s.controller->restartRequested = true;
        }
        pilot(s);
        s.runTick();
    }
    if (s.controller->record->ticks() > longest.ticks()) longest = *s.controller->record;
    return longest;
}

}  // namespace tankrusch::sim

// SPDX-License-Identifier: GPL-3.0-or-later
// Autopilot: a player for long simulated games, for tests and benchmarks. It drives the
// truck to where the lowest falling ball will come down, aiming off the truck's centre by an
// amount drawn afresh for every catch so that the ball leaves at all angles, and launches a
// held ball after a while. It plays through the key latch as a player does, keys repeating
// while held.
#pragma once

#include <cstdint>
#include <random>

#include "engine/key_latch.h"
#include "protocol/game_record.h"
#include "simulation.h"

namespace tankrusch {
class Playfield;
}

namespace tankrusch::sim {

class Autopilot {
  public:
    explicit Autopilot(std::uint32_t seed) : random(seed) {}

    // The keys for the next tick.
    void operator()(Simulation& simulation);
    // The same for any game: its latch and its playfield (none: nothing to steer).
    void steer(KeyLatch& keys, const Playfield* game);

  private:
    std::mt19937 random;
    bool spaceDown = false;
    int heldFor = 0;
    int waitToLaunch = 5;
    int offset = 0;
};

// The longest game the autopilot (of `seed`) plays in `ticks` ticks, a game that ends being
// served again by F1: a long record for the benchmarks.
GameRecord longestGame(std::uint64_t ticks, std::uint32_t seed);

}  // namespace tankrusch::sim

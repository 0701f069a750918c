// SPDX-License-Identifier: GPL-3.0-or-later
// The report of one tick: one JSON object on one line (without the line break), the same for
// a game played from a script and for a recorded game played again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "playfield/playfield.h"

namespace tankrusch::sim {

// What the report says of the tick itself, beside the game's state.
struct TickFacts {
    std::int64_t tick = 0;
    std::uint32_t clock = 0;
    std::int32_t frameCount = 0;
    bool drawn = false;
    bool gameOver = false;
    bool tamper = false;
};

// p may be null (no game): the game's keys are then left out.
std::string reportTick(const TickFacts& facts, const Playfield* p, const std::vector<int>& sounds,
                       std::span<const std::uint8_t> frame);

}  // namespace tankrusch::sim

// SPDX-License-Identifier: GPL-3.0-or-later
// A game played by the game's own code on a virtual clock, with a player that keeps the
// ball in play, and recorded as the game records it: what a real player's record is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/game_record.h"

namespace tankrusch::portal::testing {

struct RecordedGame {
    GameRecord record;
    std::string bytes;          // the record as the game sends it
    std::int32_t score = 0;     // the game's score after its last tick
    std::int32_t playTime = 0;  // milliseconds, as the game measures it
};

// `ticks` ticks (25 a second) of one game, or fewer: until the score is `untilScore`. Each
// `aim` (pixels beside the ball the truck steers to) plays a game of its own.
RecordedGame playRecordedGame(int ticks, int aim = 0,
                              std::optional<std::int32_t> untilScore = std::nullopt);

std::string recordBytes(const GameRecord& record);

}  // namespace tankrusch::portal::testing

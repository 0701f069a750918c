// SPDX-License-Identifier: GPL-3.0-or-later
// What an operator reviewing a score looks at in its input record beside the game itself:
// how long it was, how busy the keys were and the longest stretch without any key, and the
// same figures typical of the competition's verified games (their medians), so that a game
// played by a program, or one long pause, stands out.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tankrusch::portal {

struct RecordFigures {
    long long updates = 0;
    double playSeconds = 0;          // the play time the game reported
    double keyChangesPerSecond = 0;  // changes of the keys held, per second of play
    double longestIdleSeconds = 0;   // the longest run of updates with no key held
    double updatesPerSecond = 0;     // 50 for a game whose every tick was on time
    // The median time the truck took to follow the ball's turns; nothing when not measured.
    std::optional<long long> reactionMillis;
};

// The figures of a record as the game sent it; nothing when it cannot be read.
std::optional<RecordFigures> recordFigures(std::string_view record, std::int32_t playTimeMs);

// The median of each figure; nothing for no figures.
std::optional<RecordFigures> typicalFigures(std::vector<RecordFigures> figures);

}  // namespace tankrusch::portal

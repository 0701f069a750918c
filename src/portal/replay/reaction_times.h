// SPDX-License-Identifier: GPL-3.0-or-later
// How quickly the truck of a recorded game answers the ball: the game is played again and,
// each time the ball turns sideways, the time until the truck starts moving the new way is
// taken (a truck already moving that way is not counted, nor an answer slower than two
// seconds, which is no answer to that turn). A player reacts in a few hundred milliseconds
// and varies; a program answers at once, every time.
#pragma once

#include <optional>
#include <string_view>

namespace tankrusch::portal {

struct Reactions {
    int counted = 0;
    long long medianMillis = 0;
};

// Nothing when the record cannot be read or played, or no turn was answered.
std::optional<Reactions> measureReactions(std::string_view record);

}  // namespace tankrusch::portal

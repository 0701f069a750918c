// SPDX-License-Identifier: GPL-3.0-or-later
// Everything one high-score submission said about its score, as the game sent it.
#pragma once

#include <cstdint>
#include <string>

#include "portal/protocol_link.h"

namespace tankrusch::portal {

struct ScoreFacts {
    std::int32_t score = 0;     // negative when the game saw its counters tampered with
    std::int32_t playTime = 0;  // milliseconds of game time when the score was reached
    std::int32_t speedCount = 0;
    std::string processor;
    std::uint32_t programChecksum = 0;  // f8, 0 with f9 0 when the game could not read itself
    std::uint32_t programSize = 0;      // f9
    std::uint32_t consistencyFirst = 0;
    std::uint32_t consistencySecond = 0;
    bool consistent = false;  // the consistency values match the other fields
    std::string address;      // the client's IP address
};

// The facts of a submission read from the game's form, sent from that address.
ScoreFacts scoreFacts(const SubmissionForm& form, std::string address);

}  // namespace tankrusch::portal

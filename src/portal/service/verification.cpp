// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/verification.h"

namespace tankrusch::portal {

long long plausibleScoreLimit(std::int32_t playTimeMilliseconds) {
    if (playTimeMilliseconds < 0) return 0;
    constexpr long long pointsPerUpdate = 10 * 3 * 4 * 10 + 111;
    long long updates = playTimeMilliseconds / 20 + 2;
    return updates * pointsPerUpdate;
}

std::string Verifier::flagReasons(const ScoreFacts& facts, bool emailConfirmed) {
    std::string reasons;
    auto add = [&](const char* reason) {
        if (!reasons.empty()) reasons += "; ";
        reasons += reason;
    };
    if (!facts.consistent) add(reasonInconsistent);
    if (facts.score < 0) add(reasonTampered);
    if (!builds.known(facts.programChecksum, facts.programSize)) add(reasonUnknownBuild);
    if (facts.score > plausibleScoreLimit(facts.playTime) || facts.playTime < 0) {
        add(reasonImplausible);
    }
    if (!emailConfirmed) add(reasonUnconfirmed);
    return reasons;
}

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/game_replay.h"

#include <algorithm>

namespace tankrusch::portal {

// Bounds the updates a play time can explain and turns replay findings into the first reason
// against a score. A play time of 60000 ms gives 3002 updates, and 3042 with the slack.
long long recordUpdateLimit(std::int32_t playTimeMilliseconds) {
    if (playTimeMilliseconds < 0) return 0;
    long long updates = playTimeMilliseconds / 20 + 2;
    return updates + updates / 100 + 10;
}

std::string replayVerdict(const ScoreFacts& facts, const ReplayFindings& findings) {
    if (!findings.problem.empty())
        return std::string(reasonRecordMalformed) + ": " + findings.problem;
    // At six hours the play time allows 1090812 updates, above replayLongest, so the portal's own
    // bound is blamed.
    if (findings.overLimit) {
        return recordUpdateLimit(facts.playTime) > replayLongest ? reasonReplayTooLong
                                                                 : reasonRecordTooLong;
    }
    if (findings.updates > recordUpdateLimit(facts.playTime)) return reasonRecordTooLong;
    if (findings.tamperMark) return reasonRecordTampered;
    if (findings.score != facts.score) {
        return std::string(reasonNotReproduced) + " (it reaches " + std::to_string(findings.score) +
               ")";
    }
    return {};
}

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/game_replay.h"

#include <algorithm>

namespace tankrusch::portal {

long long recordUpdateLimit(std::int32_t playTimeMilliseconds) {
    // A negative play time allows no updates at all, not even the slack below.
    if (playTimeMilliseconds < 0) return 0;
    long long updates = playTimeMilliseconds / 20 + 2;
    // For 60000 ms: 60000 / 20 + 2 = 3002, then 30 for the 1 % and 10 more, 3042 in all.
    return updates + updates / 100 + 10;
}

std::string recordTimingProblem(std::int32_t playTimeMilliseconds, const RecordTiming& timing) {
    const long long frame = 40;
    long long playTime = playTimeMilliseconds;
    // One tick more for the millisecond the clock is read in.
    if (timing.ticks > (playTime < 0 ? 0 : playTime / frame) + 2) return reasonTooManyTicks;
    // With 100 ticks, the last 5 of them late, the play time may reach 40 * 95 + 1000 * 5 +
    // 43200000 = 43208800 ms.
    long long lastOnTime = timing.ticks - timing.trailingLate;
    if (playTime > frame * lastOnTime + lateTickLongest * timing.trailingLate + stallLongest) {
        return reasonPlayTimeTooLong;
    }
    return {};
}

std::string replayVerdict(const ScoreFacts& facts, const ReplayFindings& findings) {
    // The first reason found is the one given, and an unreadable record comes first because its
    // other findings carry no weight.
    if (!findings.problem.empty())
        return std::string(reasonRecordMalformed) + ": " + findings.problem;
    // Which limit was passed decides the reason: when the play time alone would allow more than
    // replayLongest (1080000 updates), the portal's bound is named, otherwise the play time.
    if (findings.overLimit) {
        return recordUpdateLimit(facts.playTime) > replayLongest ? reasonReplayTooLong
                                                                 : reasonRecordTooLong;
    }
    if (findings.updates > recordUpdateLimit(facts.playTime)) return reasonRecordTooLong;
    if (std::string problem = recordTimingProblem(facts.playTime, findings.timing);
        !problem.empty()) {
        return problem;
    }
    // Tested before the score, so a marked record fails even when its replay reaches the score.
    if (findings.tamperMark) return reasonRecordTampered;
    if (findings.score != facts.score) {
        return std::string(reasonNotReproduced) + " (it reaches " + std::to_string(findings.score) +
               ")";
    }
    return {};
}

}  // namespace tankrusch::portal

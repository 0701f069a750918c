// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/verification.h"

namespace tankrusch::portal {

// Collects the reasons for holding a submitted score back, and converts replay states to names and
// back. Verifier::flagReasons compares the score with the limit computed here, which is 0 for a
// negative play time. For 1000 ms it allows 1000 / 20 + 2 = 52 updates, each worth
// maxPointsPerUpdate.
long long plausibleScoreLimit(std::int32_t playTimeMilliseconds) {
    if (playTimeMilliseconds < 0) return 0;
    long long updates = playTimeMilliseconds / 20 + 2;
    return updates * maxPointsPerUpdate;
}

const char* replayStateName(ReplayState state) {
    switch (state) {
        case ReplayState::none:
            return "none";
        case ReplayState::pending:
            return "pending";
        case ReplayState::running:
            return "running";
        case ReplayState::verified:
            return "verified";
        case ReplayState::failed:
            return "failed";
    }
    return "none";
}

// `none` is left out of the loop because it is also the answer for a name that matches no state.
ReplayState replayStateFromName(const std::string& name) {
    for (ReplayState state :
         {ReplayState::pending, ReplayState::running, ReplayState::verified, ReplayState::failed}) {
        if (name == replayStateName(state)) return state;
    }
    return ReplayState::none;
}

std::string Verifier::flagReasons(const ScoreFacts& facts, bool emailConfirmed,
                                  const ReplayStatus& replay) {
    std::string reasons;
    auto add = [&](const char* reason) {
        if (!reasons.empty()) reasons += "; ";
        reasons += reason;
    };
    if (!facts.consistent) add(reasonInconsistent);
    if (facts.score < 0) add(reasonTampered);
    if (!builds.known(facts.programChecksum, facts.programSize)) add(reasonUnknownBuild);
    // The negative play time needs its own test: its limit is 0, so a score of 0 would pass the
    // comparison.
    if (facts.score > plausibleScoreLimit(facts.playTime) || facts.playTime < 0) {
        add(reasonImplausible);
    }
    if (!emailConfirmed) add(reasonUnconfirmed);
    switch (replay.state) {
        case ReplayState::none:
            if (requireRecord) add(reasonNoRecord);
            break;
        case ReplayState::pending:
        case ReplayState::running:
            // Without the requirement the score stays listed, as not replayed, meanwhile.
            if (requireRecord) add(reasonReplayPending);
            break;
        case ReplayState::failed:
            // Added whether or not a record is required, unlike the reasons in the cases above.
            add(replay.reason.c_str());
            break;
        case ReplayState::verified:
            break;
    }
    return reasons;
}

}  // namespace tankrusch::portal

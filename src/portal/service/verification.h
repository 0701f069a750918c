// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a submitted score may be listed, and if not, why: the operator reviews the
// flagged ones.
#pragma once

#include <cstdint>
#include <string>

#include "portal/service/builds.h"
#include "portal/service/score_facts.h"

namespace tankrusch::portal {

// The highest score the game's rules allow for a play time in milliseconds.
//
// The game runs at most 50 logic updates a second (two per 40 ms frame, the play time being
// counted in whole frames) and the play time is taken after the frame in progress, so a play
// time of t ms has at most t / 20 + 2 updates, each scoring at most maxPointsPerUpdate
// (protocol/score_bound.h). So no honest score is ever flagged by it.
long long plausibleScoreLimit(std::int32_t playTimeMilliseconds);

// The reasons, joined by "; " in a fixed order; empty when the score may be listed.
inline constexpr char reasonInconsistent[] = "consistency values do not match";
inline constexpr char reasonTampered[] = "tamper mark";
inline constexpr char reasonUnknownBuild[] = "unknown build";
inline constexpr char reasonImplausible[] = "implausible for its play time";
inline constexpr char reasonUnconfirmed[] = "e-mail not confirmed";
inline constexpr char reasonNoRecord[] = "no record";
inline constexpr char reasonReplayPending[] = "replay pending";

// Where the replay of a score's input record stands. `none`: the score came without one.
enum class ReplayState { none, pending, running, verified, failed };
const char* replayStateName(ReplayState state);
ReplayState replayStateFromName(const std::string& name);

struct ReplayStatus {
    ReplayState state = ReplayState::none;
    std::string reason;  // why a failed replay did not verify the score
};

class Verifier {
  public:
    // With `requireRecord` a score is listed only when the replay of its record verified it;
    // without, a score that came without a record is listed as before (as not replayed).
    Verifier(BuildRegistry& builds, bool requireRecord)
        : builds(builds), requireRecord(requireRecord) {}

    std::string flagReasons(const ScoreFacts& facts, bool emailConfirmed,
                            const ReplayStatus& replay);

  private:
    BuildRegistry& builds;
    bool requireRecord;
};

}  // namespace tankrusch::portal

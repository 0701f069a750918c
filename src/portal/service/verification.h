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
// time of t ms has at most t / 20 + 2 updates. In one update:
// - a ball makes at most 3 steps (the highest ball speed);
// - in one step its 6 by 6 pixels overlap at most 4 boxes of the grid (32 by 18 boxes at
//   34 by 21 pixel pitch), and every overlap scores at most 10 points;
// - at most 10 balls are in play: a level starts with one, and only a caught yellow drop
//   adds one; yellow drops leak only from column 3, which has 9 rows; a new level or a
//   lost last ball starts again from one;
// - at most one drop is caught (there is one drop), a red one giving 111 points.
// So one update scores at most 10 * 3 * 4 * 10 + 111 = 1311 points. The bound is loose on
// purpose: it holds for every possible game, so no honest score is ever flagged by it.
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

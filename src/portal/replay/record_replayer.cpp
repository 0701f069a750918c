// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/replay/record_replayer.h"

#include "portal/replay/game_course.h"
#include "replay/replay.h"

namespace tankrusch::portal {

namespace {

// The reader's words for a record of more updates than it was allowed.
constexpr std::string_view overTheLimit = "longer than the update limit";

// Adds up the ticks and finds how many late ones end the game. A run on time sets the late count
// back to 0: 100 on time, then 3 late and 2 late, give 105 ticks with 5 trailing.
RecordTiming timingOf(const GameRecord& game) {
    RecordTiming timing;
    for (const GameRecord::TimingRun& run : game.timingRuns()) {
        timing.ticks += run.ticks;
        timing.trailingLate = run.onTime ? 0 : timing.trailingLate + run.ticks;
    }
    return timing;
}

}  // namespace

ReplayFindings RecordReplayer::replay(std::string_view record, long long updateLimit) {
    ReplayFindings findings;
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    // The reader gets the general maximum and not updateLimit, so a record between the two still
    // decodes and its true number of updates can be reported.
    RecordDecoding decoded = decodeGameRecord(bytes, RecordLimits::maxUpdates);
    if (!decoded.record) {
        if (decoded.error.find(overTheLimit) != std::string::npos) {
            findings.overLimit = true;
            // Nothing was decoded, so the real count is unknown and the limit stands in for it.
            findings.updates = updateLimit;
        } else {
            findings.problem = decoded.error;
        }
        return findings;
    }
    const GameRecord& game = *decoded.record;
    findings.updates = static_cast<long long>(game.updates());
    // Set before the replay so that the early returns below carry it too; a game played through
    // replaces it with the outcome's mark.
    findings.tamperMark = game.tampered;
    // A record of exactly updateLimit updates is still played.
    if (findings.updates > updateLimit) {
        findings.overLimit = true;
        return findings;
    }
    findings.timing = timingOf(game);
    GameCourse course;
    // The course is fed once an update through the last callback; the empty one is the callback
    // that other callers use to watch the replay.
    ReplayOutcome outcome = replayGame(game, resources, {}, false,
                                       [&course](const Playfield& at) { course.afterUpdate(at); });
    if (!outcome.played) {
        findings.problem = outcome.problem;
        return findings;
    }
    findings.score = outcome.score;
    findings.tamperMark = outcome.tampered;
    // Both digests are closed by being read, so they are taken only after the whole game has
    // played.
    findings.fingerprint = course.fingerprint();
    findings.courseKey = course.courseKey();
    return findings;
}

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// Records: the game's input records of a stored submission, a few distinct ones per score,
// and the queue of their replays. The queue is the table itself (records waiting for their
// replay), so it costs no memory however many records arrive, survives a restart and is
// shared by every portal process on one database: each replay is claimed (QueueClaim), and
// a process that stops mid-replay leaves the record to wait again once its claim expires.
//
// A score is verified when one of its records verifies: garbage attached to it first (by
// whoever saw its body) does not lock out the game's own record. Two accounts' records of
// one steered game: the earlier submission keeps its place and the later is flagged,
// whichever replays first.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portal/service/game_replay.h"
#include "portal/service/verification.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"
#include "portal/store/queue_claim.h"

namespace tankrusch::portal {

// How long a replay's claim holds: far longer than the longest replay takes.
inline constexpr long long replayClaimSeconds = 600;

// The distinct records one score takes.
inline constexpr long long recordsPerScore = 3;

enum class AttachResult {
    taken,     // stored, its replay queued (or, too large, flagged unread)
    repeated,  // these very bytes were attached before
    full,      // the score has recordsPerScore records already
};

// A record waiting for its replay, claimed by one worker.
struct ReplayJob {
    long long recordId = 0;
    long long scoreId = 0;
    long long accountId = 0;
    std::string record;
};

struct FinishedReplay {
    ReplayState state = ReplayState::failed;  // verified or failed
    std::string reason;                       // why it failed
    std::string fingerprint;
    std::string courseKey;  // of a steered game; empty for one nobody steered
    long long updates = 0;
    std::int32_t score = 0;
};

class RecordStore {
  public:
    RecordStore(Database& database, WallClock& clock);

    // A new record of the score waits in the queue. A record over recordLargest is not
    // kept: it is flagged with reasonRecordTooLarge.
    AttachResult attach(long long scoreId, long long accountId, std::string_view record);

    // The record that speaks for the score (a verified one, else the latest) as the game
    // sent it; nothing when the score has none kept.
    std::optional<std::string> find(long long scoreId);

    // Claims the oldest waiting record whose account has fewer than `perAccount` replays
    // running (by any process) for replayClaimSeconds; nothing when there is none. A record
    // whose claim expired (its process stopped mid-replay) waits again.
    std::optional<ReplayJob> claim(long long perAccount);
    // Stores the outcome. A verified steered game is held against other accounts' verified
    // records of the same course: when one of them was submitted earlier, this one fails as
    // its copy; otherwise those fail as copies of this one. Returns the scores whose records
    // this failed besides the job's own, to be verified again.
    std::vector<long long> finish(const ReplayJob& job, FinishedReplay outcome);

  private:
    Database& database;
    WallClock& clock;
    QueueClaim replayClaim;
    std::mutex claiming;  // one claim at a time in this process: the per-account count holds
};

}  // namespace tankrusch::portal

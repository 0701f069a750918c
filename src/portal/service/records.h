// SPDX-License-Identifier: GPL-3.0-or-later
// Records: the game's input record of a stored submission, at most one per score, and the
// queue of their replays. The queue is the table itself (records waiting for their replay),
// so it costs no memory however many records arrive, survives a restart and is shared by
// every portal process on one database.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "portal/service/game_replay.h"
#include "portal/service/verification.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

enum class AttachResult {
    taken,     // stored, its replay queued (or, too large, flagged unread)
    repeated,  // these very bytes were attached before
    occupied,  // another record is attached to the score
};

// A record waiting for its replay, claimed by one worker.
struct ReplayJob {
    long long scoreId = 0;
    long long accountId = 0;
    std::string record;
};

struct FinishedReplay {
    ReplayState state = ReplayState::failed;  // verified or failed
    std::string reason;                       // why it failed
    std::string fingerprint;
    long long updates = 0;
    std::int32_t score = 0;
};

class RecordStore {
  public:
    RecordStore(Database& database, WallClock& clock);

    // The first record of a score stays; its replay waits in the queue. A record over
    // recordLargest is not kept: the score is flagged with reasonRecordTooLarge.
    AttachResult attach(long long scoreId, long long accountId, std::string_view record);

    // The record as the game sent it; nothing when the score has none kept.
    std::optional<std::string> find(long long scoreId);

    // The oldest waiting record whose account has fewer than `perAccount` replays running;
    // nothing when there is none.
    std::optional<ReplayJob> claim(long long perAccount);
    void finish(long long scoreId, const FinishedReplay& outcome);
    // Replays that were running when a process stopped wait again.
    void requeueRunning();

    // A score of another account that the same game verified; nothing when none.
    std::optional<long long> sameGame(const std::string& fingerprint, long long accountId);

  private:
    Database& database;
    WallClock& clock;
    std::mutex claiming;  // one claim at a time in this process: the per-account count holds
};

}  // namespace tankrusch::portal

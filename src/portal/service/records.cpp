// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/records.h"

#include <sodium.h>

#include "portal/service/base64.h"

namespace tankrusch::portal {

namespace {

// Stores the input records sent for scores, hands them to replay workers and files the outcome.
// attach puts a record in as pending, or as failed when it is too large; claim marks the oldest
// free one as running under a timed claim; finish writes the result and releases the claim. A
// verified game is also compared with other accounts' games by its course key, so that only the
// earliest submitted stays verified. The states live in score_records, which lets several
// processes share the work.
std::string digestOf(std::string_view bytes) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), nullptr, 0);
    // Two hex digits per byte and the closing zero: 65 characters for 32 bytes.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace

RecordStore::RecordStore(Database& database, WallClock& clock)
    : database(database), clock(clock), replayClaim("score_records", replayClaimSeconds) {}

// A record over the limit still gets a row, with no data but its true size and a reason, so the
// refusal can be seen. It takes one of the score's recordsPerScore places like any other.
AttachResult RecordStore::attach(long long scoreId, long long accountId, std::string_view record) {
    bool tooLarge = record.size() > recordLargest;
    std::string data = tooLarge ? std::string() : toBase64(record);
    // The fixed text stands in for a digest, so a second oversized record for the same score
    // counts as repeated instead of taking another place.
    std::string digest = tooLarge ? std::string("too large") : digestOf(record);
    std::string state = replayStateName(tooLarge ? ReplayState::failed : ReplayState::pending);
    std::string reason = tooLarge ? reasonRecordTooLarge : "";
    long long size = static_cast<long long>(record.size());
    long long now = clock.now();
    return database.write([&](soci::session& sql) {
        long long all = 0, same = 0;
        // SUM over no rows is NULL, which COALESCE turns into 0 for a score's first record.
        sql << "SELECT COUNT(*), COALESCE(SUM(CASE WHEN digest = :g THEN 1 ELSE 0 END), 0)"
               " FROM score_records WHERE score_id = :s",
            soci::use(digest), soci::use(scoreId), soci::into(all), soci::into(same);
        // Checked before the limit, so sending a stored record again is answered as repeated even
        // when the score is full.
        if (same > 0) return AttachResult::repeated;
        if (all >= recordsPerScore) return AttachResult::full;
        long long id = 0;
        sql << "INSERT INTO score_records (score_id, account_id, data, size, digest, received_at,"
               " replay_state, replay_reason) VALUES (:s, :a, :d, :z, :g, :t, :st, :r)"
               " ON CONFLICT (score_id, digest) DO NOTHING RETURNING id",
            soci::use(scoreId), soci::use(accountId), soci::use(data), soci::use(size),
            soci::use(digest), soci::use(now), soci::use(state), soci::use(reason), soci::into(id);
        // The same bytes from another request at the same moment.
        return sql.got_data() ? AttachResult::taken : AttachResult::repeated;
    });
}

// Prefers a verified record, and among equals the one added last.
std::optional<std::string> RecordStore::find(long long scoreId) {
    std::string data;
    long long size = 0;
    bool found = database.read([&](soci::session& sql) {
        sql << "SELECT data, size FROM score_records WHERE score_id = :s"
               " ORDER BY CASE replay_state WHEN 'verified' THEN 0 ELSE 1 END, id DESC LIMIT 1",
            soci::use(scoreId), soci::into(data), soci::into(size);
        return sql.got_data();
    });
    // A record too large was not kept.
    if (!found || (data.empty() && size > 0)) return std::nullopt;
    return fromBase64(data);
}

// Takes the record received first whose account holds fewer than perAccount claims. With a limit
// of 2, an account with two replays running is passed over and the next account's record is taken,
// so one player cannot occupy all the workers. Nothing is returned when no record qualifies or
// another process was faster.
std::optional<ReplayJob> RecordStore::claim(long long perAccount) {
    // Threads sharing this store claim in turn; between processes the take below decides.
    std::lock_guard<std::mutex> one(claiming);
    // Used both to pick the record and to take it, so the state is tested again at the moment of
    // taking.
    const std::string waiting = std::string("replay_state IN ('") +
                                replayStateName(ReplayState::pending) + "', '" +
                                replayStateName(ReplayState::running) + "')";
    ReplayJob job;
    std::string data;
    long long now = clock.now();
    bool claimed = database.write([&](soci::session& sql) {
        // A running record whose claim expired lost its worker: it waits again.
        sql << "SELECT r.id, r.score_id, r.account_id, r.data FROM score_records r WHERE r." +
                   waiting + " AND " + QueueClaim::freeAt("r", ":t") +
                   " AND (SELECT COUNT(*) FROM score_records q"
                   "  WHERE q.account_id = r.account_id AND " +
                   QueueClaim::heldAt("q", ":u") +
                   ") < :n"
                   " ORDER BY r.received_at, r.id LIMIT 1",
            soci::use(now), soci::use(now), soci::use(perAccount), soci::into(job.recordId),
            soci::into(job.scoreId), soci::into(job.accountId), soci::into(data);
        if (!sql.got_data()) return false;
        // False when another process took it between the two statements.
        return replayClaim.take(
            sql, job.recordId, now,
            std::string("replay_state = '") + replayStateName(ReplayState::running) + "'", waiting);
    });
    if (!claimed) return std::nullopt;
    // Decoded after the write, so the database is not held up by it.
    job.record = fromBase64(data);
    return job;
}

// Files a replay's outcome and returns the scores of other accounts that lose their verified state
// because this game was submitted before theirs. The list is empty when the replay failed, has no
// course key or is itself the later copy.
std::vector<long long> RecordStore::finish(const ReplayJob& job, FinishedReplay outcome) {
    std::string verified = replayStateName(ReplayState::verified);
    std::string failed = replayStateName(ReplayState::failed);
    std::vector<long long> copies;
    database.write([&](soci::session& sql) {
        // The list and the result start afresh inside the block, so running it again would not
        // build on an earlier attempt.
        copies.clear();
        FinishedReplay result = outcome;
        if (result.state == ReplayState::verified && !result.courseKey.empty()) {
            // One decision at a time, so two copies finishing at once cannot both list.
            if (database.engine() == Engine::postgresql)
                sql << "SELECT pg_advisory_xact_lock(7316053)";
            long long submittedAt = 0;
            sql << "SELECT submitted_at FROM scores WHERE id = :s", soci::use(job.scoreId),
                soci::into(submittedAt);
            // Looks for an earlier verified game of another account; a player's own repeats do not
            // count. Equal times are settled by the lower id: of scores 40 and 41 submitted in the
            // same second, 41 finds 40 as earlier, but 40 does not find 41. The order in which the
            // replays finish therefore does not matter.
            long long earlier = 0;
            sql << "SELECT s.id FROM score_records r JOIN scores s ON s.id = r.score_id"
                   " WHERE r.course_key = :k AND r.account_id <> :a AND r.replay_state = :v"
                   " AND (s.submitted_at < :t OR (s.submitted_at = :u AND s.id < :i))"
                   " ORDER BY s.submitted_at, s.id LIMIT 1",
                soci::use(result.courseKey), soci::use(job.accountId), soci::use(verified),
                soci::use(submittedAt), soci::use(submittedAt), soci::use(job.scoreId),
                soci::into(earlier);
            if (sql.got_data()) {
                result.state = ReplayState::failed;
                // The reason ends with the id of the score that was first.
                result.reason = std::string(reasonSameGame) + " " + std::to_string(earlier);
            } else {
                long long later = 0;
                // Read before the update below, which takes away the verified state this query
                // selects by. DISTINCT because one score can have several records.
                soci::statement found =
                    (sql.prepare << "SELECT DISTINCT score_id FROM score_records"
                                    " WHERE course_key = :k AND account_id <> :a"
                                    " AND replay_state = :v",
                     soci::use(result.courseKey), soci::use(job.accountId), soci::use(verified),
                     soci::into(later));
                found.execute();
                while (found.fetch()) copies.push_back(later);
                // The later copies are given this score's id as the one they repeat.
                std::string why = std::string(reasonSameGame) + " " + std::to_string(job.scoreId);
                sql << "UPDATE score_records SET replay_state = :f, replay_reason = :r"
                       " WHERE course_key = :k AND account_id <> :a AND replay_state = :v",
                    soci::use(failed), soci::use(why), soci::use(result.courseKey),
                    soci::use(job.accountId), soci::use(verified);
            }
        }
        std::string state = replayStateName(result.state);
        long long updates = result.updates, score = result.score;
        // Writes result, not outcome, since the comparison may have turned verified into failed.
        sql << "UPDATE score_records SET replay_state = :st, replay_reason = :r, fingerprint = :f,"
               " course_key = :k, updates = :u, replay_score = :c WHERE id = :i",
            soci::use(state), soci::use(result.reason), soci::use(result.fingerprint),
            soci::use(result.courseKey), soci::use(updates), soci::use(score),
            soci::use(job.recordId);
        // Released in the same write as the final state, so the record is not free to claim while
        // it still says running.
        replayClaim.release(sql, job.recordId);
    });
    return copies;
}

}  // namespace tankrusch::portal

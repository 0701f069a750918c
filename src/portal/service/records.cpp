// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/records.h"

#include <sodium.h>

#include "portal/service/base64.h"

namespace tankrusch::portal {

namespace {

// Keeps one row per score in score_records and moves its replay_state along: attach inserts it as
// pending, or as failed when too large, claim takes it to running, finish writes the outcome, and
// requeueRunning puts running rows back to pending. The bytes are stored as base64 beside their
// original size and a digest, which attach uses to recognise a repeat and find to tell an unkept
// record from an empty one. sameGame searches the verified rows for a fingerprint.
std::string digestOf(std::string_view bytes) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size(), nullptr, 0);
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace

RecordStore::RecordStore(Database& database, WallClock& clock) : database(database), clock(clock) {}

// Tries the insert without looking first and lets the conflict on score_id decide, so of two
// attaches at once only one stores its record. The other compares its digest with the stored one
// in the same write to choose between repeated and occupied.
AttachResult RecordStore::attach(long long scoreId, long long accountId, std::string_view record) {
    bool tooLarge = record.size() > recordLargest;
    std::string data = tooLarge ? std::string() : toBase64(record);
    // A digest is 64 hex digits, so these words can never match that of a kept record.
    std::string digest = tooLarge ? std::string("too large") : digestOf(record);
    std::string state = replayStateName(tooLarge ? ReplayState::failed : ReplayState::pending);
    std::string reason = tooLarge ? reasonRecordTooLarge : "";
    // The size as received, also when the data is left empty; find depends on it.
    long long size = static_cast<long long>(record.size());
    long long now = clock.now();
    std::string stored;
    return database.write([&](soci::session& sql) {
        sql << "INSERT INTO score_records (score_id, account_id, data, size, digest, received_at,"
               " replay_state, replay_reason) VALUES (:s, :a, :d, :z, :g, :t, :st, :r)"
               " ON CONFLICT (score_id) DO NOTHING RETURNING digest",
            soci::use(scoreId), soci::use(accountId), soci::use(data), soci::use(size),
            soci::use(digest), soci::use(now), soci::use(state), soci::use(reason),
            soci::into(stored);
        // With DO NOTHING, RETURNING yields a row only when one was inserted.
        if (sql.got_data()) return AttachResult::taken;
        sql << "SELECT digest FROM score_records WHERE score_id = :s", soci::use(scoreId),
            soci::into(stored);
        return stored == digest ? AttachResult::repeated : AttachResult::occupied;
    });
}

// Empty data has two meanings, told apart by the size: with size 0 the record itself was empty and
// goes on to be decoded, with a larger size its bytes were not stored.
std::optional<std::string> RecordStore::find(long long scoreId) {
    std::string data;
    long long size = 0;
    bool found = database.read([&](soci::session& sql) {
        sql << "SELECT data, size FROM score_records WHERE score_id = :s", soci::use(scoreId),
            soci::into(data), soci::into(size);
        return sql.got_data();
    });
    // A record too large was not kept.
    if (!found || (data.empty() && size > 0)) return std::nullopt;
    return fromBase64(data);
}

// The select picks the oldest pending record whose account is under its limit; the update then
// takes it only if it is still pending. With perAccount 1, an account with one replay running is
// passed over in favour of a later record of another account. Nothing is also the answer when
// another process won the row, so it does not prove that the queue is empty.
std::optional<ReplayJob> RecordStore::claim(long long perAccount) {
    std::lock_guard<std::mutex> one(claiming);
    std::string pending = replayStateName(ReplayState::pending);
    std::string running = replayStateName(ReplayState::running);
    ReplayJob job;
    std::string data;
    long long now = clock.now();
    bool claimed = database.write([&](soci::session& sql) {
        sql << "SELECT r.score_id, r.account_id, r.data FROM score_records r"
               " WHERE r.replay_state = :p AND (SELECT COUNT(*) FROM score_records q"
               "  WHERE q.account_id = r.account_id AND q.replay_state = :r) < :n"
               " ORDER BY r.received_at, r.score_id LIMIT 1",
            soci::use(pending), soci::use(running), soci::use(perAccount), soci::into(job.scoreId),
            soci::into(job.accountId), soci::into(data);
        if (!sql.got_data()) return false;
        // A prepared statement, because the number of rows it changed is what shows whether the
        // claim succeeded.
        soci::statement update =
            (sql.prepare << "UPDATE score_records SET replay_state = :r, claimed_at = :t"
                            " WHERE score_id = :s AND replay_state = :p",
             soci::use(running), soci::use(now), soci::use(job.scoreId), soci::use(pending));
        update.execute(true);
        // Another process took it between the two statements.
        return update.get_affected_rows() == 1;
    });
    if (!claimed) return std::nullopt;
    job.record = fromBase64(data);
    return job;
}

void RecordStore::finish(long long scoreId, const FinishedReplay& outcome) {
    std::string state = replayStateName(outcome.state);
    long long updates = outcome.updates, score = outcome.score;
    database.write([&](soci::session& sql) {
        sql << "UPDATE score_records SET replay_state = :st, replay_reason = :r, fingerprint = :f,"
               " updates = :u, replay_score = :c WHERE score_id = :s",
            soci::use(state), soci::use(outcome.reason), soci::use(outcome.fingerprint),
            soci::use(updates), soci::use(score), soci::use(scoreId);
    });
}

// Moves every running row in the table, whichever process claimed it. A replay still under way
// would become claimable a second time, so this belongs before any worker starts claiming.
void RecordStore::requeueRunning() {
    std::string pending = replayStateName(ReplayState::pending);
    std::string running = replayStateName(ReplayState::running);
    database.write([&](soci::session& sql) {
        sql << "UPDATE score_records SET replay_state = :p WHERE replay_state = :r",
            soci::use(pending), soci::use(running);
    });
}

std::optional<long long> RecordStore::sameGame(const std::string& fingerprint,
                                               long long accountId) {
    // An empty fingerprint identifies no game; as a search key it would match any verified row
    // that has none.
    if (fingerprint.empty()) return std::nullopt;
    long long other = 0;
    std::string verified = replayStateName(ReplayState::verified);
    bool found = database.read([&](soci::session& sql) {
        // The earliest received match wins, and score_id settles ties, so the answer does not
        // depend on the table's order.
        sql << "SELECT score_id FROM score_records WHERE fingerprint = :f AND account_id <> :a"
               " AND replay_state = :v ORDER BY received_at, score_id LIMIT 1",
            soci::use(fingerprint), soci::use(accountId), soci::use(verified), soci::into(other);
        return sql.got_data();
    });
    if (!found) return std::nullopt;
    return other;
}

}  // namespace tankrusch::portal

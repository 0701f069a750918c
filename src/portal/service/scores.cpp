// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/scores.h"

namespace tankrusch::portal {

namespace {

// Stores submitted scores and reads them back as entries, each joined with its account and at most
// one input record. record() asks the verifier for reasons and inserts the score as listed when
// there are none, as flagged otherwise. The reading methods share one column list, one join and
// EntryRow, which turns a fetched row into a ScoreEntry. Operator decisions go through setState(),
// which overwrites whatever state was there, while reverify() judges stored facts again and writes
// only where the state is still the one it read. A state name that matches no known one is read as
// flagged.
std::optional<ScoreState> stateFromName(const std::string& name) {
    for (ScoreState state : {ScoreState::listed, ScoreState::flagged, ScoreState::rejected}) {
        if (name == scoreStateName(state)) return state;
    }
    return std::nullopt;
}

// Fills an entry from a statement that selects entryColumns.
const char* const entryColumns =
    "s.id, s.account_id, a.email, a.display_name, s.score, s.play_time, s.speed_count,"
    " s.processor, s.program_checksum, s.program_size, s.consistency_first,"
    " s.consistency_second, s.address, s.submitted_at, s.state, s.flag_reason, a.confirmed,"
    " COALESCE(r.replay_state, 'none'), COALESCE(r.replay_reason, '')";
// Every score with its account and, when it came with records, the one that speaks for it:
// a verified one, else one still waiting, else the latest that failed.
const char* const entryTables =
    " FROM scores s JOIN accounts a ON a.id = s.account_id"
    " LEFT JOIN score_records r ON r.id = (SELECT q.id FROM score_records q"
    "  WHERE q.score_id = s.id ORDER BY CASE q.replay_state WHEN 'verified' THEN 0"
    "  WHEN 'failed' THEN 2 ELSE 1 END, q.id DESC LIMIT 1)";

// Landing place for one fetched row. SOCI keeps references to the bound members, so a row has to
// outlive its statement and stay where it is while rows are fetched. Numbers arrive as long long
// and are narrowed in done().
struct EntryRow {
    ScoreEntry entry;
    long long score = 0, playTime = 0, speed = 0, checksum = 0, size = 0, first = 0, second = 0;
    std::string state;
    long long confirmed = 0;  // the account's e-mail
    std::string replayState;

    // The into() order is the column order of entryColumns, nineteen of each. SOCI matches them by
    // position, so a column added or moved there has to be added or moved here too.
    template <class Statement>
    Statement& bind(Statement&& statement) {
        return statement, soci::into(entry.id), soci::into(entry.accountId),
               soci::into(entry.email), soci::into(entry.displayName), soci::into(score),
               soci::into(playTime), soci::into(speed), soci::into(entry.facts.processor),
               soci::into(checksum), soci::into(size), soci::into(first), soci::into(second),
               soci::into(entry.facts.address), soci::into(entry.submittedAt), soci::into(state),
               soci::into(entry.flagReasons), soci::into(confirmed), soci::into(replayState),
               soci::into(entry.replay.reason);
    }
    // Returns a copy, because the next fetch writes into the same entry. Call it only after a
    // fetch that brought a row.
    ScoreEntry done() {
        ScoreFacts& facts = entry.facts;
        facts.score = static_cast<std::int32_t>(score);
        facts.playTime = static_cast<std::int32_t>(playTime);
        facts.speedCount = static_cast<std::int32_t>(speed);
        facts.programChecksum = static_cast<std::uint32_t>(checksum);
        facts.programSize = static_cast<std::uint32_t>(size);
        facts.consistencyFirst = static_cast<std::uint32_t>(first);
        facts.consistencySecond = static_cast<std::uint32_t>(second);
        // Consistency has no column of its own here: it is read back from the stored reasons.
        // Rewriting flag_reason without the inconsistent reason would make the score count as
        // consistent at the next verification.
        facts.consistent = entry.flagReasons.find(reasonInconsistent) == std::string::npos;
        // An unknown state must not put a score on the list, so it falls back to flagged.
        entry.state = stateFromName(state).value_or(ScoreState::flagged);
        entry.replay.state = replayStateFromName(replayState);
        return entry;
    }
};

}  // namespace

// These names are what the state column holds and what stateFromName() compares with. Changing one
// makes rows stored under the old name read as flagged, and a new state has to be added to the
// loop in stateFromName() as well.
const char* scoreStateName(ScoreState state) {
    switch (state) {
        case ScoreState::listed:
            return "listed";
        case ScoreState::flagged:
            return "flagged";
        case ScoreState::rejected:
            return "rejected";
    }
    return "flagged";
}

ScoreService::ScoreService(Database& database, Verifier& verifier, WallClock& clock)
    : database(database), verifier(verifier), clock(clock), digests(database) {}

// Digest and verdict are worked out before the write begins, so the transaction holds only the
// statements. The long long locals widen the 32-bit facts for binding and live until the write is
// done.
RecordedScore ScoreService::record(const Account& account, const ScoreFacts& facts,
                                   std::string_view body) {
    std::string bodyDigest = body.empty() ? std::string() : digests.of(body);
    // A new score has no replay result yet, so it is judged with a default ReplayStatus; refresh()
    // judges it again with the record's real one.
    std::string reasons = verifier.flagReasons(facts, account.confirmed, ReplayStatus{});
    RecordedScore result;
    result.state = reasons.empty() ? ScoreState::listed : ScoreState::flagged;
    std::string state = scoreStateName(result.state);
    long long score = facts.score, playTime = facts.playTime, speed = facts.speedCount;
    long long checksum = facts.programChecksum, size = facts.programSize;
    long long first = facts.consistencyFirst, second = facts.consistencySecond;
    long long now = clock.now();
    long long accountId = account.id;

    return database.write([&](soci::session& sql) {
        // The conflict clause makes the insert itself the test for a repeat, so two equal
        // submissions arriving together cannot both be stored. It needs a unique index on account,
        // score and play time. On a conflict RETURNING gives no row, which the got_data() check
        // tells apart from a new score.
        sql << "INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
               " program_checksum, program_size, consistency_first, consistency_second, address,"
               " submitted_at, state, flag_reason, body_digest)"
               " VALUES (:a, :s, :p, :v, :c, :k, :z, :f, :g, :d, :t, :st, :r, :b)"
               " ON CONFLICT (account_id, score, play_time) DO NOTHING RETURNING id",
            soci::use(accountId), soci::use(score), soci::use(playTime), soci::use(speed),
            soci::use(facts.processor), soci::use(checksum), soci::use(size), soci::use(first),
            soci::use(second), soci::use(facts.address), soci::use(now), soci::use(state),
            soci::use(reasons), soci::use(bodyDigest), soci::into(result.id);
        if (sql.got_data()) return result;

        // Sent before: the game repeats a submission whose reply it did not get.
        result.repeated = true;
        // The stored state replaces the fresh verdict: a score flagged at first and approved since
        // is answered as listed when it is sent again, even if the verifier would still flag it.
        sql << "SELECT id, state FROM scores"
               " WHERE account_id = :a AND score = :s AND play_time = :p",
            soci::use(accountId), soci::use(score), soci::use(playTime), soci::into(result.id),
            soci::into(state);
        result.state = stateFromName(state).value_or(ScoreState::flagged);
        // A score stored before bodies were kept takes the body of its repeat.
        if (!bodyDigest.empty()) {
            sql << "UPDATE scores SET body_digest = :b WHERE id = :i AND body_digest = ''",
                soci::use(bodyDigest), soci::use(result.id);
        }
        return result;
    });
}

// An empty body finds nothing, without asking the database. Should several scores share a digest,
// the one with the lowest id is returned.
std::optional<ScoreEntry> ScoreService::findSubmission(std::string_view body) {
    if (body.empty()) return std::nullopt;
    std::string bodyDigest = digests.of(body);
    EntryRow row;
    return database.read([&](soci::session& sql) -> std::optional<ScoreEntry> {
        // The one-off statement runs when its temporary is destroyed at the end of this full
        // expression, so the row is filled and got_data() is valid only from the next line on.
        row.bind((sql << "SELECT " + std::string(entryColumns) + entryTables +
                             " WHERE s.body_digest = :b ORDER BY s.id LIMIT 1",
                  soci::use(bodyDigest)));
        if (!sql.got_data()) return std::nullopt;
        return row.done();
    });
}

std::vector<ScoreEntry> ScoreService::list(bool flaggedOnly) {
    std::vector<ScoreEntry> entries;
    EntryRow row;
    std::string wanted = scoreStateName(ScoreState::flagged);
    // Lets one statement serve both lists: with 0 the first half of the WHERE holds for every row,
    // with 1 only the state comparison can let a row through.
    long long onlyFlagged = flaggedOnly ? 1 : 0;
    database.read([&](soci::session& sql) {
        // Starts from an empty list, so running the lambda again would not double the entries.
        entries.clear();
        soci::statement statement =
            row.bind((sql.prepare << "SELECT " + std::string(entryColumns) + entryTables +
                                         " WHERE :only = 0 OR s.state = :state"
                                         " ORDER BY s.submitted_at DESC, s.id DESC",
                      soci::use(onlyFlagged), soci::use(wanted)));
        // This execute() fetches nothing yet; each fetch() then refills the same row, the first
        // one included.
        statement.execute();
        while (statement.fetch()) entries.push_back(row.done());
    });
    return entries;
}

// Rejected scores are included, as the query does not look at the state. Scores sent in the same
// second come with the higher id first.
std::vector<ScoreEntry> ScoreService::listOfAccount(long long accountId) {
    std::vector<ScoreEntry> entries;
    EntryRow row;
    database.read([&](soci::session& sql) {
        entries.clear();
        soci::statement statement = row.bind(
            (sql.prepare << "SELECT " + std::string(entryColumns) + entryTables +
                                " WHERE s.account_id = :a ORDER BY s.submitted_at DESC, s.id DESC",
             soci::use(accountId)));
        statement.execute();
        while (statement.fetch()) entries.push_back(row.done());
    });
    return entries;
}

std::optional<ScoreEntry> ScoreService::find(long long id) {
    EntryRow row;
    return database.read([&](soci::session& sql) -> std::optional<ScoreEntry> {
        row.bind((sql << "SELECT " + std::string(entryColumns) + entryTables + " WHERE s.id = :i",
                  soci::use(id)));
        if (!sql.got_data()) return std::nullopt;
        return row.done();
    });
}

// These three values are the ones record() treats as one submission, so at most one score matches.
std::optional<ScoreEntry> ScoreService::find(long long accountId, std::int32_t score,
                                             std::int32_t playTime) {
    EntryRow row;
    long long wantedScore = score, wantedTime = playTime;
    return database.read([&](soci::session& sql) -> std::optional<ScoreEntry> {
        row.bind((sql << "SELECT " + std::string(entryColumns) + entryTables +
                             " WHERE s.account_id = :a AND s.score = :s AND s.play_time = :p",
                  soci::use(accountId), soci::use(wantedScore), soci::use(wantedTime)));
        if (!sql.got_data()) return std::nullopt;
        return row.done();
    });
}

// Works from any state, so it also brings a rejected score back to the list.
bool ScoreService::approve(long long id) {
    return setState(id, ScoreState::listed);
}

bool ScoreService::reject(long long id) {
    return setState(id, ScoreState::rejected);
}

// Leaves flag_reason alone, so a decided score still carries the reasons it was flagged for. The
// result counts rows matched by id: setting the state a score already has still returns true.
bool ScoreService::setState(long long id, ScoreState state) {
    std::string name = scoreStateName(state);
    return database.write([&](soci::session& sql) {
        soci::statement statement = (sql.prepare << "UPDATE scores SET state = :st WHERE id = :i",
                                     soci::use(name), soci::use(id));
        statement.execute(true);
        return statement.get_affected_rows() > 0;
    });
}

int ScoreService::reverifyAccount(long long accountId) {
    // One value is enough here; the second is bound all the same and compared with itself.
    return reverify("s.account_id = :first AND :second = 0", accountId, 0);
}

int ScoreService::reverifyBuild(std::uint32_t checksum, std::uint32_t size) {
    return reverify("s.program_checksum = :first AND s.program_size = :second", checksum, size);
}

// Includes a listed score, which therefore goes back to flagged when the new verdict has reasons.
// At most one row has the id, so the count is 0 or 1.
bool ScoreService::refresh(long long id) {
    return reverify("s.id = :first AND :second = 0", id, 0, true) > 0;
}

// The condition is pasted into the SQL text, so it has to be a literal written in this class; the
// values go in by binding. It must use both :first and :second, since both are always bound. All
// candidates are read first, then each is judged and written in a write of its own, outside the
// read.
int ScoreService::reverify(const std::string& condition, long long first, long long second,
                           bool listedToo) {
    // The flag beside each entry is whether the account's e-mail is confirmed, which the verifier
    // needs and ScoreEntry does not carry.
    std::vector<std::pair<ScoreEntry, bool>> flagged;
    {
        EntryRow row;
        std::string state = scoreStateName(ScoreState::flagged);
        // Without listedToo both comparisons ask for flagged. Rejected is never asked for, which
        // is what keeps a rejected score out of every new verification.
        std::string alsoState =
            scoreStateName(listedToo ? ScoreState::listed : ScoreState::flagged);
        database.read([&](soci::session& sql) {
            flagged.clear();
            soci::statement statement = row.bind(
                (sql.prepare << "SELECT " + std::string(entryColumns) + entryTables +
                                    " WHERE (s.state = :state OR s.state = :also) AND " + condition,
                 soci::use(state), soci::use(alsoState), soci::use(first), soci::use(second)));
            statement.execute();
            while (statement.fetch()) flagged.emplace_back(row.done(), row.confirmed != 0);
        });
    }
    int listed = 0;
    for (const auto& [entry, confirmed] : flagged) {
        std::string reasons = verifier.flagReasons(entry.facts, confirmed, entry.replay);
        std::string state =
            scoreStateName(reasons.empty() ? ScoreState::listed : ScoreState::flagged);
        // The state the verdict was based on, bound as :f so that the update matches no row once
        // the state has changed.
        std::string was = scoreStateName(entry.state);
        long long id = entry.id;
        database.write([&](soci::session& sql) {
            // Only while it is as it was: the operator may have decided meanwhile.
            sql << "UPDATE scores SET state = :st, flag_reason = :r WHERE id = :i AND state = :f",
                soci::use(state), soci::use(reasons), soci::use(id), soci::use(was);
        });
        // Counts passing verdicts, not changes: a listed score that still passes counts too, and
        // refresh() relies on that. Of three flagged scores where one keeps a reason, the result
        // is 2.
        if (reasons.empty()) ++listed;
    }
    return listed;
}

}  // namespace tankrusch::portal

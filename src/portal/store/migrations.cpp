// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/store/migrations.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "portal/service/base64.h"
#include "portal/store/blob_column.h"

namespace tankrusch::portal {

namespace {

struct Migration {
    int version;
    // Statements; "{id}" stands for the engine's self-numbering id column, "{blob}" for its
    // binary column type.
    std::vector<std::string> statements;
    // What SQL alone cannot do, run after the statements in the same transaction.
    void (*code)(soci::session& sql, Engine engine) = nullptr;
};

// The videos kept as base64 text become bytes: each is decoded here, one at a time, as
// neither engine's SQL decodes base64 alike. A row that is no base64 becomes the mark of a
// video that could not be made, so it is rendered again rather than served broken.
void videosToBytes(soci::session& sql, Engine engine) {
    std::vector<long long> ids;
    {
        long long id = 0;
        soci::statement each =
            (sql.prepare << "SELECT score_id FROM score_videos_base64", soci::into(id));
        each.execute();
        while (each.fetch()) ids.push_back(id);
    }
    for (long long id : ids) {
        std::string text;
        long long renderedAt = 0;
        sql << "SELECT data, rendered_at FROM score_videos_base64 WHERE score_id = :s",
            soci::use(id), soci::into(text), soci::into(renderedAt);
        std::string bytes;
        try {
            bytes = fromBase64(text);
        } catch (const std::runtime_error&) {
        }
        text.clear();
        std::string argument = blobArgument(engine, bytes);
        long long size = static_cast<long long>(bytes.size());
        sql << "INSERT INTO score_videos (score_id, size, rendered_at, data) VALUES (:s, :n, :t, " +
                   blobParameter(engine, "d") + ")",
            soci::use(id), soci::use(size), soci::use(renderedAt), soci::use(argument);
    }
    sql << "DROP TABLE score_videos_base64";
}

const std::vector<Migration>& migrations() {
    static const std::vector<Migration> all = {
        {1,
         {
             "CREATE TABLE accounts ("
             " id {id},"
             " email TEXT NOT NULL,"
             " email_key TEXT NOT NULL UNIQUE,"  // the address folded for comparison
             " password_hash TEXT NOT NULL,"
             " display_name TEXT NOT NULL,"
             " referrer TEXT NOT NULL DEFAULT '',"
             " confirmed BIGINT NOT NULL DEFAULT 0,"
             " disabled BIGINT NOT NULL DEFAULT 0,"
             " created_at BIGINT NOT NULL)",

             // Only a hash of each token is kept: a copy of the database opens no account.
             "CREATE TABLE tokens ("
             " token_hash TEXT PRIMARY KEY,"
             " account_id BIGINT NOT NULL REFERENCES accounts (id),"
             " purpose TEXT NOT NULL,"
             " expires_at BIGINT NOT NULL,"
             " used_at BIGINT)",

             "CREATE TABLE builds ("
             " id {id},"
             " checksum BIGINT NOT NULL,"
             " size BIGINT NOT NULL,"
             " label TEXT NOT NULL,"
             " added_at BIGINT NOT NULL,"
             " UNIQUE (checksum, size))",

             "CREATE TABLE competitions ("
             " id {id},"
             " name TEXT NOT NULL,"
             " starts_at BIGINT NOT NULL,"
             " ends_at BIGINT NOT NULL)",

             // Every fact a submission came with, as the game sent it (score negative when
             // the game saw its counters tampered with).
             "CREATE TABLE scores ("
             " id {id},"
             " account_id BIGINT NOT NULL REFERENCES accounts (id),"
             " score BIGINT NOT NULL,"
             " play_time BIGINT NOT NULL,"
             " speed_count BIGINT NOT NULL,"
             " processor TEXT NOT NULL,"
             " program_checksum BIGINT NOT NULL,"
             " program_size BIGINT NOT NULL,"
             " consistency_first BIGINT NOT NULL,"
             " consistency_second BIGINT NOT NULL,"
             " address TEXT NOT NULL,"
             " submitted_at BIGINT NOT NULL,"
             " state TEXT NOT NULL,"
             " flag_reason TEXT NOT NULL DEFAULT '',"
             " UNIQUE (account_id, score, play_time))",
             "CREATE INDEX scores_by_state ON scores (state, submitted_at)",

             "CREATE TABLE rate_limits ("
             " bucket TEXT NOT NULL,"
             " window_start BIGINT NOT NULL,"
             " hits BIGINT NOT NULL,"
             " PRIMARY KEY (bucket, window_start))",

             "CREATE TABLE outbox ("
             " id {id},"
             " recipient TEXT NOT NULL,"
             " subject TEXT NOT NULL,"
             " body TEXT NOT NULL,"
             " created_at BIGINT NOT NULL,"
             " sent_at BIGINT,"
             " failure TEXT NOT NULL DEFAULT '')",
         }},
        {2,
         {
             // Each account's listed scores of a period, for the standings.
             "CREATE INDEX scores_by_account ON scores (account_id, state, submitted_at)",
         }},
        {3,
         {
             // A competition's result, fixed once by `competition close`: the winners as they
             // stood then, so that a later decision on a score changes nothing.
             "ALTER TABLE competitions ADD COLUMN closed_at BIGINT",
             "CREATE TABLE competition_winners ("
             " competition_id BIGINT NOT NULL REFERENCES competitions (id),"
             " place BIGINT NOT NULL,"
             " account_id BIGINT NOT NULL REFERENCES accounts (id),"
             " score_id BIGINT NOT NULL REFERENCES scores (id),"
             " score BIGINT NOT NULL,"
             " submitted_at BIGINT NOT NULL,"
             " referrer TEXT NOT NULL,"
             " PRIMARY KEY (competition_id, place))",
             // Every re-opening of a closed result, with the operator's reason.
             "CREATE TABLE competition_reopenings ("
             " id {id},"
             " competition_id BIGINT NOT NULL REFERENCES competitions (id),"
             " closed_at BIGINT NOT NULL,"
             " reopened_at BIGINT NOT NULL,"
             " reason TEXT NOT NULL)",
             // Who has been told of a competition's result: each person once.
             "CREATE TABLE prize_mails ("
             " competition_id BIGINT NOT NULL REFERENCES competitions (id),"
             " recipient_key TEXT NOT NULL,"  // the address folded for comparison
             " sent_at BIGINT NOT NULL,"
             " PRIMARY KEY (competition_id, recipient_key))",
         }},
        {4,
         {
             // The game's input record of a submission, kept as sent (base64), and what its
             // replay found. A score without a row here came without a record.
             "CREATE TABLE score_records ("
             " score_id BIGINT PRIMARY KEY REFERENCES scores (id),"
             " account_id BIGINT NOT NULL REFERENCES accounts (id),"
             " data TEXT NOT NULL,"
             " size BIGINT NOT NULL,"
             " digest TEXT NOT NULL,"
             " received_at BIGINT NOT NULL,"
             " replay_state TEXT NOT NULL,"
             " replay_reason TEXT NOT NULL DEFAULT '',"
             " fingerprint TEXT NOT NULL DEFAULT '',"
             " updates BIGINT NOT NULL DEFAULT 0,"
             " replay_score BIGINT NOT NULL DEFAULT 0,"
             " claimed_at BIGINT NOT NULL DEFAULT 0)",
             "CREATE INDEX score_records_by_state ON score_records (replay_state, received_at)",
             "CREATE INDEX score_records_by_fingerprint ON score_records (fingerprint)",
             // A replayed game as video, rendered once and kept.
             "CREATE TABLE score_videos ("
             " score_id BIGINT PRIMARY KEY REFERENCES scores (id),"
             " data TEXT NOT NULL,"
             " rendered_at BIGINT NOT NULL)",
         }},
        {5,
         {
             // Where each account last logged in from: the owner's own addresses, which a
             // flood of wrong passwords from elsewhere does not slow down.
             "CREATE TABLE login_addresses ("
             " account_key TEXT NOT NULL,"
             " address TEXT NOT NULL,"
             " last_at BIGINT NOT NULL,"
             " PRIMARY KEY (account_key, address))",
             // The outbox is the mail queue: a worker sends what is due and retries later.
             "ALTER TABLE outbox ADD COLUMN attempts BIGINT NOT NULL DEFAULT 0",
             "ALTER TABLE outbox ADD COLUMN next_attempt_at BIGINT NOT NULL DEFAULT 0",
             // A request for a mail that the worker writes, '' for a mail written already.
             "ALTER TABLE outbox ADD COLUMN request TEXT NOT NULL DEFAULT ''",
             // Secrets the portal makes for itself at init (never built into the program).
             "CREATE TABLE portal_secrets ("
             " name TEXT PRIMARY KEY,"
             " value TEXT NOT NULL)",
         }},
        {6,
         {
             // A number that grows whenever anything the best-score lists show changes, so
             // each portal process knows when its copy of a list is out of date. Triggers
             // keep it, so every writer counts, the operator's commands and other processes
             // included; adding a flagged score changes no list and does not count.
             "CREATE TABLE list_version (version BIGINT NOT NULL)",
             "INSERT INTO list_version (version) VALUES (1)",
             "postgresql:CREATE FUNCTION list_changed() RETURNS trigger LANGUAGE plpgsql AS"
             " 'BEGIN UPDATE list_version SET version = version + 1; RETURN NULL; END'",
             "{trigger scores_listed AFTER INSERT ON scores|NEW.state = 'listed'}",
             "{trigger scores_decided AFTER UPDATE ON scores|"
             "OLD.state = 'listed' OR NEW.state = 'listed'}",
             "{trigger scores_removed AFTER DELETE ON scores|OLD.state = 'listed'}",
             "{trigger accounts_shown AFTER UPDATE ON accounts|"
             "OLD.display_name <> NEW.display_name OR OLD.disabled <> NEW.disabled}",
             "{trigger competitions_added AFTER INSERT ON competitions|1 = 1}",
             "{trigger competitions_changed AFTER UPDATE ON competitions|1 = 1}",
             "{trigger competitions_removed AFTER DELETE ON competitions|1 = 1}",
             "{trigger winners_added AFTER INSERT ON competition_winners|1 = 1}",
             "{trigger winners_removed AFTER DELETE ON competition_winners|1 = 1}",
         }},
        {7,
         {
             // The lists link the videos of the best games.
             "{trigger videos_added AFTER INSERT ON score_videos|NEW.data <> ''}",
         }},
        {8,
         {
             // Each change of an account's referrer with its time, so that a competition's
             // winners name the friend they had named when its period ended. An account
             // without rows here has kept its referrer since sign-up.
             "CREATE TABLE referrer_changes ("
             " id {id},"
             " account_id BIGINT NOT NULL REFERENCES accounts (id),"
             " changed_at BIGINT NOT NULL,"
             " referrer TEXT NOT NULL)",
             "CREATE INDEX referrer_changes_by_account ON referrer_changes (account_id, "
             "changed_at)",
         }},
        {9,
         {
             // A keyed digest of each accepted submission's body: a record that comes with
             // the same bytes belongs to it, with no second password check. Old scores get
             // theirs when the game sends the same submission again.
             "ALTER TABLE scores ADD COLUMN body_digest TEXT NOT NULL DEFAULT ''",
             "CREATE INDEX scores_by_body_digest ON scores (body_digest)",
             // A score takes a few distinct records, so that garbage attached first does
             // not lock out the game's own; each record has its own replay, and the course
             // key of its game (empty for a game nobody steered) finds copies by one lookup.
             "CREATE TABLE score_records_new ("
             " id {id},"
             " score_id BIGINT NOT NULL REFERENCES scores (id),"
             " account_id BIGINT NOT NULL REFERENCES accounts (id),"
             " data TEXT NOT NULL,"
             " size BIGINT NOT NULL,"
             " digest TEXT NOT NULL,"
             " received_at BIGINT NOT NULL,"
             " replay_state TEXT NOT NULL,"
             " replay_reason TEXT NOT NULL DEFAULT '',"
             " fingerprint TEXT NOT NULL DEFAULT '',"
             " course_key TEXT NOT NULL DEFAULT '',"
             " updates BIGINT NOT NULL DEFAULT 0,"
             " replay_score BIGINT NOT NULL DEFAULT 0,"
             " claimed_at BIGINT NOT NULL DEFAULT 0,"
             " UNIQUE (score_id, digest))",
             "INSERT INTO score_records_new (score_id, account_id, data, size, digest,"
             " received_at, replay_state, replay_reason, fingerprint, updates, replay_score,"
             " claimed_at) SELECT score_id, account_id, data, size, digest, received_at,"
             " replay_state, replay_reason, fingerprint, updates, replay_score, claimed_at"
             " FROM score_records ORDER BY score_id",
             "DROP TABLE score_records",
             "ALTER TABLE score_records_new RENAME TO score_records",
             "CREATE INDEX score_records_by_state ON score_records (replay_state, received_at)",
             "CREATE INDEX score_records_by_course ON score_records (course_key)",
             // The old fingerprints told copies by the truck's position, which flagged
             // honest players and missed copies: those verdicts are replayed again.
             "UPDATE score_records SET replay_state = 'pending' WHERE data <> '' AND"
             " (replay_state = 'verified' OR"
             " replay_reason LIKE 'the same game as another account''s score%')",
         }},
        {10,
         {
             // Videos as bytes, read in pieces: the size beside them, so that a page or a
             // range needs no byte of the video, and the bytes last in the row, so that
             // reading the size never reaches them. PostgreSQL keeps them uncompressed (a
             // video does not compress), so a piece reads only its own part of the value.
             "ALTER TABLE score_videos RENAME TO score_videos_base64",
             "postgresql:ALTER INDEX score_videos_pkey RENAME TO score_videos_base64_pkey",
             "CREATE TABLE score_videos ("
             " score_id BIGINT PRIMARY KEY REFERENCES scores (id),"
             " size BIGINT NOT NULL,"  // 0: a video that could not be made
             " rendered_at BIGINT NOT NULL,"
             " data {blob} NOT NULL)",
             "postgresql:ALTER TABLE score_videos ALTER COLUMN data SET STORAGE EXTERNAL",
             "{trigger videos_stored AFTER INSERT ON score_videos|NEW.size > 0}",
             // A video of a score no longer an account's best is deleted.
             "{trigger videos_deleted AFTER DELETE ON score_videos|OLD.size > 0}",
         },
         videosToBytes},
        {11,
         {
             // The queues' one claim design: a worker holds a row until a time, and a row
             // whose claim expired is anyone's (see queue_claim.h). A replay running when
             // this step runs has no claim, so it waits again.
             "ALTER TABLE outbox ADD COLUMN claimed_until BIGINT NOT NULL DEFAULT 0",
             "ALTER TABLE score_records ADD COLUMN claimed_until BIGINT NOT NULL DEFAULT 0",
             "ALTER TABLE score_records DROP COLUMN claimed_at",
         }},
    };
    return all;
}

// "{trigger NAME WHEN ON TABLE|CONDITION}": a row trigger that counts a change of the lists,
// in the engine's own words; "ENGINE:STATEMENT" runs on that engine only. Nothing when the
// statement is not for this engine.
std::optional<std::string> forEngine(const std::string& statement, Engine engine) {
    const std::string sqlitePrefix = "sqlite:", postgresPrefix = "postgresql:";
    if (statement.rfind(sqlitePrefix, 0) == 0) {
        if (engine != Engine::sqlite) return std::nullopt;
        return statement.substr(sqlitePrefix.size());
    }
    if (statement.rfind(postgresPrefix, 0) == 0) {
        if (engine != Engine::postgresql) return std::nullopt;
        return statement.substr(postgresPrefix.size());
    }
    const std::string triggerPrefix = "{trigger ";
    if (statement.rfind(triggerPrefix, 0) != 0) return statement;
    std::size_t bar = statement.find('|');
    std::string head = statement.substr(triggerPrefix.size(), bar - triggerPrefix.size());
    std::string condition = statement.substr(bar + 1, statement.size() - bar - 2);
    if (engine == Engine::sqlite) {
        return "CREATE TRIGGER " + head + " FOR EACH ROW WHEN " + condition +
               " BEGIN UPDATE list_version SET version = version + 1; END";
    }
    return "CREATE TRIGGER " + head + " FOR EACH ROW WHEN (" + condition +
           ") EXECUTE FUNCTION list_changed()";
}

std::string withPlaceholder(std::string statement, const std::string& placeholder,
                            const std::string& value) {
    for (std::size_t at = statement.find(placeholder); at != std::string::npos;
         at = statement.find(placeholder, at + value.size())) {
        statement.replace(at, placeholder.size(), value);
    }
    return statement;
}

void createVersionTable(soci::session& sql) {
    sql << "CREATE TABLE IF NOT EXISTS schema_migrations ("
           " version BIGINT PRIMARY KEY,"
           " applied_at BIGINT NOT NULL)";
}

// The rollback journal, not write-ahead logging: a write-ahead log keeps its index in a
// file (-shm) that every process maps into its memory, and a write into that map once the
// file cannot be written (made immutable, its disk gone) kills the process with SIGBUS
// instead of failing the statement. With the journal every failure is an error of the
// statement. Readers then wait for a writer's commit, which takes milliseconds, and the
// lists, the most read pages, are served from memory anyway. Switching the mode needs the
// file to itself for a moment; another init opening it at the same time makes the switch
// fail at once instead of waiting.
void useRollbackJournal(soci::session& sql) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        try {
            std::string mode;
            sql << "PRAGMA journal_mode = DELETE", soci::into(mode);
            return;
        } catch (const soci::soci_error&) {
            if (std::chrono::steady_clock::now() > giveUp) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

// One init at a time changes the schema, so several processes started at once (instances
// behind a load balancer) wait for each other instead of failing: PostgreSQL's advisory
// lock, held by the session; on SQLite an exclusive transaction around the whole init.
class SchemaLock {
  public:
    SchemaLock(soci::session& sql, Engine engine) : sql(sql), engine(engine) {
        sql << (engine == Engine::postgresql ? "SELECT pg_advisory_lock(7316052)"
                                             : "BEGIN EXCLUSIVE");
    }
    ~SchemaLock() {
        if (held) {
            try {
                end(false);
            } catch (const soci::soci_error&) {
                // The connection is gone, and the lock or transaction with it.
            }
        }
    }
    // Commits (SQLite) and lets the next init in.
    void release() {
        end(true);
        held = false;
    }

    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

  private:
    void end(bool done) {
        if (engine == Engine::postgresql) {
            sql << "SELECT pg_advisory_unlock(7316052)";
        } else {
            sql << (done ? "COMMIT" : "ROLLBACK");
        }
    }

    soci::session& sql;
    Engine engine;
    bool held = true;
};

}  // namespace

int latestSchemaVersion() {
    return migrations().back().version;
}

int schemaVersion(Database& database) {
    auto sql = database.lease();
    long long version = 0;
    soci::indicator present = soci::i_null;
    try {
        *sql << "SELECT MAX(version) FROM schema_migrations", soci::into(version, present);
    } catch (const soci::soci_error&) {
        return 0;  // no version table: nothing was ever applied
    }
    return present == soci::i_ok ? static_cast<int>(version) : 0;
}

int migrate(Database& database, long long now, int upTo) {
    auto sql = database.lease();
    if (database.engine() == Engine::sqlite && !database.location().inMemory()) {
        useRollbackJournal(*sql);
    }
    SchemaLock lock(*sql, database.engine());
    createVersionTable(*sql);
    int applied = 0;
    for (const Migration& migration : migrations()) {
        if (migration.version > upTo) break;
        std::optional<WriteTransaction> transaction;
        // On SQLite the lock is itself the one transaction of the whole init.
        if (database.engine() == Engine::postgresql) transaction.emplace(*sql, database.engine());
        // Bound values must outlive the statement, which runs at the end of the expression.
        long long version = migration.version;
        long long present = 0;
        *sql << "SELECT COUNT(*) FROM schema_migrations WHERE version = :v", soci::use(version),
            soci::into(present);
        if (present != 0) continue;  // the transaction rolls back: nothing was written
        for (const std::string& statement : migration.statements) {
            std::optional<std::string> ours = forEngine(statement, database.engine());
            if (ours)
                *sql << withPlaceholder(withPlaceholder(*ours, "{id}", database.identityColumn()),
                                        "{blob}", blobType(database.engine()));
        }
        if (migration.code) migration.code(*sql, database.engine());
        *sql << "INSERT INTO schema_migrations (version, applied_at) VALUES (:v, :t)",
            soci::use(version), soci::use(now);
        if (transaction) transaction->commit();
        ++applied;
    }
    // The planner's statistics, so the standings use their index from the start.
    *sql << "ANALYZE";
    lock.release();
    return applied;
}

std::string schemaProblem(Database& database) {
    int version = schemaVersion(database);
    if (version == 0) return "the database is not initialised: run tankrusch-portal init";
    if (version < latestSchemaVersion()) {
        return "the database has schema version " + std::to_string(version) + ", this program " +
               std::to_string(latestSchemaVersion()) + ": run tankrusch-portal init to upgrade it";
    }
    if (version > latestSchemaVersion()) {
        return "the database has schema version " + std::to_string(version) +
               ", newer than this program's " + std::to_string(latestSchemaVersion());
    }
    return {};
}

}  // namespace tankrusch::portal

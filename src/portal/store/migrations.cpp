// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/store/migrations.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "portal/service/base64.h"
#include "portal/store/blob_column.h"
#include "portal/store/schema_file_table.h"
#include "portal/store/sql_script.h"

namespace tankrusch::portal {

namespace {

// The steps that SQL alone cannot do, each run after its step's statements in the same
// transaction. Keep them rare: a step is its SQL file wherever it can be.
using StepCode = void (*)(soci::session& sql, Engine engine);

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

StepCode codeOf(int version) {
    return version == 10 ? videosToBytes : nullptr;
}

struct Migration {
    int version = 0;
    std::vector<std::string> sqlite, postgresql;  // the statements on each engine
    StepCode code = nullptr;
    bool shared = false;  // read from a file for both engines

    const std::vector<std::string>& statements(Engine engine) const {
        return engine == Engine::sqlite ? sqlite : postgresql;
    }
};

// "0007.sql" for both engines, or "0007.sqlite.sql" and "0007.postgresql.sql" where they
// differ. A file named otherwise, a version missing, only one engine's file or both kinds
// for one step is a fault of the build, found by the first migration of any test.
std::vector<Migration> readSteps() {
    std::vector<Migration> steps;
    for (std::size_t i = 0; i < schemaFileCount; ++i) {
        const SchemaFileEntry& file = schemaFileTable[i];
        std::string_view name = file.name;
        std::size_t dot = name.find('.');
        std::string_view number = name.substr(0, dot), kind = name.substr(dot + 1);
        bool numbered =
            number.size() == 4 && number.find_first_not_of("0123456789") == std::string_view::npos;
        if (!numbered || (kind != "sql" && kind != "sqlite.sql" && kind != "postgresql.sql"))
            throw std::logic_error("the schema file " + std::string(name) + " is named wrongly");
        int version = std::stoi(std::string(number));
        if (steps.empty() || steps.back().version != version) {
            if (version != static_cast<int>(steps.size()) + 1)
                throw std::logic_error("the schema has no step " +
                                       std::to_string(steps.size() + 1));
            steps.push_back({version, {}, {}, codeOf(version), false});
        }
        Migration& step = steps.back();
        if (kind == "sql" ? !step.sqlite.empty() || !step.postgresql.empty() : step.shared)
            throw std::logic_error("schema step " + std::to_string(version) +
                                   " has a file for both engines and one for one of them");
        step.shared = kind == "sql";
        std::vector<std::string> statements =
            sqlStatements(std::string_view(reinterpret_cast<const char*>(file.bytes), *file.size));
        if (kind != "postgresql.sql")
            step.sqlite.insert(step.sqlite.end(), statements.begin(), statements.end());
        if (kind != "sqlite.sql")
            step.postgresql.insert(step.postgresql.end(), statements.begin(), statements.end());
    }
    for (const Migration& step : steps) {
        if (step.sqlite.empty() || step.postgresql.empty())
            throw std::logic_error("schema step " + std::to_string(step.version) +
                                   " has no statements for one engine");
    }
    return steps;
}

const std::vector<Migration>& migrations() {
    static const std::vector<Migration> all = readSteps();
    return all;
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
        for (const std::string& statement : migration.statements(database.engine()))
            *sql << statement;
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

// SPDX-License-Identifier: GPL-3.0-or-later
// The database setting, and the schema's migrations on each engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "portal/service/records.h"
#include "portal/store/migrations.h"
#include "portal/store/sql_script.h"
#include "portal_process.h"
#include "postgres_server.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

TEST(DatabaseUrl, NamesTheEngineAndTarget) {
    struct Case {
        const char* text;
        bool valid;
        Engine engine;
        const char* target;
    };
    const Case cases[] = {
        {"sqlite:portal.db", true, Engine::sqlite, "portal.db"},
        {"sqlite:/var/lib/tankrusch-portal/portal.db", true, Engine::sqlite,
         "/var/lib/tankrusch-portal/portal.db"},
        {"sqlite::memory:", true, Engine::sqlite, ":memory:"},
        {"postgresql://portal@db.example/portal", true, Engine::postgresql,
         "postgresql://portal@db.example/portal"},
        {"postgres://portal@/portal?host=/run/postgresql", true, Engine::postgresql,
         "postgres://portal@/portal?host=/run/postgresql"},
        {"sqlite:", false, Engine::sqlite, ""},
        {"sqlite:a\"b", false, Engine::sqlite, ""},
        {"portal.db", false, Engine::sqlite, ""},
        {"mysql://x", false, Engine::sqlite, ""},
    };
    for (const Case& c : cases) {
        std::optional<DatabaseUrl> url = parseDatabaseUrl(c.text);
        ASSERT_EQ(url.has_value(), c.valid) << c.text;
        if (!url) continue;
        EXPECT_EQ(url->engine, c.engine) << c.text;
        EXPECT_EQ(url->target, c.target) << c.text;
    }
}

TEST(DatabaseUrl, PostgreSQLUrisBecomeLibpqKeywords) {
    struct Case {
        const char* uri;
        const char* keywords;  // "" when the text is refused
    };
    const Case cases[] = {
        {"postgresql://portal@db.example/portal",
         "user='portal' host='db.example' dbname='portal'"},
        {"postgres://u:p%40ss@db.example:5433/portal?sslmode=require",
         "user='u' password='p@ss' host='db.example' port='5433' dbname='portal' "
         "sslmode='require'"},
        {"postgresql://portal@%2Frun%2Fpostgresql/portal",
         "user='portal' host='/run/postgresql' dbname='portal'"},
        {"postgresql://portal@/portal?host=/tmp/a b&port=5432",
         "user='portal' dbname='portal' host='/tmp/a b' port='5432'"},
        {"postgresql://[::1]:5432,db2.example/portal",
         "host='::1,db2.example' port='5432,' dbname='portal'"},
        {"postgresql://o'brien@db/x", "user='o\\'brien' host='db' dbname='x'"},
        {"postgresql://db/x%2", ""},
        {"postgresql://db/x?novalue", ""},
        {"postgresql://[::1/x", ""},
        {"mysql://db/x", ""},
    };
    for (const Case& c : cases) {
        std::optional<std::string> keywords = postgresKeywords(c.uri);
        EXPECT_EQ(keywords.value_or(""), c.keywords) << c.uri;
        EXPECT_EQ(parseDatabaseUrl(c.uri).has_value(), keywords.has_value()) << c.uri;
    }
}

// The form the README and the settings file show, with the socket folder as its host.
TEST(DatabaseUrl, PostgreSQLUserAtHostSlashNameConnects) {
    std::string url = PostgresServer::shared().createDatabase();  // …@/NAME?host=DIR&port=…
    std::size_t slash = url.find("@/"), mark = url.find('?'), host = url.find("host=");
    std::string name = url.substr(slash + 2, mark - slash - 2);
    std::string folder = url.substr(host + 5, url.find('&', host) - host - 5);
    std::string escaped;
    for (char c : folder) escaped += c == '/' ? std::string("%2F") : std::string(1, c);
    std::string documented = url.substr(0, slash + 1) + escaped + "/" + name;
    CommandResult init = runPortalCommand({"init", "--database", documented});
    EXPECT_EQ(init.exitCode, 0) << documented << "\n" << init.err;
}

TEST(DatabaseUrl, DefaultFollowsTheStateDirectory) {
    EXPECT_EQ(defaultDatabaseUrl("/var/lib/tankrusch-portal"),
              "sqlite:/var/lib/tankrusch-portal/portal.db");
    EXPECT_EQ(defaultDatabaseUrl(nullptr), "sqlite:tankrusch-portal.db");
    EXPECT_EQ(defaultDatabaseUrl(""), "sqlite:tankrusch-portal.db");
}

// The schema's step files: statements split where the engines need them split, in the one
// line of text SQLite keeps of them whatever the layout of the file.
TEST(SqlStatements, SplitOnlyBetweenStatementsAndReadAsOneLine) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::string> statements;
    };
    const Case cases[] = {
        {"layout and comments",
         "-- a table\nCREATE TABLE t (\n    id BIGINT, -- the key\n    name TEXT\n);\n\n"
         "CREATE INDEX t_by_name ON t (name) ;",
         {"CREATE TABLE t ( id BIGINT, name TEXT)", "CREATE INDEX t_by_name ON t (name)"}},
        {"quotes keep what they hold",
         "UPDATE t SET name = 'a;  b -- c''d' WHERE \"odd;name\" = 1; SELECT 1",
         {"UPDATE t SET name = 'a;  b -- c''d' WHERE \"odd;name\" = 1", "SELECT 1"}},
        {"a trigger's body",
         "CREATE TRIGGER x AFTER INSERT ON t FOR EACH ROW WHEN NEW.id > 0\n"
         "    BEGIN UPDATE v SET n = CASE WHEN n > 9 THEN 0 ELSE n + 1 END; END;\nSELECT 2;",
         {"CREATE TRIGGER x AFTER INSERT ON t FOR EACH ROW WHEN NEW.id > 0 BEGIN UPDATE v SET "
          "n = CASE WHEN n > 9 THEN 0 ELSE n + 1 END; END",
          "SELECT 2"}},
        {"words that only look like blocks",
         "SELECT ends_at, begins FROM t; SELECT 3;",
         {"SELECT ends_at, begins FROM t", "SELECT 3"}},
        {"nothing but comments", "-- only this\n;\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(sqlStatements(c.script), c.statements) << c.name;
    EXPECT_THROW(sqlStatements("SELECT 'open"), std::invalid_argument);
    EXPECT_THROW(sqlStatements("CREATE TRIGGER x BEGIN SELECT 1;"), std::invalid_argument);
}

class MigrationTest : public ::testing::TestWithParam<Engine> {
  protected:
    std::unique_ptr<Database> emptyDatabase() { return makeEmptyDatabase(GetParam()); }
};

TEST_P(MigrationTest, InitAppliesEachMigrationOnce) {
    std::unique_ptr<Database> database = emptyDatabase();
    EXPECT_EQ(schemaVersion(*database), 0);
    EXPECT_NE(schemaProblem(*database).find("not initialised"), std::string::npos);
    EXPECT_EQ(migrate(*database, 1), latestSchemaVersion());
    EXPECT_EQ(schemaVersion(*database), latestSchemaVersion());
    EXPECT_EQ(schemaProblem(*database), "");
    EXPECT_EQ(migrate(*database, 2), 0) << "a second init changes nothing";
}

TEST_P(MigrationTest, NewerSchemaThanTheProgramIsRefused) {
    std::unique_ptr<Database> database = emptyDatabase();
    migrate(*database, 1);
    long long future = latestSchemaVersion() + 1;
    {
        auto sql = database->lease();
        *sql << "INSERT INTO schema_migrations (version, applied_at) VALUES (:v, 0)",
            soci::use(future);
    }
    EXPECT_NE(schemaProblem(*database).find("newer than this program"), std::string::npos);
}

TEST_P(MigrationTest, ScoresOfOneSubmissionAreUniqueInTheSchemaItself) {
    std::unique_ptr<Database> database = emptyDatabase();
    migrate(*database, 1);
    auto sql = database->lease();
    *sql << "INSERT INTO accounts (email, email_key, password_hash, display_name, created_at)"
            " VALUES ('a@b.se', 'a@b.se', 'x', 'A', 0)";
    const char* insert =
        "INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
        " program_checksum, program_size, consistency_first, consistency_second, address,"
        " submitted_at, state) VALUES (1, 10, 20, 0, '', 0, 0, 0, 0, '', 0, 'listed')";
    *sql << insert;
    EXPECT_THROW(*sql << insert, soci::soci_error);
}

// Records of the time when a score took one: each keeps its facts in the table that takes
// several, and the verdicts of the old fingerprint are replayed again.
TEST_P(MigrationTest, OldRecordsMoveToTheTableOfSeveralPerScore) {
    std::unique_ptr<Database> database = emptyDatabase();
    migrate(*database, 1, 8);
    {
        auto sql = database->lease();
        *sql << "INSERT INTO accounts (email, email_key, password_hash, display_name, created_at)"
                " VALUES ('a@b.se', 'a@b.se', 'x', 'A', 0)";
        for (int score : {10, 20, 30}) {
            *sql << "INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
                    " program_checksum, program_size, consistency_first, consistency_second,"
                    " address, submitted_at, state) VALUES (1, :s, 20, 0, '', 0, 0, 0, 0, '', 0,"
                    " 'listed')",
                soci::use(score);
        }
        *sql << "INSERT INTO score_records (score_id, account_id, data, size, digest, received_at,"
                " replay_state, replay_reason, fingerprint, updates, replay_score) VALUES"
                " (1, 1, 'AQ==', 1, 'd1', 5, 'verified', '', 'f1', 100, 10),"
                " (2, 1, 'Ag==', 1, 'd2', 6, 'failed',"
                "  'the same game as another account''s score 7', 'f2', 100, 20),"
                " (3, 1, 'Aw==', 1, 'd3', 7, 'failed', 'record malformed: truncated', '', 0, 0)";
    }
    EXPECT_EQ(migrate(*database, 2), latestSchemaVersion() - 8);

    struct Row {
        long long scoreId;
        std::string state, reason, digest, fingerprint;
        long long updates;
    };
    std::vector<Row> rows;
    {
        auto sql = database->lease();
        Row row;
        soci::statement statement =
            (sql->prepare << "SELECT score_id, replay_state, replay_reason, digest, fingerprint,"
                             " updates FROM score_records ORDER BY id",
             soci::into(row.scoreId), soci::into(row.state), soci::into(row.reason),
             soci::into(row.digest), soci::into(row.fingerprint), soci::into(row.updates));
        statement.execute();
        while (statement.fetch()) rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].state, "pending") << "verified by the old fingerprint";
    EXPECT_EQ(rows[1].state, "pending") << "flagged by the old fingerprint";
    EXPECT_EQ(rows[2].state, "failed");
    EXPECT_EQ(rows[2].reason, "record malformed: truncated");
    EXPECT_EQ(rows[1].digest, "d2");
    EXPECT_EQ(rows[0].fingerprint, "f1");
    EXPECT_EQ(rows[0].updates, 100);

    // A second record of an old score is taken now.
    ManualClock clock;
    RecordStore records(*database, clock);
    EXPECT_EQ(records.attach(3, 1, "another"), AttachResult::taken);
    EXPECT_EQ(records.attach(3, 1, "another"), AttachResult::repeated);
}

TEST_P(MigrationTest, InitsStartedTogetherAllSucceed) {
    std::string folder =
        std::filesystem::temp_directory_path() / ("tankrusch-init-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (int round = 0; round < 5; ++round) {
        std::string url = GetParam() == Engine::sqlite
                              ? "sqlite:" + folder + "/portal" + std::to_string(round) + ".db"
                              : PostgresServer::shared().createDatabase();
        CommandResult results[3];
        std::vector<std::thread> inits;
        for (CommandResult& result : results) {
            inits.emplace_back([&result, url] {
                result = runPortalCommand({"init", "--database", url});
            });
        }
        for (std::thread& init : inits) init.join();
        int applying = 0;
        for (const CommandResult& result : results) {
            EXPECT_EQ(result.exitCode, 0) << "round " << round << ": " << result.err;
            if (result.out.find("already up to date") == std::string::npos) ++applying;
        }
        EXPECT_EQ(applying, 1) << "one of them applies the migrations, the others find them";
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Engines, MigrationTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

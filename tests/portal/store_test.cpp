// SPDX-License-Identifier: GPL-3.0-or-later
// The database setting, and the schema's migrations on each engine.
#include <gtest/gtest.h>

#include "portal/store/migrations.h"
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

TEST(DatabaseUrl, DefaultFollowsTheStateDirectory) {
    EXPECT_EQ(defaultDatabaseUrl("/var/lib/tankrusch-portal"),
              "sqlite:/var/lib/tankrusch-portal/portal.db");
    EXPECT_EQ(defaultDatabaseUrl(nullptr), "sqlite:tankrusch-portal.db");
    EXPECT_EQ(defaultDatabaseUrl(""), "sqlite:tankrusch-portal.db");
}

class MigrationTest : public ::testing::TestWithParam<Engine> {
  protected:
    std::unique_ptr<Database> emptyDatabase() {
        DatabaseUrl url{Engine::sqlite, ":memory:"};
        if (GetParam() == Engine::postgresql) {
            url = parseDatabaseUrl(PostgresServer::shared().createDatabase()).value();
        }
        return std::make_unique<Database>(url, 2);
    }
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

INSTANTIATE_TEST_SUITE_P(Engines, MigrationTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

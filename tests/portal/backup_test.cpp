// SPDX-License-Identifier: GPL-3.0-or-later
// The README's backup and restore steps, as an operator runs them, on each engine: a copy
// taken while the portal serves, a change after it, the copy put back, and the portal
// serving what the copy held.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "portal_process.h"
#include "postgres_server.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Takes a database through backup and restore with the engines' own tools, called through the
// shell, and with the portal's commands run as separate processes. One account is added before the
// copy and one after it; once the copy is back, the first must be there and the second gone. The
// order counts: the copy is taken while the portal serves, but the portal is stopped before the
// database is replaced. Paths and connection strings go into the commands in single quotes, which
// suits text that has none itself.
std::string inQuotes(const std::string& text) {
    return "'" + text + "'";
}

// Runs a command; its output when it fails, "" when it succeeds.
std::string shell(const std::string& command) {
    // The parentheses make a subshell, so the redirection gathers the messages of the whole
    // command, even of one that sends its own output to a file, as the pg_dump call does.
    std::string output = ::testing::TempDir() + "/backup-command.out";
    if (std::system(("(" + command + ") >" + output + " 2>&1").c_str()) == 0) return "";
    std::ifstream file(output);
    std::stringstream text;
    text << file.rdbuf();
    return "`" + command + "` failed: " + text.str();
}

class BackupTest : public ::testing::TestWithParam<Engine> {
  protected:
    // The process id in the folder's name keeps test processes running at the same time apart. The
    // database has to be named before the first command, since command() adds it to the arguments
    // of each call.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("tankrusch-backup-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        database = GetParam() == Engine::sqlite ? "sqlite:" + folder + "/portal.db"
                                                : PostgresServer::shared().createDatabase();
        ASSERT_EQ(command({"init"}).exitCode, 0);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    CommandResult command(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.end(), {"--database", database});
        return runPortalCommand(args, input);
    }
    void addAccount(const std::string& email) {
        EXPECT_EQ(
            command({"accounts", "add", email, "--name", email, "--confirmed"}, "GurkaTraktor47\n")
                .exitCode,
            0);
    }
    std::string accounts() { return command({"accounts", "list"}).out; }

    std::string folder;
    std::string database;
};

TEST_P(BackupTest, TheReadmesStepsBringBackTheCopy) {
    addAccount("kept@example.se");
    {
        ServingPortal serving({"--database", database, "--field-key", TANKRUSCH_TEST_FIELD_KEY});
        std::string copy = folder + "/copy";
        if (GetParam() == Engine::sqlite) {
            std::string file = database.substr(7);
            ASSERT_EQ(
                shell("umask 077 && sqlite3 " + inQuotes(file) + " \".backup '" + copy + "'\""),
                "");
        } else {
            ASSERT_EQ(shell("umask 077 && " + std::string(TANKRUSCH_POSTGRESQL_BIN) +
                            "/pg_dump -Fc -d " + inQuotes(database) + " > " + inQuotes(copy)),
                      "");
        }
        // The copy holds the portal's key and the password hashes: nobody else may read it.
        auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
        EXPECT_EQ(std::filesystem::status(copy).permissions() & others,
                  std::filesystem::perms::none);
        addAccount("lost@example.se");
        EXPECT_EQ(serving.stop(), 0);

        if (GetParam() == Engine::sqlite) {
            std::string file = database.substr(7);
            std::filesystem::remove(file + "-journal");
            std::filesystem::remove(file + "-wal");
            std::filesystem::remove(file + "-shm");
            // As the README puts it back (there also with the service's user as owner).
            ASSERT_EQ(shell("install -m 0640 " + inQuotes(copy) + " " + inQuotes(file)), "");
            EXPECT_EQ(
                std::filesystem::status(file).permissions() & std::filesystem::perms::others_all,
                std::filesystem::perms::none);
        } else {
            // Into the database that is there, every object of the copy replacing its own.
            ASSERT_EQ(shell(std::string(TANKRUSCH_POSTGRESQL_BIN) +
                            "/pg_restore --clean --if-exists --single-transaction -d " +
                            inQuotes(database) + " " + inQuotes(copy)),
                      "");
        }
    }
    std::string after = accounts();
    EXPECT_NE(after.find("kept@example.se"), std::string::npos) << after;
    EXPECT_EQ(after.find("lost@example.se"), std::string::npos) << after;
    EXPECT_NE(command({"init"}).out.find("already up to date"), std::string::npos);
    ServingPortal again({"--database", database, "--field-key", TANKRUSCH_TEST_FIELD_KEY});
    addAccount("new@example.se");  // the restored database takes writes again
    EXPECT_NE(accounts().find("new@example.se"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engines, BackupTest, ::testing::Values(Engine::sqlite, Engine::postgresql),
                         engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

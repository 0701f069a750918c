// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own client (its submission code over the curl transport, as the game sends it)
// against a running tankrusch-portal on each engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backends/curl/curl_transport.h"
#include "portal_process.h"
#include "postgres_server.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Gives each test, on each engine, a database of its own with one confirmed account and one known
// build, and a portal process serving it. Tests send scores over HTTP with submit() and read the
// outcome through expectCommand(), which runs the portal's commands on that same database while
// the server is up. The database and its contents have to exist before serve() starts the process,
// so SetUp calls it last.
class GameClientTest : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        // The portal is on this machine: no proxy of the environment may stand in between.
        for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"}) {
            unsetenv(proxy);
        }
        // A parameterised test's name has a slash before its engine, which would otherwise make a
        // nested folder.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder = ::testing::TempDir() + "/portal-client-" + std::to_string(getpid()) + "-" + name;
        std::filesystem::create_directories(folder);
        // The SQLite file lies in the test's folder and goes with it in TearDown; for PostgreSQL a
        // database is created on the shared server.
        database = GetParam() == Engine::sqlite ? "sqlite:" + folder + "/portal.db"
                                                : PostgresServer::shared().createDatabase();
        expectCommand({"init"});
        expectCommand({"accounts", "add", "anna@example.se", "--name", "Anna", "--confirmed"},
                      "GurkaTraktor47\n");
        std::string program = writeGameProgram(folder);
        expectCommand({"builds", "add", program});
        serve({});
    }

    // Starts the portal, or restarts it with further options; the database stays, so accounts,
    // builds and scores outlast a restart.
    void serve(std::vector<std::string> more) {
        std::vector<std::string> args{"--database",
                                      database,
                                      "--field-key",
                                      TANKRUSCH_TEST_FIELD_KEY,
                                      "--game-version",
                                      "4",
                                      "--submissions-per-account",
                                      "6"};
        args.insert(args.end(), more.begin(), more.end());
        // The old process has to go first: assigning alone would build the new one while the old
        // still ran on the same database.
        portal.reset();
        portal = std::make_unique<ServingPortal>(args);
    }

    void TearDown() override {
        // Ended before the folder is removed, because the portal may still have its SQLite file
        // open there.
        portal.reset();
        std::filesystem::remove_all(folder);
    }

    // Runs one portal command on the test's database, with `input` as its standard input, which is
    // how "accounts add" gets the password. A failing command is reported but doesn't stop the
    // test.
    CommandResult expectCommand(std::vector<std::string> args, const std::string& input = "") {
        args.push_back("--database");
        args.push_back(database);
        CommandResult result = runPortalCommand(args, input);
        EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
        return result;
    }

    // One submission exactly as the game makes it.
    HighScoreRecord submit(const std::string& user, const std::string& password,
                           std::int32_t score = 1230) {
        FixedSystemFacts system = fastSystemFacts();
        ClientFacts facts(system);
        CurlTransport transport(HttpTimeouts{std::chrono::seconds(10), std::chrono::seconds(20)});
        // No record courier is passed here, so the score goes out without an input record to
        // follow it.
        Submission submission(transport, facts, {"http", "127.0.0.1", portal->port()},
                              testFieldKey());
        HighScoreRecord record;
        record.userName = user;
        record.password = password;
        record.highScore = score;
        record.playTime = 60'000;
        submission.submit(record);
        return record;
    }

    std::string folder;
    std::string database;
    std::unique_ptr<ServingPortal> portal;
};

TEST_P(GameClientTest, EachAnswerReachesTheGameWithTheVersionLine) {
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        std::int32_t status;
    };
    const Case cases[] = {
        {"accepted", "anna@example.se", "GurkaTraktor47", 0},
        {"unknown account", "okand@example.se", "GurkaTraktor47", 1},
        {"wrong password", "anna@example.se", "fel", 2},
    };
    for (const Case& c : cases) {
        HighScoreRecord record = submit(c.user, c.password);
        EXPECT_EQ(record.status, c.status) << c.name << ": " << record.replyText;
        // The 4 is the --game-version given in serve(); it comes with refusals as well as with
        // acceptance.
        EXPECT_EQ(record.replyVersion, 4) << c.name;
    }
    // A submission without its input record is accepted, and waits for review.
    CommandResult scores = expectCommand({"scores", "list"});
    // 1230 and 60000 ms are the score and play time submit() sends by default.
    EXPECT_NE(scores.out.find("\tflagged\t1230\t60000 ms\tanna@example.se\tAnna\t"),
              std::string::npos)
        << scores.out;
    EXPECT_NE(scores.out.find("\tno record\tnot replayed\n"), std::string::npos) << scores.out;

    expectCommand({"accounts", "disable", "anna@example.se"});
    // A disabled account gets the same status as an unknown one, even with the right password. The
    // score differs from the earlier 1230, so this can't pass for a retry of the accepted
    // submission.
    EXPECT_EQ(submit("anna@example.se", "GurkaTraktor47", 1500).status, 1) << "disabled";
}

TEST_P(GameClientTest, WithoutTheRequirementAScoreWithoutRecordListsAsNotReplayed) {
    // Replaces the portal SetUp started; the account and build are still in the database.
    serve({"--require-record", "no"});
    EXPECT_EQ(submit("anna@example.se", "GurkaTraktor47").status, 0);
    CommandResult scores = expectCommand({"scores", "list"});
    EXPECT_NE(scores.out.find("\tlisted\t1230\t60000 ms\tanna@example.se\tAnna\t"),
              std::string::npos)
        << scores.out;
    // The column that read "no record" under the default setting is empty here.
    EXPECT_NE(scores.out.find("\t\tnot replayed\n"), std::string::npos) << scores.out;
}

TEST_P(GameClientTest, RetryIsNotASecondEntry) {
    EXPECT_EQ(submit("anna@example.se", "GurkaTraktor47").status, 0);
    // Same account, score and play time as before: the game is told 0 again, as if it were new.
    EXPECT_EQ(submit("anna@example.se", "GurkaTraktor47").status, 0);
    CommandResult scores = expectCommand({"scores", "list"});
    // One stored score gives two lines of output; a second entry would make it three.
    EXPECT_EQ(std::count(scores.out.begin(), scores.out.end(), '\n'), 2) << scores.out;
    EXPECT_TRUE(portal->waitForLog("(repeated)"));
}

TEST_P(GameClientTest, AccessLogHasNoSecretsAndSigtermEndsServe) {
    submit("anna@example.se", "GurkaTraktor47");
    // The log is written by another process, so the test waits for the request's line first.
    // Searching earlier could find no secret merely because nothing had been logged yet.
    ASSERT_TRUE(portal->waitForLog("POST /r0002.asp 200"));
    std::string log = portal->log();
    EXPECT_EQ(log.find("GurkaTraktor47"), std::string::npos);
    // The password travels scrambled under the field key, so that form must stay out of the log
    // too, as must the form field itself, checked next.
    EXPECT_EQ(log.find(scramble("GurkaTraktor47", testFieldKey())), std::string::npos);
    EXPECT_EQ(log.find("f3="), std::string::npos);
    EXPECT_TRUE(portal->waitForLog("127.0.0.1 POST /r0002.asp 200 ")) << log;
    EXPECT_EQ(portal->stop(), 0) << "SIGTERM ends serve cleanly";
    EXPECT_NE(portal->log().find("tankrusch-portal: stopped"), std::string::npos);
}

TEST_P(GameClientTest, MalformedRequestsAre400AndNotStored) {
    std::string good = gameBody({"anna@example.se", "GurkaTraktor47"});
    // Builds a raw request whose Content-Length is taken from the actual body, so an altered body
    // is never refused for a wrong length.
    auto post = [](const std::string& body, const std::string& extraHeaders = "") {
        return "POST /r0002.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: ZureVazu\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\n" +
               extraHeaders + "Content-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    };
    std::string manyHeaders;
    // With the five fields post() writes itself, this makes 45.
    for (int i = 0; i < 40; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": x\r\n";
    struct Case {
        const char* name;
        std::string request;
    };
    // Each case changes one thing in the good request. The first moves what precedes "&f2=" to the
    // end, so "X&f2=2&Y" becomes "f2=2&Y&X": the same fields in another order.
    const Case cases[] = {
        {"fields out of order",
         post(good.substr(good.find("&f2=") + 1) + "&" + good.substr(0, good.find("&f2=")))},
        {"game number 7", post(std::string(good).replace(good.find("&f2=2"), 5, "&f2=7"))},
        {"body of 10 KB", post(good + std::string(10'000, 'A'))},
        {"40 header fields", post(good, manyHeaders)},
        {"no body", post("")},
    };
    for (const Case& c : cases) {
        std::string answer = rawExchange(portal->port(), c.request);
        // Searching backwards from position 0 can only match at the very start, so this checks the
        // status line and not some later text.
        EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << c.name << ": " << answer;
    }
    // The proper body on the same kind of connection is answered, so the cases were refused
    // for what they changed.
    EXPECT_NE(rawExchange(portal->port(), post(good)).find("\r\n\r\n0\r\n4\r\n"),
              std::string::npos);
    CommandResult scores = expectCommand({"scores", "list"});
    // Two lines again mean one score: the proper body was stored and none of the refused ones.
    EXPECT_EQ(std::count(scores.out.begin(), scores.out.end(), '\n'), 2) << scores.out;
    EXPECT_TRUE(portal->waitForLog("400")) << portal->log();
    EXPECT_TRUE(portal->waitForLog("body too large")) << portal->log();
}

TEST_P(GameClientTest, OverTheLimitIs429AndTheGameKeepsItsScore) {
    // Six per account and hour (see SetUp), counted only once the password is right, so
    // nobody else can use up a player's budget.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(submit("anna@example.se", "fel-gissning").status, 2) << i;
        // The scores run from 1000 to 1005, so each is a new submission and not a retry. Of the
        // twelve sent in this loop only these six count, which uses up the limit exactly.
        EXPECT_EQ(submit("anna@example.se", "GurkaTraktor47", 1000 + i).status, 0) << i;
    }
    // The seventh with the right password. Its status must be none of the portal's three answers,
    // so the game takes it neither for accepted nor for a wrong account or password.
    HighScoreRecord refused = submit("anna@example.se", "GurkaTraktor47", 2000);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.status, 1);
    EXPECT_NE(refused.status, 2);
    EXPECT_TRUE(portal->waitForLog("POST /r0002.asp 429")) << portal->log();
    // Added while the portal runs and accepted at once, which shows that the limit belongs to the
    // account and not to the address both share.
    expectCommand({"accounts", "add", "bertil@example.se", "--name", "Bertil", "--confirmed"},
                  "Vildhallon-Grus\n");
    EXPECT_EQ(submit("bertil@example.se", "Vildhallon-Grus").status, 0) << "other accounts go on";
}

// Runs every test above once per engine; engineName supplies the ending of the test name that
// SetUp puts into the folder's name.
INSTANTIATE_TEST_SUITE_P(Engines, GameClientTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

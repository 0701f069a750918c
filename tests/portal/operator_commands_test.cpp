// SPDX-License-Identifier: GPL-3.0-or-later
// The operator commands of tankrusch-portal, run as the program, on each engine.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "portal/service/score_review.h"
#include "portal/store/migrations.h"
#include "portal_process.h"
#include "postgres_server.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string tempFolder(const char* what) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    std::string folder =
        ::testing::TempDir() + "/portal-" + what + "-" + std::to_string(getpid()) + "-" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(OperatorCommands, EveryCommandHasHelp) {
    const std::vector<std::vector<std::string>> commands = {
        {"--help"},
        {"init", "--help"},
        {"serve", "--help"},
        {"builds", "--help"},
        {"builds", "add", "--help"},
        {"builds", "list", "--help"},
        {"builds", "remove", "--help"},
        {"scores", "list", "--help"},
        {"scores", "approve", "--help"},
        {"scores", "reject", "--help"},
        {"accounts", "add", "--help"},
        {"accounts", "list", "--help"},
        {"accounts", "disable", "--help"},
        {"competition", "new", "--help"},
        {"competition", "list", "--help"},
        {"competition", "show", "--help"},
        {"competition", "winners", "--help"},
        {"competition", "close", "--help"},
        {"competition", "reopen", "--help"},
        {"outbox", "list", "--help"},
    };
    for (const std::vector<std::string>& command : commands) {
        CommandResult result = runPortalCommand(command);
        EXPECT_EQ(result.exitCode, 0) << command[0];
        EXPECT_NE(result.out.find("Usage: tankrusch-portal"), std::string::npos) << command[0];
        EXPECT_EQ(result.err, "") << command[0];
        std::istringstream text(result.out);
        for (std::string line; std::getline(text, line);)
            EXPECT_LE(line.size(), 80u) << command[0] << ": " << line;
    }
    CommandResult version = runPortalCommand({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("tankrusch-portal ")) << version.out;
    CommandResult serve = runPortalCommand({"serve", "--help"});
    for (const char* variable :
         {"TANKRUSCH_PORTAL_DATABASE", "TANKRUSCH_PORTAL_FIELD_KEY", "TANKRUSCH_PORTAL_TLS_CERT",
          "TANKRUSCH_PORTAL_SMTP_PASSWORD_FILE", "TANKRUSCH_PORTAL_PUBLIC_URL"}) {
        EXPECT_NE(serve.out.find(variable), std::string::npos) << variable;
    }
}

TEST(OperatorCommands, BadUsageIsExitCode2WithOneLine) {
    std::string database = "sqlite:" + tempFolder("usage") + "/portal.db";
    ASSERT_EQ(runPortalCommand({"init", "--database", database}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        bool onTheDatabase = true;  // --database is added
    };
    const Case cases[] = {
        {{}, false},
        {{"launch"}},
        {{"init", "--colour"}},
        {{"init", "extra"}},
        {{"builds"}},
        {{"builds", "paint"}},
        {{"builds", "remove"}},
        {{"scores", "approve", "seven"}},
        {{"scores", "approve", "-3"}},
        {{"accounts", "add", "a@b.se"}},
        {{"competition", "new", "Vår", "--start", "2027-03-01"}},
        {{"competition", "new", "Vår", "--start", "1 mars", "--end", "2027-04-01"}},
        {{"competition", "new", "Vår", "--start", "2027-04-01", "--end", "2027-03-01"}},
        {{"serve", "--port", "70000"}},
        {{"serve", "--field-key", "1234"}},
        {{"serve", "--tls-cert", "/x.pem"}},
        {{"init", "--database", "mysql://x"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (c.onTheDatabase) args.insert(args.end(), {"--database", database});
        CommandResult result = runPortalCommand(args, "password\n");
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        EXPECT_EQ(result.exitCode, 2) << shown << ": " << result.err;
        EXPECT_EQ(lines(result.err), 1u) << shown << ": " << result.err;
    }
}

TEST(OperatorCommands, UninitialisedDatabaseIsRefusedWithItsReason) {
    std::string folder = tempFolder("fresh");
    std::string database = "sqlite:" + folder + "/portal.db";
    for (std::vector<std::string> command : std::vector<std::vector<std::string>>{
             {"serve", "--port", "0"}, {"scores", "list"}, {"accounts", "list"}}) {
        command.insert(command.end(), {"--database", database});
        CommandResult result = runPortalCommand(command);
        EXPECT_EQ(result.exitCode, 1) << command[0];
        EXPECT_NE(result.err.find("tankrusch-portal init"), std::string::npos) << result.err;
        EXPECT_EQ(lines(result.err), 1u) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/portal.db")) << "only init creates it";
}

// The drivers' messages run over several lines and may repeat the setting they were given.
TEST(OperatorCommands, DatabaseErrorsAreOneLineWithoutThePassword) {
    struct Case {
        const char* name;
        const char* setting;
        int exitCode;
    };
    const Case cases[] = {
        {"URL, nobody listening", "postgresql://anna:Hemlis7@127.0.0.1:1/portal", 1},
        {"key words, bad host", "postgresql://host=127.0.0.1 port=1 password=Hemlis7", 1},
        {"not a database", "mysql://anna:Hemlis7@127.0.0.1/portal", 2},
    };
    for (const Case& c : cases) {
        CommandResult result = runPortalCommand({"init", "--database", c.setting});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
        EXPECT_EQ(lines(result.err), 1u) << c.name << ": " << result.err;
        EXPECT_EQ(result.err.find("Hemlis7"), std::string::npos) << c.name << ": " << result.err;
    }
}

TEST(OperatorCommands, DatabaseComesFromTheEnvironmentOrTheStateDirectory) {
    std::string folder = tempFolder("environment");
    CommandResult init =
        runPortalCommand({"init"}, "", {"TANKRUSCH_PORTAL_DATABASE=sqlite:" + folder + "/a.db"});
    EXPECT_EQ(init.exitCode, 0) << init.err;
    EXPECT_TRUE(std::filesystem::exists(folder + "/a.db"));
    init = runPortalCommand({"init"}, "", {"STATE_DIRECTORY=" + folder});
    EXPECT_EQ(init.exitCode, 0) << init.err;
    EXPECT_TRUE(std::filesystem::exists(folder + "/portal.db"));
    // The command line wins over the environment.
    init = runPortalCommand({"init", "--database", "sqlite:" + folder + "/c.db"}, "",
                            {"TANKRUSCH_PORTAL_DATABASE=sqlite:" + folder + "/b.db"});
    EXPECT_TRUE(std::filesystem::exists(folder + "/c.db"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/b.db"));
}

TEST(OperatorCommands, ServeWarnsWithoutARunningCompetitionAndLinksToItsOwnAddress) {
    std::string database = "sqlite:" + tempFolder("serve") + "/portal.db";
    ASSERT_EQ(runPortalCommand({"init", "--database", database}).exitCode, 0);
    ASSERT_EQ(runPortalCommand({"competition", "new", "Sommar", "--start", "2099-06-01", "--end",
                                "2099-08-31", "--database", database})
                  .exitCode,
              0);
    ServingPortal portal({"--database", database, "--public-url", "https://tavling.example.se//"});
    EXPECT_TRUE(
        portal.waitForLog("warning: no competition is running, so no page lists the "
                          "scores that come in; the next one, Sommar, starts 2099-06-01"))
        << portal.log();
    std::string page = rawExchange(portal.port(),
                                   "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Connection: close\r\n\r\n");
    // Without --download-url the download links lead to the portal's own download page.
    EXPECT_NE(page.find("href=\"https://tavling.example.se/ladda-ner\""), std::string::npos)
        << page;
    EXPECT_EQ(page.find("se//"), std::string::npos) << page;

    ServingPortal own({"--database", database});  // --port 0 and no public URL
    std::string link = "href=\"http://127.0.0.1:" + std::to_string(own.port()) + "/ladda-ner\"";
    page =
        rawExchange(own.port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_NE(page.find(link), std::string::npos) << "the port it was given: " << page;
}

class OperatorCommandsTest : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        folder = tempFolder("operator");
        database = GetParam() == Engine::sqlite ? "sqlite:" + folder + "/portal.db"
                                                : PostgresServer::shared().createDatabase();
        CommandResult init = run({"init"});
        ASSERT_EQ(init.exitCode, 0) << init.err;
        EXPECT_EQ(init.out,
                  "database at schema version " + std::to_string(latestSchemaVersion()) + "\n");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    CommandResult run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.end(), {"--database", database});
        return runPortalCommand(args, input);
    }

    // The services over the same database, for what only the server would do.
    // Scores sent without an input record are listed as before (the commands are told so).
    std::unique_ptr<Services> services(ManualClock& clock, PortalSettings& settings) {
        settings.hashCost = HashCost::minimum();
        settings.requireRecord = false;
        opened = std::make_unique<Database>(parseDatabaseUrl(database).value(), 1);
        return std::make_unique<Services>(*opened, clock, settings);
    }

    std::string folder;
    std::string database;
    std::unique_ptr<Database> opened;
};

TEST_P(OperatorCommandsTest, AccountsTakeThePasswordFromStandardInput) {
    CommandResult added = run({"accounts", "add", "anna@example.se", "--name", "Anna Andersson",
                               "--referrer", "bertil@example.se", "--confirmed"},
                              "GurkaTraktor47\n");
    ASSERT_EQ(added.exitCode, 0) << added.err;
    CommandResult again =
        run({"accounts", "add", "ANNA@example.se", "--name", "A"}, "annat-Hus-4711\n");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already"), std::string::npos);
    CommandResult weak = run({"accounts", "add", "b@example.se", "--name", "B"}, "kort\n");
    EXPECT_EQ(weak.exitCode, 1);
    EXPECT_NE(weak.err.find("8 to 16"), std::string::npos);
    EXPECT_EQ(run({"accounts", "add", "c@example.se", "--name", "C"}).exitCode, 1)
        << "no password on standard input";

    CommandResult list = run({"accounts", "list"});
    EXPECT_NE(list.out.find("anna@example.se\tAnna Andersson\tbertil@example.se\tyes\tno"),
              std::string::npos)
        << list.out;
    EXPECT_EQ(list.out.find("GurkaTraktor47"), std::string::npos);
    EXPECT_EQ(lines(list.out), 2u);
    // An address stored before C1 controls were refused reaches the terminal escaped.
    ManualClock clock;
    PortalSettings settings;
    std::unique_ptr<Services> portal = services(clock, settings);
    portal->database.write([](soci::session& sql) {
        sql << "INSERT INTO accounts (email, email_key, password_hash, display_name, created_at)"
               " VALUES ('x\u009b2J@example.se', 'x\u009b2j@example.se', 'x', 'X\u0085', 1)";
    });
    list = run({"accounts", "list"});
    EXPECT_NE(list.out.find("x%C2%9B2J@example.se\tX%C2%85\t"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("\u009b"), std::string::npos);
    portal.reset();

    EXPECT_EQ(run({"accounts", "disable", "Anna@Example.se"}).exitCode, 0);
    EXPECT_NE(run({"accounts", "list"}).out.find("\tyes\tyes\t"), std::string::npos);
    EXPECT_EQ(run({"accounts", "disable", "nobody@example.se"}).exitCode, 1);
}

TEST_P(OperatorCommandsTest, BuildsAreAddedFromTheBinaryListedAndRemoved) {
    std::string program = folder + "/tankrusch";
    std::ofstream(program) << "123456789";
    CommandResult added = run({"builds", "add", program, "--label", "1.0 Linux"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "build 1: crc32 3421780262, size 9\n");
    CommandResult list = run({"builds", "list"});
    EXPECT_NE(list.out.find("1\t3421780262\t9\t"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\t1.0 Linux\n"), std::string::npos) << list.out;
    EXPECT_EQ(run({"builds", "add", folder + "/missing"}).exitCode, 1);
    EXPECT_EQ(run({"builds", "remove", "1"}).exitCode, 0);
    EXPECT_EQ(run({"builds", "remove", "1"}).exitCode, 1);
    EXPECT_EQ(lines(run({"builds", "list"}).out), 1u);
}

TEST_P(OperatorCommandsTest, FlaggedScoresAreReviewed) {
    ManualClock clock;
    PortalSettings settings;
    std::unique_ptr<Services> portal = services(clock, settings);
    long long id = portal->accounts.create({"anna@example.se", "GurkaTraktor47", "Anna"}).id;
    Account anna = portal->accounts.find(id).value();
    ScoreFacts facts;
    facts.score = 700;
    facts.playTime = 100'000;
    facts.consistent = true;
    RecordedScore first = portal->scores.record(anna, facts);  // unknown build, unconfirmed
    facts.score = 800;
    RecordedScore second = portal->scores.record(anna, facts);

    CommandResult flagged = run({"scores", "list", "--flagged"});
    EXPECT_EQ(lines(flagged.out), 3u) << flagged.out;
    EXPECT_NE(flagged.out.find("unknown build; e-mail not confirmed"), std::string::npos);
    std::string firstId = std::to_string(first.id);
    EXPECT_EQ(run({"scores", "approve", firstId}).out, "score " + firstId + " listed\n");
    EXPECT_EQ(
        run({"scores", "reject", std::to_string(second.id), "--reason", "Fel bygge"}).exitCode, 0);
    std::vector<ScoreDecision> decisions = scoreDecisions(portal->database, id);
    ASSERT_EQ(decisions.size(), 2u) << "the player's page tells of both";
    EXPECT_EQ(decisions[0].reason + decisions[1].reason, "Fel bygge");
    EXPECT_EQ(lines(run({"scores", "list", "--flagged"}).out), 1u);
    CommandResult all = run({"scores", "list"});
    EXPECT_NE(all.out.find(firstId + "\tlisted\t700\t"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("\trejected\t800\t"), std::string::npos) << all.out;
    EXPECT_EQ(run({"scores", "approve", "999"}).exitCode, 1);

    // Facts of a build registered later: its flagged scores are verified again.
    portal->accounts.setConfirmed(id);
    facts.score = 900;
    facts.programChecksum = 3421780262u;
    facts.programSize = 9;
    RecordedScore third = portal->scores.record(*portal->accounts.find(id), facts);
    std::string program = folder + "/tankrusch";
    std::ofstream(program) << "123456789";
    CommandResult added = run({"builds", "add", program, "--require-record", "no"});
    EXPECT_NE(added.out.find("1 flagged scores of the build now listed"), std::string::npos)
        << added.out;
    EXPECT_EQ(portal->scores.find(third.id)->state, ScoreState::listed);
}

TEST_P(OperatorCommandsTest, CompetitionsAndTheOutbox) {
    CommandResult created =
        run({"competition", "new", "Vårtävlingen", "--start", "2027-03-01", "--end", "2027-05-31"});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out, "competition 1: 2027-03-01 00:00 UTC to 2027-06-01 00:00 UTC\n");
    run({"competition", "new", "Kväll", "--start", "2027-06-01T18:00Z", "--end",
         "2027-06-01T21:30Z"});
    CommandResult list = run({"competition", "list"});
    EXPECT_NE(list.out.find("2\t2027-06-01 18:00 UTC\t2027-06-01 21:30 UTC\tKväll\n"),
              std::string::npos)
        << list.out;

    ManualClock clock;
    PortalSettings settings;
    settings.publicUrl = "https://portal.example";
    std::unique_ptr<Services> portal = services(clock, settings);
    EXPECT_EQ(run({"outbox", "list"}).out, "The outbox is empty: no mail waits to be sent.\n");
    portal->registration.signUp({"anna@example.se", "GurkaTraktor47", "Anna"}, "192.0.2.1");
    portal->mailWorker.runOnce();
    CommandResult outbox = run({"outbox", "list"});
    EXPECT_NE(outbox.out.find("To: anna@example.se\n"), std::string::npos) << outbox.out;
    EXPECT_NE(outbox.out.find("Subject: Bekräfta din e-mailadress\n"), std::string::npos);
    EXPECT_NE(outbox.out.find("https://portal.example/confirm?token="), std::string::npos);
    EXPECT_EQ(outbox.out.find("warning"), std::string::npos) << outbox.out;

    // The portal's mails of the hour used up (in the commands' own hour): both commands say so.
    clock.time = static_cast<long long>(std::time(nullptr));
    settings.mailsInAll.limit = 1;
    portal->registration.signUp({"bertil@example.se", "GurkaTraktor47", "B"}, "192.0.2.2");
    portal->registration.signUp({"cecilia@example.se", "GurkaTraktor47", "C"}, "192.0.2.3");
    const std::string warning =
        "warning: the portal's limit of mails an hour (--mails-per-hour) "
        "is reached: 1 confirmation or reset mails and 0 other mails";
    EXPECT_NE(run({"outbox", "list"}).out.find(warning), std::string::npos);
    EXPECT_NE(run({"competition", "show", "1"}).out.find(warning), std::string::npos);
}

TEST_P(OperatorCommandsTest, WinnersAreListedFixedOnceAndReopened) {
    ASSERT_EQ(
        run({"competition", "new", "Vår", "--start", "2020-03-01", "--end", "2020-03-31"}).exitCode,
        0);
    ASSERT_EQ(
        run({"competition", "new", "Nu", "--start", "2020-04-01", "--end", "2099-12-31"}).exitCode,
        0);
    ManualClock clock;
    clock.time = 1'584'000'000;  // 2020-03-12
    PortalSettings settings;
    std::unique_ptr<Services> portal = services(clock, settings);
    portal->builds.add(11, 22, "1.0");
    auto player = [&](const std::string& email, const std::string& name,
                      const std::string& referrer, std::int32_t score) {
        long long id = portal->accounts.create({email, "GurkaTraktor47", name, referrer, true}).id;
        return portal->scores.record(*portal->accounts.find(id), scoreFacts(score)).id;
    };
    long long annaScore = player("anna@example.se", "Anna", "bertil@example.se", 900);
    player("bertil@example.se", "Berg, Bertil", "", 800);
    player("eva@example.se", "=1+1", "", 700);
    long long unconfirmed =
        portal->accounts.create({"olle@example.se", "GurkaTraktor47", "Olle"}).id;
    portal->scores.record(*portal->accounts.find(unconfirmed), scoreFacts(990));
    portal->scores.record(*portal->accounts.find(unconfirmed), scoreFacts(980));

    CommandResult open = run({"competition", "show", "1"});
    ASSERT_EQ(open.exitCode, 0) << open.err;
    EXPECT_EQ(open.out,
              "competition 1 Vår\n"
              "period: 2020-03-01 00:00 UTC to 2020-04-01 00:00 UTC (ended)\n"
              "players: 4\n"
              "scores: 3 listed, 2 flagged, 0 rejected\n"
              "  flagged 2: e-mail not confirmed\n"
              "closed: no\n"
              "winners: not chosen yet (competition close 1 fixes them)\n");
    EXPECT_NE(run({"competition", "show", "2"}).out.find("(running)\nplayers: 0\nscores: 0 listed"),
              std::string::npos);
    EXPECT_EQ(run({"competition", "show", "9"}).exitCode, 1);

    CommandResult unclosed = run({"competition", "winners", "1"});
    ASSERT_EQ(unclosed.exitCode, 0) << unclosed.err;
    EXPECT_EQ(unclosed.out.rfind("competition 1 Vår, 2020-03-01 00:00 UTC to 2020-04-01 00:00 UTC: "
                                 "not closed yet",
                                 0),
              0u)
        << unclosed.out;
    EXPECT_NE(
        unclosed.out.find("1\tAnna\tanna@example.se\t900\t2020-03-12T08:00:00Z\t" +
                          std::to_string(annaScore) + "\tbertil@example.se\t2 Berg, Bertil\n"),
        std::string::npos)
        << unclosed.out;
    CommandResult csv = run({"competition", "winners", "1", "--csv"});
    EXPECT_NE(csv.out.find("\r\nnot closed,2,\"Berg, Bertil\",bertil@example.se,800,"),
              std::string::npos)
        << csv.out;
    EXPECT_NE(csv.out.find("\r\nnot closed,3,'=1+1,eva@example.se,700,"), std::string::npos)
        << "a name is never a spreadsheet formula: " << csv.out;

    CommandResult running = run({"competition", "winners", "2"});
    EXPECT_EQ(running.exitCode, 1);
    EXPECT_NE(running.err.find("--preliminary"), std::string::npos) << running.err;
    EXPECT_NE(run({"competition", "winners", "2", "--preliminary"}).out.find("PRELIMINARY"),
              std::string::npos);
    EXPECT_EQ(run({"competition", "close", "2"}).exitCode, 1) << "not before its end";

    CommandResult closed = run({"competition", "close", "1"});
    ASSERT_EQ(closed.exitCode, 0) << closed.err;
    EXPECT_NE(closed.out.find("competition 1 closed at "), std::string::npos) << closed.out;
    EXPECT_NE(closed.out.find("mails: 3 put in the outbox now (no mail relay is set; outbox list "
                              "shows them), 0 written before, 0 failed"),
              std::string::npos)
        << "no relay here, so nothing is sent; Anna, Bertil (also Anna's friend) and Eva: "
        << closed.out;
    EXPECT_EQ(closed.out.find("sent now"), std::string::npos) << closed.out;
    CommandResult again = run({"competition", "close", "1"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("already; its winners stay as they are"), std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("mails: 0 put in the outbox now (no mail relay is set; outbox list "
                             "shows them), 3 written before"),
              std::string::npos)
        << again.out;
    CommandResult outbox = run({"outbox", "list"});
    EXPECT_NE(outbox.out.find("To: eva@example.se\n"), std::string::npos) << outbox.out;
    CommandResult shown = run({"competition", "show", "1"});
    EXPECT_NE(shown.out.find("closed: yes, at "), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("winners:\nRANK\t"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\n3\t=1+1\teva@example.se\t700\t"), std::string::npos) << shown.out;
    EXPECT_NE(run({"competition", "winners", "1"}).out.find(": final, fixed at "),
              std::string::npos);

    EXPECT_EQ(run({"competition", "reopen", "1"}).exitCode, 2) << "a reason is needed";
    CommandResult reopened = run({"competition", "reopen", "1", "--reason", "fel poäng"});
    EXPECT_EQ(reopened.exitCode, 0) << reopened.err;
    EXPECT_NE(reopened.out.find("reason: fel poäng"), std::string::npos) << reopened.out;
    EXPECT_EQ(run({"competition", "reopen", "1", "--reason", "igen"}).exitCode, 1);
    EXPECT_EQ(run({"competition", "close", "9"}).exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, OperatorCommandsTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

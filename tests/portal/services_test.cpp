// SPDX-License-Identifier: GPL-3.0-or-later
// The services the web pages and the operator commands use, on each engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Each test drives the portal's services directly, over a TestPortal of its own, and runs once for
// each database engine. Time is a field of the portal's clock, so tests set it to reach an expiry
// or the edge of a period instead of waiting. Mail requests take effect when the mail worker runs,
// after which the outbox shows the result. A score is judged when it is recorded, and flagged ones
// are listed later by confirmation, by a build's registration or by approval, so the order of
// calls matters in the score tests. The last two tests need no portal.
class ServicesTest : public ::testing::TestWithParam<Engine> {
  protected:
    ServicesTest() : portal(GetParam()), services(*portal.services) {}

    // The token of the link in the newest mail of the outbox.
    std::string tokenOfLastMail() {
        // Requests only queue work; without this run the outbox would not yet hold the mail just
        // asked for.
        services.mailWorker.runOnce();
        std::vector<OutboxEntry> mails = services.outbox.list();
        // Both failures give an empty string, so a caller that must have a token checks for that.
        if (mails.empty()) return "";
        std::smatch found;
        // The class holds the letters, digits, '-' and '_' a token may consist of, so the match
        // ends at the first character after the link.
        std::regex link("token=([A-Za-z0-9_-]+)");
        if (!std::regex_search(mails.front().mail.body, found, link)) return "";
        return found[1];
    }

    TestPortal portal;
    Services& services;
    const std::string client = "192.0.2.1";
};

TEST_P(ServicesTest, NewAccountFieldsAreChecked) {
    struct Case {
        const char* name;
        NewAccount account;
        AccountProblem problem;
    };
    const Case cases[] = {
        {"fine",
         {"anna@example.se", "GurkaTraktor47", "Anna", "bertil@example.se"},
         AccountProblem::none},
        {"referrer not an address",
         {"e@example.se", "GurkaTraktor47", "E", "Bertil"},
         AccountProblem::badReferrer},
        {"referrer the own address",
         {"e@example.se", "GurkaTraktor47", "E", "E@example.se"},
         AccountProblem::badReferrer},
        {"Latin-1 letters", {"åsa@example.se", "blåbärsgrädde7", "Åsa"}, AccountProblem::none},
        {"no @", {"anna.example.se", "GurkaTraktor47", "Anna"}, AccountProblem::badEmail},
        {"two @", {"a@b@example.se", "GurkaTraktor47", "Anna"}, AccountProblem::badEmail},
        {"65 bytes",
         {std::string(54, 'a') + "@example.se", "GurkaTraktor47", "A"},
         AccountProblem::badEmail},
        {"not Latin-1", {"anna@exämple.se\u20ac", "GurkaTraktor47", "A"}, AccountProblem::badEmail},
        {"blank", {"an na@example.se", "GurkaTraktor47", "A"}, AccountProblem::badEmail},
        {"angle bracket", {"anna@example.se>x", "GurkaTraktor47", "A"}, AccountProblem::badEmail},
        {"comma", {"anna@example.se,b@c.se", "GurkaTraktor47", "A"}, AccountProblem::badEmail},
        {"quote", {"\"anna\"@example.se", "GurkaTraktor47", "A"}, AccountProblem::badEmail},
        {"C1 control", {"an\u0085na@example.se", "GurkaTraktor47", "A"}, AccountProblem::badEmail},
        {"bidi override",
         {"anna\u202e@example.se", "GurkaTraktor47", "A"},
         AccountProblem::badEmail},
        {"short password", {"b@example.se", "kort", "A"}, AccountProblem::badPassword},
        {"17 characters", {"b@example.se", std::string(17, 'x'), "A"}, AccountProblem::badPassword},
        {"16 characters with å", {"b@example.se", "blåbärsmjölk2027", "A"}, AccountProblem::none},
        {"password not Latin-1",
         {"c@example.se", "hemligt\u20ac123", "A"},
         AccountProblem::badPassword},
        {"no name", {"d@example.se", "GurkaTraktor47", ""}, AccountProblem::badDisplayName},
        {"blank name", {"d@example.se", "GurkaTraktor47", "   "}, AccountProblem::badDisplayName},
        {"name with a line end",
         {"d@example.se", "GurkaTraktor47", "A\nB"},
         AccountProblem::badDisplayName},
        {"taken, other case",
         {"ANNA@example.se", "GurkaTraktor47", "Anna 2"},
         AccountProblem::emailTaken},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(services.accounts.create(c.account).problem, c.problem) << c.name;
    }
    EXPECT_EQ(services.accounts.list().size(), 3u);
}

TEST_P(ServicesTest, PasswordIsKeptOnlyAsAnArgon2idHash) {
    portal.addAccount("anna@example.se", "GurkaTraktor47");
    std::string hash;
    auto sql = portal.database->lease();
    *sql << "SELECT password_hash FROM accounts", soci::into(hash);
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("GurkaTraktor47"), std::string::npos);
}

TEST_P(ServicesTest, LoginTellsUnknownFromWrongPassword) {
    portal.addAccount("anna@example.se", "GurkaTraktor47");
    EXPECT_EQ(services.accounts.login("anna@example.se", "GurkaTraktor47").result, LoginResult::ok);
    EXPECT_EQ(services.accounts.login("ANNA@EXAMPLE.SE", "GurkaTraktor47").result, LoginResult::ok);
    EXPECT_EQ(services.accounts.login("anna@example.se", "Hemligt123").result,
              LoginResult::wrongPassword);
    EXPECT_EQ(services.accounts.login("bertil@example.se", "GurkaTraktor47").result,
              LoginResult::unknownAccount);
    services.accounts.setDisabled("anna@example.se", true);
    EXPECT_EQ(services.accounts.login("anna@example.se", "GurkaTraktor47").result,
              LoginResult::unknownAccount);
}

TEST_P(ServicesTest, TokensAreSingleUseExpiringAndForOnePurpose) {
    long long id = portal.addAccount("anna@example.se", "GurkaTraktor47").id;
    TokenStore& tokens = services.tokens;
    std::string token = tokens.issue(id, TokenPurpose::resetPassword, 3600);
    EXPECT_EQ(token.size(), 43u);
    EXPECT_NE(token, tokens.issue(id, TokenPurpose::resetPassword, 3600));
    EXPECT_FALSE(tokens.consume(token, TokenPurpose::confirmEmail)) << "other purpose";
    EXPECT_EQ(tokens.consume(token, TokenPurpose::resetPassword), id);
    EXPECT_FALSE(tokens.consume(token, TokenPurpose::resetPassword)) << "used";
    std::string expiring = tokens.issue(id, TokenPurpose::confirmEmail, 60);
    portal.clock.time += 60;
    EXPECT_FALSE(tokens.consume(expiring, TokenPurpose::confirmEmail)) << "expired";
    EXPECT_FALSE(tokens.consume("made-up", TokenPurpose::confirmEmail));
}

TEST_P(ServicesTest, SignUpConfirmationListsTheScoresThatWaitedForIt) {
    Registration& registration = services.registration;
    SignUpResult created = registration.signUp(
        {"anna@example.se", "GurkaTraktor47", "Anna", "bertil@example.se", true}, client);
    ASSERT_EQ(created.problem, AccountProblem::none);
    Account anna = services.accounts.find("anna@example.se").value();
    EXPECT_FALSE(anna.confirmed) << "sign-up never confirms by itself";

    services.mailWorker.runOnce();
    std::vector<OutboxEntry> mails = services.outbox.list();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mail.recipient, "anna@example.se");
    EXPECT_NE(mails[0].mail.body.find("https://portal.example/confirm?token="), std::string::npos);

    services.builds.add(11, 22, "1.0");
    RecordedScore waiting = services.scores.record(anna, scoreFacts(500));
    EXPECT_EQ(waiting.state, ScoreState::flagged);
    RecordedScore tampered = services.scores.record(anna, scoreFacts(-600));

    std::string token = tokenOfLastMail();
    EXPECT_TRUE(registration.confirm(token));
    EXPECT_FALSE(registration.confirm(token)) << "a link confirms once";
    EXPECT_TRUE(services.accounts.find(anna.id)->confirmed);
    EXPECT_EQ(services.scores.find(waiting.id)->state, ScoreState::listed);
    EXPECT_EQ(services.scores.find(tampered.id)->state, ScoreState::flagged);
}

TEST_P(ServicesTest, ConfirmationAndResetMailsGoOnlyToWhoCanUseThem) {
    portal.addAccount("anna@example.se", "GurkaTraktor47", true);
    services.registration.resendConfirmation("anna@example.se", client);  // confirmed already
    services.registration.resendConfirmation("nobody@example.se", client);
    services.registration.requestReset("nobody@example.se", client);
    EXPECT_EQ(services.mailWorker.runOnce(), 3u);
    EXPECT_TRUE(services.outbox.list().empty());
    services.accounts.setDisabled("anna@example.se", true);
    services.registration.requestReset("anna@example.se", client);
    services.mailWorker.runOnce();
    EXPECT_TRUE(services.outbox.list().empty());
}

// A mail claimed by a worker that stopped before handling it is due again once the claim
// expires, for a worker of any instance; a handled one is not.
TEST_P(ServicesTest, AnExpiredMailClaimIsTakenOver) {
    services.outbox.send({"anna@example.se", "Hej", "Text"});
    services.outbox.send({"bertil@example.se", "Hej", "Text"});
    std::vector<OutboxEntry> due = services.outbox.due(10, false);
    ASSERT_EQ(due.size(), 2u);
    ASSERT_TRUE(services.outbox.claim(due[0]));
    EXPECT_FALSE(services.outbox.claim(due[0])) << "one worker at a time";
    ASSERT_TRUE(services.outbox.claim(due[1]));
    services.outbox.sent(due[1].id);
    EXPECT_FALSE(services.outbox.claim(due[1])) << "a worker that read it before it was sent";

    Services second(*portal.database, portal.clock, portal.settings);
    EXPECT_TRUE(second.outbox.due(10, false).empty());
    portal.clock.time += mailClaimSeconds;
    due = second.outbox.due(10, false);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].mail.recipient, "anna@example.se");
    EXPECT_TRUE(second.outbox.claim(due[0]));
}

TEST_P(ServicesTest, ResetSetsANewPasswordOnce) {
    portal.addAccount("anna@example.se", "GurkaTraktor47");
    services.registration.requestReset("Anna@example.se", client);
    std::string token = tokenOfLastMail();
    ASSERT_FALSE(token.empty());
    Registration& registration = services.registration;
    EXPECT_EQ(registration.resetPassword(token, "kort"), ResetResult::badPassword);
    EXPECT_EQ(registration.resetPassword(token, "nyttlösen1"), ResetResult::done)
        << "a rejected password does not use up the link";
    EXPECT_EQ(registration.resetPassword(token, "nyttlösen2"), ResetResult::badToken);
    EXPECT_EQ(services.accounts.login("anna@example.se", "nyttlösen1").result, LoginResult::ok);
    EXPECT_EQ(services.accounts.login("anna@example.se", "GurkaTraktor47").result,
              LoginResult::wrongPassword);
}

TEST_P(ServicesTest, CompetitionListsEachAccountsBestListedScoreOfItsPeriod) {
    services.builds.add(11, 22, "1.0");
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    Account bertil = portal.addAccount("bertil@example.se", "GurkaTraktor47");
    Account cecilia = portal.addAccount("cecilia@example.se", "GurkaTraktor47");
    long long start = portal.clock.time;
    long long past = services.competitions.create("Höst", start - 1000, start).value();
    long long now = services.competitions.create("Vinter", start, start + 1000).value();

    // The submission time decides the competition.
    portal.clock.time = start - 10;
    services.scores.record(bertil, scoreFacts(700));
    portal.clock.time = start;
    services.scores.record(anna, scoreFacts(9999));
    services.scores.record(anna, scoreFacts(300));
    portal.clock.time = start + 5;
    services.scores.record(bertil, scoreFacts(500));
    services.scores.record(cecilia, scoreFacts(500));         // same score, later
    services.scores.record(cecilia, scoreFacts(800, false));  // flagged: unknown build
    RecordedScore rejected = services.scores.record(anna, scoreFacts(900));
    services.scores.reject(rejected.id);
    portal.clock.time = start + 1000;  // the end is not in the period
    services.scores.record(cecilia, scoreFacts(5000));

    std::vector<Standing> table = services.competitions.standings(now);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].displayName, "Spelare anna@example.se");
    EXPECT_EQ(table[0].score, 9999);
    EXPECT_EQ(table[1].displayName, "Spelare bertil@example.se");
    EXPECT_EQ(table[1].score, 500);
    EXPECT_EQ(table[2].displayName, "Spelare cecilia@example.se");
    EXPECT_EQ(table[2].rank, 3);

    std::vector<Standing> autumn = services.competitions.standings(past);
    ASSERT_EQ(autumn.size(), 1u);
    EXPECT_EQ(autumn[0].score, 700);

    EXPECT_EQ(services.competitions.current()->id, now) << "after both ended, the latest";
    portal.clock.time = start - 1;
    EXPECT_EQ(services.competitions.current()->id, past);
    EXPECT_FALSE(services.competitions.create("Baklänges", start, start));
}

// The standings walk the scores from the highest and stop once they have their accounts: an
// account whose many scores fill the first rows, and a disabled one above everybody, must
// still leave the others their places.
TEST_P(ServicesTest, StandingsReachPastOneAccountsManyHighScores) {
    services.builds.add(11, 22, "1.0");
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    Account bertil = portal.addAccount("bertil@example.se", "GurkaTraktor47");
    Account cecilia = portal.addAccount("cecilia@example.se", "GurkaTraktor47");
    long long id =
        services.competitions.create("V", portal.clock.time, portal.clock.time + 9).value();
    for (int score = 1000; score < 1040; ++score) services.scores.record(anna, scoreFacts(score));
    services.scores.record(cecilia, scoreFacts(9000));
    services.accounts.setDisabled("cecilia@example.se", true);
    services.scores.record(bertil, scoreFacts(10));

    std::vector<Standing> two = services.competitions.standings(id, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].accountId, anna.id);
    EXPECT_EQ(two[0].score, 1039);
    EXPECT_EQ(two[1].accountId, bertil.id);
    EXPECT_EQ(two[1].rank, 2);
    EXPECT_EQ(services.competitions.standings(id, 1).size(), 1u);
    EXPECT_EQ(services.competitions.standings(id).size(), 2u) << "fewer accounts than places";
}

TEST_P(ServicesTest, BestScoreIsTheAccountsHighestListedScoreOfThePeriod) {
    services.builds.add(11, 22, "1.0");
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    long long start = portal.clock.time;
    long long past = services.competitions.create("Höst", start - 1000, start).value();
    long long now = services.competitions.create("Vinter", start, start + 1000).value();
    services.scores.record(anna, scoreFacts(400));
    services.scores.record(anna, scoreFacts(800, false));  // flagged: unknown build
    services.scores.record(anna, scoreFacts(600));

    EXPECT_EQ(services.competitions.bestScore(now, anna.id), 600);
    EXPECT_EQ(services.competitions.bestScore(past, anna.id), std::nullopt);
    EXPECT_EQ(services.competitions.bestScore(now + past, anna.id), std::nullopt)
        << "no such competition";
}

TEST_P(ServicesTest, RegisteringABuildVerifiesItsFlaggedScoresAgain) {
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    Account bertil = portal.addAccount("bertil@example.se", "GurkaTraktor47", false);
    RecordedScore onlyBuild = services.scores.record(anna, scoreFacts(400));
    RecordedScore alsoUnconfirmed = services.scores.record(bertil, scoreFacts(500));
    RecordedScore tampered = services.scores.record(anna, scoreFacts(-600));
    RecordedScore otherBuild = services.scores.record(anna, scoreFacts(700, false));
    RecordedScore rejected = services.scores.record(anna, scoreFacts(800));
    services.scores.reject(rejected.id);

    services.builds.add(11, 22, "1.0");
    EXPECT_EQ(services.scores.reverifyBuild(11, 22), 1);
    EXPECT_EQ(services.scores.find(onlyBuild.id)->state, ScoreState::listed);
    EXPECT_EQ(services.scores.find(alsoUnconfirmed.id)->flagReasons, "e-mail not confirmed");
    EXPECT_EQ(services.scores.find(tampered.id)->flagReasons, "tamper mark");
    EXPECT_EQ(services.scores.find(otherBuild.id)->flagReasons, "unknown build");
    EXPECT_EQ(services.scores.find(rejected.id)->state, ScoreState::rejected);
}

TEST_P(ServicesTest, ApprovedFlaggedScoreJoinsTheList) {
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    long long id =
        services.competitions.create("V", portal.clock.time, portal.clock.time + 9).value();
    RecordedScore flagged = services.scores.record(anna, scoreFacts(400, false));
    EXPECT_TRUE(services.competitions.standings(id).empty());
    EXPECT_TRUE(services.scores.approve(flagged.id));
    EXPECT_EQ(services.competitions.standings(id).size(), 1u);
    EXPECT_FALSE(services.scores.approve(flagged.id + 100));
}

TEST_P(ServicesTest, RateLimitCountsAreSharedThroughTheDatabase) {
    // A second set of services over the same database stands for a second portal process.
    Services other(*portal.database, portal.clock, portal.settings);
    RateRule rule{"test", 3, 60};
    EXPECT_TRUE(services.limits.allow(rule, "192.0.2.1"));
    EXPECT_TRUE(other.limits.allow(rule, "192.0.2.1"));
    EXPECT_TRUE(services.limits.allow(rule, "192.0.2.1"));
    // The fourth attempt for this address under a limit of 3. It is only the second made through
    // `other`, so a count kept in each process would have let it pass.
    EXPECT_FALSE(other.limits.allow(rule, "192.0.2.1"));
    // Each address has a count of its own, so the one used up above does not affect this one.
    EXPECT_TRUE(other.limits.allow(rule, "192.0.2.9"));
}

// Checksum and size together identify a build. Adding the same pair under another version text
// returns the existing id, and a size that is off by one makes an unknown build.
TEST_P(ServicesTest, BuildsAreKnownByTheirFacts) {
    long long id = services.builds.add(11, 22, "1.0");
    EXPECT_EQ(services.builds.add(11, 22, "again"), id);
    EXPECT_TRUE(services.builds.known(11, 22));
    EXPECT_FALSE(services.builds.known(11, 23));
    EXPECT_TRUE(services.builds.remove(id));
    EXPECT_FALSE(services.builds.known(11, 22));
    EXPECT_FALSE(services.builds.remove(id));
}

// Runs each TEST_P above once for each engine, so a new one needs no entry here. engineName
// supplies the end of the test's name, which GoogleTest requires to be unique.
INSTANTIATE_TEST_SUITE_P(Engines, ServicesTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

TEST(ProgramFileFacts, AreTheCrc32AndSizeOfTheFile) {
    std::string path = ::testing::TempDir() + "/program-facts-test";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before it is read. No line end is added, so the size stays 9.
    std::ofstream(path) << "123456789";
    std::optional<FileFacts> facts = programFileFactsOf(path);
    ASSERT_TRUE(facts);
    // The well-known CRC-32 check value for the text "123456789", 0xCBF43926 in hexadecimal.
    EXPECT_EQ(facts->checksum, 3421780262u);
    EXPECT_EQ(facts->size, 9u);
    std::remove(path.c_str());
    EXPECT_FALSE(programFileFactsOf(path));
}

TEST(PlausibleScoreLimit, GrowsWithThePlayTime) {
    // The points of one update are checked in play by the game's soak test; here only that
    // the limit follows the time: nothing before the game, the frame in progress at once,
    // never less for a longer game, and a long game within 64 bits.
    EXPECT_EQ(plausibleScoreLimit(-1), 0);
    EXPECT_GE(plausibleScoreLimit(0), maxUpdatesPerFrame * maxPointsPerUpdate);
    long long last = 0;
    // The times must stay in ascending order, as each limit is compared with the one before. The
    // last is the largest time the parameter can hold, about 24.8 days in milliseconds.
    for (std::int32_t time : {0, 19, 20, 40, 1000, 60'000, 3'600'000, INT32_MAX}) {
        EXPECT_GE(plausibleScoreLimit(time), last) << time;
        last = plausibleScoreLimit(time);
    }
    // The loop also accepts a limit that stays the same, so this asks for real growth over one
    // second.
    EXPECT_GT(plausibleScoreLimit(1000), plausibleScoreLimit(0));
    EXPECT_GT(plausibleScoreLimit(INT32_MAX), 0);
}

}  // namespace
}  // namespace tankrusch::portal::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// The submission endpoint with the services behind it, on each engine: what the game is
// answered and what is stored.
#include "portal/http/submission_endpoint.h"

#include <gtest/gtest.h>

#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Checks the submission endpoint over real services, once for each engine. The fixture adds one
// confirmed account and registers the checksum and size of the program file that gameBody()
// measures, so a plain submission from anna() is listed without flags. A test sends a form body to
// the endpoint, compares the answer, then reads the stored scores back through the services:
// list(true) where entries should be flagged, list(false) elsewhere. Changes a test makes to the
// portal's settings or clock after construction must take effect on the next request.
class SubmissionEndpointTest : public ::testing::TestWithParam<Engine> {
  protected:
    SubmissionEndpointTest()
        : portal(GetParam()),
          endpoint({portal.services->logins, portal.services->scores, portal.services->limits,
                    portal.settings}) {
        portal.addAccount("anna@example.se", "GurkaTraktor47");
        // Without this build, every submission would be flagged as "unknown build". The facts come
        // from the same client code that gameBody() uses, so both sides agree.
        ProgramFileFacts program = programFacts();
        portal.services->builds.add(program.checksum, program.size, "1.0");
    }

    static ProgramFileFacts programFacts() {
        FixedSystemFacts system = fastSystemFacts();
        return ClientFacts(system).programFileFacts();
    }

    // The address is stored with the score and also counted by the rate limit, so tests that leave
    // it out share one allowance.
    SubmissionReply submit(const GameSubmission& submission,
                           const std::string& address = "192.0.2.1") {
        return endpoint.handle(gameBody(submission), address);
    }

    static GameSubmission anna() { return {"anna@example.se", "GurkaTraktor47"}; }

    // Must stay declared before the endpoint, whose initializer already reads the portal's
    // services and settings.
    TestPortal portal;
    SubmissionEndpoint endpoint;
};

TEST_P(SubmissionEndpointTest, AnswersTheGameWithStatusAndVersionLines) {
    struct Case {
        const char* name;
        GameSubmission submission;
        const char* reply;
    };
    // The reply's first line is the status: 0 accepted, 1 unknown account, 2 wrong password. The
    // score of 999 sets the other-case entry apart from the first one, which sent 1230; the same
    // values again would count as a repeat and store nothing.
    const Case cases[] = {
        {"accepted", anna(), "0\r\n3\r\n"},
        {"unknown account", {"bertil@example.se", "GurkaTraktor47"}, "1\r\n3\r\n"},
        {"wrong password", {"anna@example.se", "hemligt12"}, "2\r\n3\r\n"},
        {"address in other case", {"Anna@Example.SE", "GurkaTraktor47", 999}, "0\r\n3\r\n"},
        {"empty user name", {"", ""}, "1\r\n3\r\n"},
    };
    for (const Case& c : cases) {
        SubmissionReply reply = submit(c.submission);
        EXPECT_EQ(reply.httpStatus, 200) << c.name;
        EXPECT_EQ(reply.body, c.reply) << c.name;
    }
    // Of the five submissions, only the two answered with 0 leave an entry.
    EXPECT_EQ(portal.services->scores.list(false).size(), 2u);
}

TEST_P(SubmissionEndpointTest, VersionLineIsTheSetting) {
    // Set after the endpoint was built, so this also shows that the setting is read for each
    // request and not copied at construction.
    portal.settings.gameVersion = 4;
    EXPECT_EQ(submit(anna()).body, "0\r\n4\r\n");
}

TEST_P(SubmissionEndpointTest, StoresEveryFactAndListsAVerifiedScore) {
    ASSERT_EQ(submit(anna(), "198.51.100.7").body, "0\r\n3\r\n");
    std::vector<ScoreEntry> scores = portal.services->scores.list(false);
    ASSERT_EQ(scores.size(), 1u);
    const ScoreEntry& entry = scores[0];
    ProgramFileFacts program = programFacts();
    EXPECT_EQ(entry.state, ScoreState::listed) << entry.flagReasons;
    EXPECT_EQ(entry.email, "anna@example.se");
    EXPECT_EQ(entry.facts.score, 1230);
    EXPECT_EQ(entry.facts.playTime, 60'000);
    // The speed count is measured while the body is made, so only its lower bound is checked. The
    // score and play time above are the defaults of GameSubmission.
    EXPECT_GE(entry.facts.speedCount, 0);
    EXPECT_EQ(entry.facts.processor, "CPU UNKNOWN");
    EXPECT_EQ(entry.facts.programChecksum, program.checksum);
    EXPECT_EQ(entry.facts.programSize, program.size);
    EXPECT_NE(entry.facts.consistencyFirst, 0u);
    EXPECT_EQ(entry.facts.address, "198.51.100.7");
    // The clock moves only when a test moves it, so the times can be compared exactly.
    EXPECT_EQ(entry.submittedAt, portal.clock.time);
}

TEST_P(SubmissionEndpointTest, FlagsWhatFailsVerificationButStillAcceptsIt) {
    struct Case {
        const char* name;
        GameSubmission submission;
        bool confirmed;
        const char* reasons;
    };
    // After the name and password come score, play time, tamper mark and whether the program file
    // can be read. The last case fails three checks at once and fixes the order of the reasons and
    // the "; " between them.
    const Case cases[] = {
        {"tamper mark",
         {"c1@example.se", "GurkaTraktor47", 500, 60'000, true},
         true,
         "tamper mark"},
        {"unreadable program",
         {"c2@example.se", "GurkaTraktor47", 500, 60'000, false, false},
         true,
         "unknown build"},
        {"implausible",
         {"c3@example.se", "GurkaTraktor47", 2'000'000, 1'000},
         true,
         "implausible for its play time"},
        {"unconfirmed", {"c4@example.se", "GurkaTraktor47"}, false, "e-mail not confirmed"},
        {"several",
         {"c5@example.se", "GurkaTraktor47", 500, -5, true},
         false,
         "tamper mark; implausible for its play time; e-mail not confirmed"},
    };
    for (const Case& c : cases) {
        // Each case has its own account, so that confirmation can differ and no submission counts
        // as a repeat of another.
        portal.addAccount(c.submission.userName, "GurkaTraktor47", c.confirmed);
        SubmissionReply reply = submit(c.submission);
        EXPECT_EQ(reply.body, "0\r\n3\r\n") << c.name;
        std::vector<ScoreEntry> latest = portal.services->scores.list(true);
        ASSERT_FALSE(latest.empty()) << c.name;
        // The newest entry must come first. The clock stands still through the loop, so this has
        // to hold even for entries with equal times.
        EXPECT_EQ(latest.front().email, c.submission.userName) << c.name;
        EXPECT_EQ(latest.front().flagReasons, c.reasons) << c.name;
    }
    EXPECT_EQ(portal.services->scores.list(true).size(), std::size(cases));
}

TEST_P(SubmissionEndpointTest, AlteredConsistencyValueIsFlagged) {
    std::string body = gameBody(anna());
    // Another score in its place: the form stays well formed, the values no longer agree.
    std::string score = "&f4=" + scramble("1230", testFieldKey());
    // The client computed the consistency values from 1230, and they stay in the body unchanged.
    // If the score field were not found, replace() would throw, so the test cannot pass on an
    // unaltered body.
    body.replace(body.find(score), score.size(), "&f4=" + scramble("9990", testFieldKey()));
    ASSERT_EQ(endpoint.handle(body, "192.0.2.1").httpStatus, 200);
    std::vector<ScoreEntry> flagged = portal.services->scores.list(true);
    ASSERT_EQ(flagged.size(), 1u);
    EXPECT_NE(flagged[0].flagReasons.find("consistency values do not match"), std::string::npos);
}

TEST_P(SubmissionEndpointTest, RetryFindsTheFirstEntry) {
    ASSERT_EQ(submit(anna()).body, "0\r\n3\r\n");
    // The same submission 90 seconds later gets the same accepted answer, but its note calls it
    // repeated and no second entry is made.
    portal.clock.time += 90;
    SubmissionReply again = submit(anna());
    EXPECT_EQ(again.body, "0\r\n3\r\n");
    EXPECT_NE(again.note.find("repeated"), std::string::npos);
    GameSubmission better = anna();
    // One changed value is enough for a new entry: 1230 once and 1240 once give the two counted
    // below.
    better.score = 1240;
    submit(better);
    EXPECT_EQ(portal.services->scores.list(false).size(), 2u);
}

TEST_P(SubmissionEndpointTest, DisabledAccountIsAnsweredLikeAnUnknownOne) {
    portal.services->accounts.setDisabled("anna@example.se", true);
    // The password is right, yet the status is 1, so the answer does not reveal that the account
    // exists.
    EXPECT_EQ(submit(anna()).body, "1\r\n3\r\n");
    EXPECT_TRUE(portal.services->scores.list(false).empty());
}

TEST_P(SubmissionEndpointTest, MalformedBodyIs400AndNotStored) {
    std::string good = gameBody(anna());
    struct Case {
        const char* name;
        std::string body;
    };
    // Changes the first occurrence only. A text that is missing from the good body makes replace()
    // throw, so a case cannot quietly send the good body.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string body = good;
        body.replace(body.find(from), from.size(), to);
        return body;
    };
    // Each case breaks one rule and leaves the rest well formed. For example, "ab" put before the
    // f3 value keeps its length even, so only the letter case is wrong, while a single "A" makes
    // it odd. "%32" would decode to the expected "2" but is refused as written, and the other
    // processor text is scrambled with the right key.
    const Case cases[] = {
        {"empty", ""},
        {"game number 3", replaced("&f2=2&", "&f2=3&")},
        {"fields out of order", replaced("f1=", "f0=")},
        {"field missing", good.substr(0, good.rfind("&fb="))},
        {"field added", good + "&fc=00"},
        {"trailing ampersand", good + "&"},
        {"lower-case hex", replaced("&f3=", "&f3=ab")},
        {"odd hex", replaced("&f3=", "&f3=A")},
        {"line end", good + "\r\n"},
        {"percent encoding", replaced("&f2=2", "&f2=%32")},
        {"user name of 65 bytes", gameBody({std::string(65, 'a'), "x"})},
        {"password of 17 bytes", gameBody({"anna@example.se", std::string(17, 'x')})},
        {"processor text not the game's", replaced("&f7=" + scramble("CPU UNKNOWN", testFieldKey()),
                                                   "&f7=" + scramble("CPU Z80", testFieldKey()))},
    };
    // These 13 requests come from one address and malformed ones count, so the default address
    // limit must leave room for them.
    for (const Case& c : cases) {
        SubmissionReply reply = endpoint.handle(c.body, "192.0.2.1");
        EXPECT_EQ(reply.httpStatus, 400) << c.name;
        EXPECT_NE(reply.note.find("malformed"), std::string::npos) << c.name;
    }
    EXPECT_TRUE(portal.services->scores.list(false).empty());
}

TEST_P(SubmissionEndpointTest, NumbersMustBeInTheGamesForms) {
    // Written with the game's encoder from plain values, so that one value at a time is off.
    auto body = [&](const std::string& score, const std::string& size) {
        // This skips the client's measuring, so the checksum "123" belongs to no registered build.
        // That does not matter here, as failed verification still gives status 200.
        return encodeSubmissionForm({"anna@example.se", "2", "GurkaTraktor47", score, "60000", "10",
                                     "CPU UNKNOWN", "123", size},
                                    testFieldKey());
    };
    struct Case {
        const char* score;
        const char* size;
        int status;
    };
    // Numbers must be in plain decimal form, so "-0", "0100" and "+100" are refused though they
    // have a value. The score has to fit a signed 32-bit integer, and 2147483648 is one too many;
    // the size has to fit an unsigned one, so 4294967295 passes and 4294967296 does not.
    const Case cases[] = {
        {"100", "5000", 200},        {"-100", "5000", 200},      {"0", "0", 200},
        {"-0", "5000", 400},         {"0100", "5000", 400},      {"+100", "5000", 400},
        {"2147483648", "5000", 400}, {"100", "-5000", 400},      {"100", "4294967296", 400},
        {"1e3", "5000", 400},        {"100", "4294967295", 200}, {"", "5000", 400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endpoint.handle(body(c.score, c.size), "192.0.2.1").httpStatus, c.status)
            << "score " << c.score << " size " << c.size;
    }
}

TEST_P(SubmissionEndpointTest, RateLimitsPerAccountAndPerAddress) {
    portal.settings.submissionsPerAccount.limit = 3;
    portal.settings.submissionsPerAddress.limit = 5;
    // The three submissions are identical, so repeats use up the account's allowance too.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(submit(anna(), "192.0.2.1").httpStatus, 200) << i;
    EXPECT_EQ(submit(anna(), "192.0.2.2").httpStatus, 429) << "the account's fourth";
    // Other accounts from the first address, up to its own limit (malformed ones count).
    EXPECT_EQ(submit({"bertil@example.se", "x"}, "192.0.2.1").body, "1\r\n3\r\n");
    EXPECT_EQ(endpoint.handle("garbage", "192.0.2.1").httpStatus, 400);
    EXPECT_EQ(submit({"cecilia@example.se", "x"}, "192.0.2.1").httpStatus, 429);
    // The next window lets them in again.
    portal.clock.time += 3600;
    EXPECT_EQ(submit(anna(), "192.0.2.1").httpStatus, 200);
}

// Runs every test above on both engines, with the engine's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, SubmissionEndpointTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

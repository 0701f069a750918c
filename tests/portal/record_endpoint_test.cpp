// SPDX-License-Identifier: GPL-3.0-or-later
// The record endpoint, the queue of replays and their verdicts, on each engine, with a
// stand-in replayer: which records are taken, which scores the replays list and which they
// flag, and how the queue shares the workers between accounts.
#include "portal/http/record_endpoint.h"

#include <gtest/gtest.h>

#include <sstream>

#include "portal/http/submission_endpoint.h"
#include "portal/service/replay_workers.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

SubmissionServices submissionServices(Services& services) {
    return {services.logins, services.scores, services.limits, services.settings};
}

RecordServices recordServices(Services& services) {
    return {services.scores, services.records, services.limits, services.replaySignal,
            services.settings};
}

// Reads the stand-in record "SCORE UPDATES [tamper] [course]"; "bad" is malformed. Without
// a course the game is one nobody steered.
class TextReplayer final : public GameReplayer {
  public:
    ReplayFindings replay(std::string_view record, long long updateLimit) override {
        ReplayFindings findings;
        std::istringstream in{std::string(record)};
        std::string word;
        if (!(in >> findings.score >> findings.updates)) {
            findings.problem = "truncated";
            return findings;
        }
        findings.fingerprint = "game-" + std::to_string(findings.score);
        while (in >> word) {
            if (word == "tamper")
                findings.tamperMark = true;
            else
                findings.courseKey = word;
        }
        findings.overLimit = findings.updates > updateLimit;
        if (findings.overLimit) findings.updates = updateLimit;
        return findings;
    }
};

class RecordEndpointTest : public ::testing::TestWithParam<Engine> {
  protected:
    RecordEndpointTest()
        : portal(GetParam(), true),
          submissions(submissionServices(*portal.services)),
          records(recordServices(*portal.services)),
          workers(*portal.services, replayer) {
        portal.addAccount("anna@example.se", "GurkaTraktor47");
        portal.addAccount("bertil@example.se", "Vildhallon-Grus");
        FixedSystemFacts system = fastSystemFacts();
        ProgramFileFacts program = ClientFacts(system).programFileFacts();
        portal.services->builds.add(program.checksum, program.size, "1.0");
    }

    static GameSubmission anna(std::int32_t score = 1230, std::int32_t playTime = 60'000) {
        return {"anna@example.se", "GurkaTraktor47", score, playTime};
    }
    static GameSubmission bertil(std::int32_t score = 1230) {
        return {"bertil@example.se", "Vildhallon-Grus", score};
    }

    // Submits and returns the stored score's id.
    long long submit(const GameSubmission& submission) {
        EXPECT_EQ(submissions.handle(gameBody(submission), "192.0.2.1").body, "0\r\n3\r\n");
        // Takes the first entry of the list as the one just stored. The tests here submit scores
        // in rising or equal order, and a new test that submits a lower score later should check
        // that this still holds.
        return portal.services->scores.list(false).front().id;
    }
    SubmissionReply sendRecord(const GameSubmission& submission, const std::string& record) {
        // Every helper call comes from the same address, so limits per address see a single
        // client.
        return records.handle(gameBody(submission) + recordSeparator + record, "192.0.2.1");
    }
    ScoreEntry entry(long long id) { return portal.services->scores.find(id).value(); }
    // Every waiting replay, on this thread.
    void replayAll() {
        // runOne() returns false when it finds nothing to replay, which ends the loop.
        while (workers.runOne(portal.settings.replaysPerAccount)) {
        }
    }

    // The order of the members matters: the later ones are built from the portal's services, and
    // the workers, declared last, are destroyed before the replayer and the portal they use.
    TestPortal portal;
    SubmissionEndpoint submissions;
    RecordEndpoint records;
    TextReplayer replayer;
    ReplayWorkers workers;
};

// Follows one score through its states: flagged for want of a record, flagged while the replay
// waits, then listed as verified. The 2900 updates are within the 3042 that the default 60 s
// allow.
TEST_P(RecordEndpointTest, AScoreListsOnlyOnceItsReplayReachesIt) {
    long long id = submit(anna());
    EXPECT_EQ(entry(id).state, ScoreState::flagged);
    EXPECT_EQ(entry(id).flagReasons, reasonNoRecord);

    EXPECT_EQ(sendRecord(anna(), "1230 2900").body, "0\r\n3\r\n");
    EXPECT_EQ(entry(id).flagReasons, reasonReplayPending);
    replayAll();
    EXPECT_EQ(entry(id).state, ScoreState::listed) << entry(id).flagReasons;
    EXPECT_EQ(entry(id).replay.state, ReplayState::verified);
    EXPECT_EQ(portal.services->records.find(id), "1230 2900");
}

TEST_P(RecordEndpointTest, EachWrongRecordIsKeptAndFlaggedWithItsReason) {
    // 60 s of play are at most 3002 updates, 3042 with the clock's slack.
    struct Case {
        const char* name;
        std::int32_t score;
        std::string record;
        std::string reason;
    };
    // Each case breaks one rule and keeps the others. The first has 2900 updates, within the
    // limit, so that only its score is wrong; 3042 and 3043 sit on either side of the limit; the
    // last is one byte over the largest size. Each score is different, so every record has a
    // submission of its own.
    const Case cases[] = {
        {"lower score", 1500, "1230 2900", "replay does not reach the score (it reaches 1230)"},
        {"unreadable", 1700, "bad", "record malformed: truncated"},
        {"longest the play time allows", 1800, "1800 3042", ""},
        {"too long for the play time", 1900, "1900 3043", reasonRecordTooLong},
        {"tamper mark", 2000, "2000 100 tamper", reasonRecordTampered},
        {"too large", 2100, std::string(recordLargest + 1, '7'), reasonRecordTooLarge},
    };
    for (const Case& c : cases) {
        long long id = submit(anna(c.score));
        // Even a bad record is answered as taken. The verdict shows only in the stored score.
        EXPECT_EQ(sendRecord(anna(c.score), c.record).body, "0\r\n3\r\n") << c.name;
        replayAll();
        ScoreEntry stored = entry(id);
        // Compares the whole text, so a second reason beside the expected one fails the case too.
        EXPECT_EQ(stored.flagReasons, c.reason) << c.name;
        EXPECT_EQ(stored.state, c.reason.empty() ? ScoreState::listed : ScoreState::flagged)
            << c.name;
    }
    // Nothing of the oversized record is kept.
    EXPECT_FALSE(portal.services->records.find(portal.services->scores.list(false).front().id));
}

TEST_P(RecordEndpointTest, ARecordBindsToTheVeryBodyOfItsSubmission) {
    long long id = submit(anna());
    GameSubmission wrongPassword = anna();
    wrongPassword.password = "gissat123";
    GameSubmission otherScore = anna(1240);
    GameSubmission otherTime = anna(1230, 61'000);
    GameSubmission unknown{"cecilia@example.se", "GurkaTraktor47"};
    // The same fields but other client facts: not the form the submission came with.
    GameSubmission unreadable = anna();
    unreadable.programReadable = false;
    for (const GameSubmission& other :
         {wrongPassword, otherScore, otherTime, unknown, bertil(), unreadable}) {
        EXPECT_EQ(sendRecord(other, "1230 100").body, "3\r\n3\r\n") << other.userName;
    }
    EXPECT_EQ(entry(id).flagReasons, reasonNoRecord);

    EXPECT_EQ(sendRecord(anna(), "1230 100").body, "0\r\n3\r\n");
    EXPECT_EQ(sendRecord(anna(), "1230 100").body, "0\r\n3\r\n");  // sent again
    EXPECT_EQ(sendRecord(anna(), "1230 101").body, "0\r\n3\r\n");  // a second one
    EXPECT_EQ(sendRecord(anna(), "1230 102").body, "0\r\n3\r\n");
    EXPECT_EQ(sendRecord(anna(), "1230 103").body, "4\r\n3\r\n");  // one more than a score takes
    EXPECT_EQ(sendRecord(anna(), "1230 100").body, "0\r\n3\r\n");  // still a repeat
    replayAll();
    EXPECT_EQ(entry(id).state, ScoreState::listed);
}

// Whoever saw a submission's body can attach garbage to it before the game's record
// arrives: the score still lists once the game's own record verifies, and the page shows
// the verified one.
TEST_P(RecordEndpointTest, GarbageAttachedFirstDoesNotSpoilTheHonestRecord) {
    long long id = submit(anna());
    EXPECT_EQ(sendRecord(anna(), "bad").body, "0\r\n3\r\n");
    replayAll();
    EXPECT_EQ(entry(id).flagReasons, "record malformed: truncated");
    EXPECT_EQ(sendRecord(anna(), "1230 100").body, "0\r\n3\r\n");
    EXPECT_EQ(entry(id).flagReasons, reasonReplayPending);
    replayAll();
    EXPECT_EQ(entry(id).state, ScoreState::listed) << entry(id).flagReasons;
    EXPECT_EQ(entry(id).replay.state, ReplayState::verified);
    EXPECT_EQ(portal.services->records.find(id), "1230 100");
    // Garbage after it changes nothing.
    EXPECT_EQ(sendRecord(anna(), "1230 7").body, "0\r\n3\r\n");
    replayAll();
    EXPECT_EQ(entry(id).state, ScoreState::listed) << entry(id).flagReasons;
}

TEST_P(RecordEndpointTest, MalformedBodiesAreRefusedAndStoreNothing) {
    long long id = submit(anna());
    std::string form = gameBody(anna());
    // In turn: a form with no separator or record, a form cut after 40 bytes, and a record with no
    // form before it.
    for (const std::string& body : {form, form.substr(0, 40) + recordSeparator + "1230 100",
                                    std::string(recordSeparator) + "1230 100"}) {
        EXPECT_EQ(records.handle(body, "192.0.2.1").httpStatus, 400) << body;
    }
    EXPECT_FALSE(portal.services->records.find(id));
    EXPECT_EQ(entry(id).replay.state, ReplayState::none);
}

TEST_P(RecordEndpointTest, AnotherAccountCannotListTheSameSteeredGame) {
    long long first = submit(anna());
    sendRecord(anna(), "1230 100 game-a");
    replayAll();
    long long copy = submit(bertil());
    sendRecord(bertil(), "1230 100 game-a");
    replayAll();
    EXPECT_EQ(entry(first).state, ScoreState::listed);
    EXPECT_EQ(entry(copy).state, ScoreState::flagged);
    EXPECT_EQ(entry(copy).flagReasons, std::string(reasonSameGame) + " " + std::to_string(first));
}

// Games nobody steered are all alike: two players' such games are no copies.
TEST_P(RecordEndpointTest, TwoAccountsUnsteeredGamesBothList) {
    long long first = submit(anna());
    sendRecord(anna(), "1230 100");
    long long second = submit(bertil());
    sendRecord(bertil(), "1230 100");
    replayAll();
    EXPECT_EQ(entry(first).state, ScoreState::listed) << entry(first).flagReasons;
    EXPECT_EQ(entry(second).state, ScoreState::listed) << entry(second).flagReasons;
}

// Of two accounts with one game the earlier submission lists, whichever record arrives
// and replays first; the later one's flag names it.
TEST_P(RecordEndpointTest, TheEarlierSubmissionOfOneGameListsWhateverTheOrderOfReplays) {
    for (bool earlierFirst : {true, false}) {
        std::int32_t score = earlierFirst ? 1500 : 1600;
        std::string record = std::to_string(score) + " 100 game-" + std::to_string(score);
        long long earlier = submit(anna(score));
        portal.clock.time += 5;
        long long later = submit(bertil(score));
        if (earlierFirst) {
            sendRecord(anna(score), record);
            replayAll();
            sendRecord(bertil(score), record);
        } else {
            sendRecord(bertil(score), record);
            replayAll();
            EXPECT_EQ(entry(later).state, ScoreState::listed) << "alone, for now";
            sendRecord(anna(score), record);
        }
        replayAll();
        EXPECT_EQ(entry(earlier).state, ScoreState::listed)
            << earlierFirst << ": " << entry(earlier).flagReasons;
        EXPECT_EQ(entry(later).state, ScoreState::flagged) << earlierFirst;
        EXPECT_EQ(entry(later).flagReasons,
                  std::string(reasonSameGame) + " " + std::to_string(earlier))
            << earlierFirst;
    }
}

TEST_P(RecordEndpointTest, OneAccountsFloodWaitsBehindItsOwnRunningReplay) {
    std::vector<long long> flood;
    for (int i = 0; i < 3; ++i) {
        flood.push_back(submit(anna(1000 + i)));
        sendRecord(anna(1000 + i), std::to_string(1000 + i) + " 10");
        portal.clock.time += 1;
    }
    long long other = submit(bertil());
    sendRecord(bertil(), "1230 10 game-b");

    RecordStore& queue = portal.services->records;
    std::optional<ReplayJob> a = queue.claim(1);
    std::optional<ReplayJob> b = queue.claim(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->scoreId, flood[0]);
    EXPECT_EQ(b->scoreId, other);  // not the flood's next record: its account has one running
    EXPECT_FALSE(queue.claim(1));
    EXPECT_EQ(queue.claim(2)->scoreId, flood[1]);
    FinishedReplay done;
    done.state = ReplayState::verified;
    queue.finish(*a, done);
    EXPECT_EQ(queue.claim(2)->scoreId, flood[2]);
}

// Two instances on one database: one starting leaves the other's running replay alone,
// and takes it over only once its claim has expired (its instance stopped mid-replay).
TEST_P(RecordEndpointTest, AStartingInstanceTakesOnlyExpiredReplays) {
    long long id = submit(anna());
    sendRecord(anna(), "1230 2900");
    std::optional<ReplayJob> running = portal.services->records.claim(1);
    ASSERT_TRUE(running);

    Services second(*portal.database, portal.clock, portal.settings);
    ReplayWorkers secondWorkers(second, replayer);
    secondWorkers.start(1, 1);
    EXPECT_FALSE(secondWorkers.runOne(1)) << "the first instance's replay is not free";
    secondWorkers.stop();
    EXPECT_EQ(entry(id).replay.state, ReplayState::running);

    portal.clock.time += replayClaimSeconds - 1;
    EXPECT_FALSE(secondWorkers.runOne(1)) << "its claim still holds";
    portal.clock.time += 1;
    EXPECT_TRUE(secondWorkers.runOne(1)) << "an expired claim is taken over";
    EXPECT_EQ(entry(id).state, ScoreState::listed) << entry(id).flagReasons;
    EXPECT_FALSE(workers.runOne(1)) << "a finished replay is nobody's work";
    // The first instance's late finish changes nothing.
    FinishedReplay late;
    late.state = ReplayState::verified;
    portal.services->records.finish(*running, late);
    EXPECT_FALSE(second.records.claim(1));
}

// Junk from one address uses up that address's budget, never the record of an accepted
// score from it; each refusal says when to try again.
TEST_P(RecordEndpointTest, JunkRecordsDoNotStarveTheHonestOne) {
    portal.settings.recordsPerAddress.limit = 5;
    portal.settings.recordsPerAccount.limit = 3;
    long long id = submit(anna());
    GameSubmission guess = anna();
    guess.password = "fel-gissning";
    int refused = 0;
    for (int i = 0; i < 10; ++i) {
        const std::string junk[] = {"x", gameBody(bertil()), gameBody(guess)};
        SubmissionReply reply =
            records.handle(junk[i % 3] + recordSeparator + "1230 100", "192.0.2.1");
        if (reply.httpStatus == 429) {
            ++refused;
            EXPECT_GT(reply.retryAfter, 0) << reply.note;
        }
    }
    EXPECT_GE(refused, 5);
    SubmissionReply own = sendRecord(anna(), "1230 100");
    EXPECT_EQ(own.body, "0\r\n3\r\n") << own.note;
    EXPECT_EQ(sendRecord(anna(), "1230 100").body, "0\r\n3\r\n") << "a repeat costs nothing";
    replayAll();
    EXPECT_EQ(entry(id).state, ScoreState::listed);
}

TEST_P(RecordEndpointTest, WorkerThreadsReplayWhatArrives) {
    workers.start(2, 1);
    long long id = submit(anna());
    sendRecord(anna(), "1230 100");
    // The replay ends on another thread, so the state is polled, for about 5 seconds at most (500
    // times 10 ms).
    for (int i = 0; i < 500 && entry(id).state != ScoreState::listed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(entry(id).state, ScoreState::listed) << entry(id).flagReasons;
    workers.stop();
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordEndpointTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

// Without the requirement, a score without a record lists as before; a record that does not
// reproduce it still takes it off the list.
TEST(RecordNotRequired, ScoresWithoutRecordListAndAFailedReplayFlags) {
    TestPortal portal(Engine::sqlite, false);
    portal.addAccount("anna@example.se", "GurkaTraktor47");
    FixedSystemFacts system = fastSystemFacts();
    ProgramFileFacts program = ClientFacts(system).programFileFacts();
    portal.services->builds.add(program.checksum, program.size, "1.0");
    SubmissionEndpoint submissions(submissionServices(*portal.services));
    RecordEndpoint records(recordServices(*portal.services));
    TextReplayer replayer;
    ReplayWorkers workers(*portal.services, replayer);

    GameSubmission anna{"anna@example.se", "GurkaTraktor47"};
    submissions.handle(gameBody(anna), "192.0.2.1");
    long long id = portal.services->scores.list(false).front().id;
    EXPECT_EQ(portal.services->scores.find(id)->state, ScoreState::listed);
    EXPECT_EQ(portal.services->scores.find(id)->replay.state, ReplayState::none);

    records.handle(gameBody(anna) + recordSeparator + "1000 100", "192.0.2.1");
    EXPECT_EQ(portal.services->scores.find(id)->state, ScoreState::listed);  // while it waits
    workers.runOne(1);
    EXPECT_EQ(portal.services->scores.find(id)->state, ScoreState::flagged);
}

TEST(ReplayVerdict, PlayTimeBoundsTheUpdatesAndTheLongestReplay) {
    // No play time at all still leaves 12 updates of slack, while a negative one allows none.
    EXPECT_EQ(recordUpdateLimit(0), 12);
    EXPECT_EQ(recordUpdateLimit(60'000), 3042);
    EXPECT_EQ(recordUpdateLimit(-1), 0);
    ScoreFacts facts;
    facts.score = 5;
    facts.playTime = 24 * 3600 * 1000;  // a claimed day: more than the portal replays
    ReplayFindings cut;
    cut.score = 5;
    cut.updates = replayLongest;
    cut.overLimit = true;
    // The same cut replay gets two verdicts. A claimed day allows more updates than the portal
    // replays, so the portal's own bound stopped it; one second allows fewer, so the record itself
    // is too long.
    EXPECT_EQ(replayVerdict(facts, cut), reasonReplayTooLong);
    facts.playTime = 1000;
    EXPECT_EQ(replayVerdict(facts, cut), reasonRecordTooLong);
}

}  // namespace
}  // namespace tankrusch::portal::testing

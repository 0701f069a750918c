// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of a steered game sent by another account, on each engine, with the portal's own
// replayer and records the game's own code made: each is flagged as the copy of the first
// account's score however its ticks were regrouped, its truck wiggled or its end replaced,
// while another player's own game lists.
#include <gtest/gtest.h>

#include "portal/http/record_endpoint.h"
#include "portal/http/submission_endpoint.h"
#include "portal/replay/record_replayer.h"
#include "portal/service/replay_workers.h"
#include "recorded_game.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Takes games through the portal by direct calls: the score form goes to one endpoint, the same
// form with the record behind it to the other, and the test itself then runs the replay workers. A
// verdict can be read once the workers have nothing left to do. The parameter picks the database
// engine.
class CopiedGameTest : public ::testing::TestWithParam<Engine> {
  protected:
    CopiedGameTest()
        : portal(GetParam(), true),
          submissions({portal.services->logins, portal.services->scores, portal.services->limits,
                       portal.services->settings}),
          records({portal.services->scores, portal.services->records, portal.services->limits,
                   portal.services->replaySignal, portal.services->settings}),
          workers(*portal.services, replayer) {
        portal.addAccount("anna@example.se", "GurkaTraktor47");
        portal.addAccount("bertil@example.se", "Vildhallon-Grus");
        FixedSystemFacts system = fastSystemFacts();
        ProgramFileFacts program = ClientFacts(system).programFileFacts();
        portal.services->builds.add(program.checksum, program.size, "1.0");
    }

    // Submits the game's score as the game does, with its record; the score once replayed.
    ScoreEntry send(const GameSubmission& submission, const GameRecord& record) {
        // The same form opens both requests, which ties the record to the score just submitted.
        // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
        std::string form = gameBody(submission);
        EXPECT_EQ(submissions.handle(form, "192.0.2.1").body, "0\r\n3\r\n");
        EXPECT_EQ(records.handle(form + recordSeparator + recordBytes(record), "192.0.2.1").body,
                  "0\r\n3\r\n");
        portal.clock.time += 1;
        // Runs until no work is left, so the entry read below carries its verdict. Taking the
        // front relies on the list having the newest submission first, whatever its score.
        while (workers.runOne(1)) {
        }
        return portal.services->scores.list(false).front();
    }

    // Members are built in this order: the endpoints and workers take services out of the portal,
    // and the workers are also handed the replayer, so both must be declared before their users.
    TestPortal portal;
    SubmissionEndpoint submissions;
    RecordEndpoint records;
    RecordReplayer replayer;
    ReplayWorkers workers;
};

// Replays the record for the score it really yields, so an altered copy claims a score that fits
// it. The resources are loaded on the first call and shared by later ones.
std::int32_t scoreOf(const GameRecord& record) {
    static const EmbeddedResources resources;
    return replayGame(record, resources).score;
}

TEST_P(CopiedGameTest, EveryCopyOfASteeredGameIsFlaggedAndAnOwnGameLists) {
    RecordedGame game = playRecordedGame(16000, 7);
    ScoreEntry original =
        send({"anna@example.se", "GurkaTraktor47", game.score, game.playTime}, game.record);
    ASSERT_EQ(original.state, ScoreState::listed) << original.flagReasons;

    // The steering update by update, apart from the original's ticks, so inTicks can group it
    // anew.
    std::vector<RecordedInput> inputs = updateInputs(game.record);
    struct Case {
        const char* name;
        GameRecord copy;
    };
    // The function given to inTicks says whether a tick is on time: with `tick > 1` the ticks up
    // to 1 are late and all later ones on time.
    const Case cases[] = {
        {"the same record", game.record},
        {"tick phase moved by one update",
         inTicks(inputs, [](std::uint64_t tick) { return tick > 1; })},
        {"every tick late", inTicks(inputs, [](std::uint64_t) { return false; })},
        {"every tick on time", inTicks(inputs, [](std::uint64_t) { return true; })},
        {"wiggled", inTicks(wiggled(game.record), timingOf(game.record))},
        {"its beginning", game.record.firstTicks(12000)},
        {"its beginning played on by another", playSwitchedGame(16000, 7, 12000, -7).record},
    };
    // Grows by one per case, adding 40 to the first copy's play time and 280 to the seventh's, so
    // even copies with equal scores and times differ as submissions.
    std::int32_t extra = 0;
    for (const Case& c : cases) {
        // Each one a submission of its own: another play time.
        GameSubmission copy{"bertil@example.se", "Vildhallon-Grus", scoreOf(c.copy),
                            playTimeOf(c.copy) + 40 * ++extra};
        ScoreEntry sent = send(copy, c.copy);
        EXPECT_EQ(sent.state, ScoreState::flagged) << c.name;
        // Compared whole: this must be the only reason, and it must name the first account's
        // score, not one of the copies sent before.
        EXPECT_EQ(sent.flagReasons, std::string(reasonSameGame) + " " + std::to_string(original.id))
            << c.name;
    }

    // Sent by the account that now has seven flagged copies, so earlier flags must not count
    // against a game of its own.
    RecordedGame own = playOwnWayGame(16000, 1);
    ScoreEntry listed =
        send({"bertil@example.se", "Vildhallon-Grus", own.score, own.playTime}, own.record);
    EXPECT_EQ(listed.state, ScoreState::listed) << listed.flagReasons;
    EXPECT_EQ(portal.services->scores.find(original.id)->state, ScoreState::listed);
}

// Records arrive in the reverse order of the scores. The later score is listed while nothing
// matches it, then loses that place when the earlier one's record is replayed, so a verdict
// already given can still change.
TEST_P(CopiedGameTest, TheEarlierSubmissionListsThoughItsRecordReplaysLast) {
    RecordedGame game = playRecordedGame(16000, 7);
    std::string first = gameBody({"anna@example.se", "GurkaTraktor47", game.score, game.playTime});
    std::string second =
        gameBody({"bertil@example.se", "Vildhallon-Grus", game.score, game.playTime});
    ASSERT_EQ(submissions.handle(first, "192.0.2.1").body, "0\r\n3\r\n");
    // Read before the second submission, while this score is still at the front of the list.
    long long earlier = portal.services->scores.list(false).front().id;
    portal.clock.time += 1;
    ASSERT_EQ(submissions.handle(second, "192.0.2.2").body, "0\r\n3\r\n");
    long long later = portal.services->scores.list(false).front().id;
    auto attachAndReplay = [&](const std::string& form) {
        records.handle(form + recordSeparator + game.bytes, "192.0.2.3");
        while (workers.runOne(1)) {
        }
    };
    attachAndReplay(second);
    EXPECT_EQ(portal.services->scores.find(later)->state, ScoreState::listed) << "alone, so far";
    attachAndReplay(first);
    EXPECT_EQ(portal.services->scores.find(earlier)->state, ScoreState::listed);
    ScoreEntry copy = *portal.services->scores.find(later);
    EXPECT_EQ(copy.state, ScoreState::flagged);
    EXPECT_EQ(copy.flagReasons, std::string(reasonSameGame) + " " + std::to_string(earlier));
}

// Beginners who let the truck stand, or hold it against a wall, play the very same game
// byte for byte: neither of two accounts' such games is a copy of the other's.
TEST_P(CopiedGameTest, TwoAccountsGamesThatNobodySteeredBothList) {
    // The second script also holds right from 2 on and never lets go.
    const char* scripts[] = {"3 keydown space\n5 keyup space\n",
                             "2 keydown right\n3 keydown space\n5 keyup space\n"};
    for (const char* script : scripts) {
        RecordedGame game = scriptedGame(script, 5000);
        ASSERT_GT(game.score, 0) << script;
        for (const char* player : {"anna@example.se", "bertil@example.se"}) {
            GameSubmission submission{player,
                                      player[0] == 'a' ? "GurkaTraktor47" : "Vildhallon-Grus",
                                      game.score, game.playTime};
            ScoreEntry sent = send(submission, game.record);
            EXPECT_EQ(sent.state, ScoreState::listed) << script << player << sent.flagReasons;
            // Listed alone could mean that no replay had taken place; verified shows that the
            // record was replayed and accepted.
            EXPECT_EQ(sent.replay.state, ReplayState::verified) << script << player;
        }
    }
}

// Each of the three tests runs once per engine, six runs in all.
INSTANTIATE_TEST_SUITE_P(Engines, CopiedGameTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

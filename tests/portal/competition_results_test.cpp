// SPDX-License-Identifier: GPL-3.0-or-later
// A competition's winners, the fixing and re-opening of its result and the friends the
// winners named, through the services on each engine.
#include <gtest/gtest.h>

#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Plays out whole competitions against the services by moving the test portal's clock, then
// compares the winners with the expected rows. The fixture turns a table of plays into accounts,
// scores and a competition, and writes winners as short "player score" strings. The later tests
// close, re-open and close again, and follow the friends that winners named through the same
// steps. Time is shared state: recording a play moves the clock and leaves it there, so a test
// sets the clock itself before it asks something that depends on the time.
enum class Kind { listed, flagged, rejected };

// One submission of a case: who, what, when (seconds after the period's start; negative
// before it) and how it fared.
struct Play {
    const char* player;
    std::int32_t score;
    // Counted from the start, so 0 is the first second inside and 999 the last one when the period
    // is 1000.
    long long at;
    Kind kind = Kind::listed;
};

struct Case {
    const char* name;
    std::vector<Play> plays;
    // Players whose accounts are disabled once all the plays are in.
    std::vector<const char*> disabled;
    std::vector<std::string> winners;  // "player score", by rank
};

// Length of a competition in seconds. The clock is set by hand, so no test waits for it.
constexpr long long period = 1000;

class CompetitionResultsTest : public ::testing::TestWithParam<Engine> {
  protected:
    // Makes a build known up front, so that an ordinary play is listed at once and only the kinds
    // asked for differ.
    CompetitionResultsTest() : portal(GetParam()), services(*portal.services) {
        services.builds.add(11, 22, "1.0");
    }

    // Finds the account or creates it, so a player named in several plays of a case stays one
    // account with several scores. The last argument of create makes the account confirmed.
    Account player(const std::string& name) {
        std::string email = name + "@example.se";
        if (std::optional<Account> known = services.accounts.find(email)) return *known;
        CreatedAccount created =
            services.accounts.create({email, "GurkaTraktor47", name, "", true});
        return services.accounts.find(created.id).value();
    }

    // Records one score at the given time. A flagged play comes from the facts themselves, while a
    // rejected one is recorded as listed first and then rejected. The returned value is the one
    // from before the rejection.
    RecordedScore play(const Account& account, std::int32_t score, long long at,
                       Kind kind = Kind::listed) {
        // record is passed no time, so the clock has to be set before it. The time may also go
        // backwards, as when a later play is listed before an earlier one.
        portal.clock.time = at;
        RecordedScore recorded =
            services.scores.record(account, scoreFacts(score, kind != Kind::flagged));
        if (kind == Kind::rejected) services.scores.reject(recorded.id);
        return recorded;
    }

    // A competition of the given period with the case's plays in it, its players named
    // after the case's number so that the cases do not meet.
    Competition build(const Case& c, long long start, const std::string& prefix) {
        long long id = services.competitions.create(c.name, start, start + period).value();
        for (const Play& p : c.plays)
            play(player(prefix + p.player), p.score, start + p.at, p.kind);
        // Has to follow the plays, because those create the accounts that are disabled here.
        for (const char* name : c.disabled)
            services.accounts.setDisabled(prefix + name + "@example.se", true);
        return services.competitions.find(id).value();
    }

    // Writes the winners as rows to compare, with the prefix cut off: "c4-a" with the prefix "c4-"
    // and the score 900 becomes "a 900".
    static std::vector<std::string> shown(const std::vector<Winner>& winners,
                                          const std::string& prefix) {
        std::vector<std::string> rows;
        for (const Winner& w : winners) {
            // Ranks must run from 1 without gaps, also when two scores are equal.
            EXPECT_EQ(w.rank, static_cast<int>(rows.size()) + 1);
            rows.push_back(w.displayName.substr(prefix.size()) + " " + std::to_string(w.score));
        }
        return rows;
    }

    // Must stay declared before services, which refers into it: members are initialised in the
    // order they are declared.
    TestPortal portal;
    Services& services;
};

TEST_P(CompetitionResultsTest, WinnersAreTheTenBestAccountsByTheirBestListedScore) {
    std::vector<Play> twelve;
    std::vector<std::string> bestTen;
    for (int i = 1; i <= 12; ++i) {
        static const char* names[] = {"p1", "p2", "p3", "p4",  "p5",  "p6",
                                      "p7", "p8", "p9", "p10", "p11", "p12"};
        // Player i scores 100 times i at second i, so p1 has 100 and p12 has 1200, and the best
        // play comes last.
        twelve.push_back({names[i - 1], 100 * i, i});
    }
    // Runs from p12 with 1200 down to p3 with 300, which leaves out p1 and p2.
    for (int i = 12; i >= 3; --i)
        bestTen.push_back("p" + std::to_string(i) + " " + std::to_string(100 * i));

    // Each row isolates one rule. In the period case, with a length of 1000, the plays at -1 and
    // 1000 fall outside and those at 0 and 999 inside, so a's 900 and 950 are passed over and 300
    // is what counts. In the tie the later play is listed first, so the order of recording cannot
    // be what decides.
    const Case cases[] = {
        {"fewer than ten",
         {{"a", 300, 1}, {"b", 700, 2}, {"c", 500, 3}},
         {},
         {"b 700", "c 500", "a 300"}},
        {"ten of twelve", twelve, {}, bestTen},
        {"a tie goes to the earlier",
         {{"late", 500, 20}, {"early", 500, 10}},
         {},
         {"early 500", "late 500"}},
        {"one row per player",
         {{"a", 100, 1}, {"a", 900, 2}, {"a", 300, 3}, {"b", 500, 4}},
         {},
         {"a 900", "b 500"}},
        {"a flagged best leaves the lower listed one",
         {{"a", 900, 1, Kind::flagged}, {"a", 400, 2}, {"b", 500, 3}},
         {},
         {"b 500", "a 400"}},
        {"a rejected score never counts",
         {{"a", 900, 1, Kind::rejected}, {"b", 500, 2}},
         {},
         {"b 500"}},
        {"a disabled account never wins", {{"a", 900, 1}, {"b", 500, 2}}, {"a"}, {"b 500"}},
        {"only the period counts",
         {{"a", 900, -1}, {"a", 950, period}, {"a", 300, period - 1}, {"b", 500, 0}},
         {},
         {"b 500", "a 300"}},
        {"nobody played", {}, {}, {}},
    };
    long long start = portal.clock.time;
    int number = 0;
    for (const Case& c : cases) {
        std::string prefix = "c" + std::to_string(++number) + "-";
        Competition competition = build(c, start, prefix);
        // Moves on by ten periods, so no case's plays fall within another case's competition, not
        // even those just outside their own.
        start += 10 * period;
        EXPECT_EQ(shown(services.results.winners(competition), prefix), c.winners) << c.name;
    }
}

// Takes one result through close, later decisions, re-opening and a second close. The winners are
// fixed by the close and worked out afresh from the current scores and accounts after a
// re-opening.
TEST_P(CompetitionResultsTest, CloseFixesTheResultOnceAndReopenChoosesAgain) {
    long long start = portal.clock.time;
    Competition competition =
        build({"Vår", {{"a", 900, 1}, {"b", 500, 2}, {"c", 300, 3}}, {}, {}}, start, "");
    CompetitionResults& results = services.results;

    // The last second of the period still counts as running, so the close is refused.
    portal.clock.time = start + period - 1;
    EXPECT_EQ(results.close(competition.id).outcome, CloseOutcome::notEnded);
    EXPECT_EQ(results.close(competition.id + 100).outcome, CloseOutcome::unknown);

    portal.clock.time = start + period + 50;
    // Closes 50 seconds after the end. The time kept is that of the close, 1050 after the start,
    // not the end of the period.
    Closing closed = results.close(competition.id);
    ASSERT_EQ(closed.outcome, CloseOutcome::closed);
    EXPECT_EQ(closed.competition->closedAt, start + period + 50);
    competition = services.competitions.find(competition.id).value();
    EXPECT_EQ(competition.closedAt, start + period + 50);

    // A decision after the close changes nothing: the result is fixed.
    long long aScore = results.winners(competition)[0].scoreId;
    // Takes the winner's score and the second player's account out of the running. Neither may
    // show until the result is opened again.
    services.scores.reject(aScore);
    services.accounts.setDisabled("b@example.se", true);
    EXPECT_EQ(shown(results.winners(competition), ""),
              (std::vector<std::string>{"a 900", "b 500", "c 300"}));
    portal.clock.time += 100;
    // A second close reports the first one's time, although the clock has moved on by 100 seconds.
    Closing again = results.close(competition.id);
    EXPECT_EQ(again.outcome, CloseOutcome::alreadyClosed);
    EXPECT_EQ(again.competition->closedAt, start + period + 50) << "closed once";

    EXPECT_EQ(results.reopen(competition.id, "a:s poäng var fusk"), ReopenOutcome::reopened);
    // A result that is already open cannot be opened again, and the refused try must not put its
    // own reason in place of the first.
    EXPECT_EQ(results.reopen(competition.id, "igen"), ReopenOutcome::notClosed);
    competition = services.competitions.find(competition.id).value();
    EXPECT_FALSE(competition.closedAt);
    // Now both decisions tell: a's score is rejected and b's account disabled, so only c is left.
    EXPECT_EQ(shown(results.winners(competition), ""), (std::vector<std::string>{"c 300"}));
    ASSERT_EQ(results.close(competition.id).outcome, CloseOutcome::closed);
    competition = services.competitions.find(competition.id).value();
    EXPECT_EQ(shown(results.winners(competition), ""), (std::vector<std::string>{"c 300"}));

    std::string reason;
    long long closedAt = 0;
    auto sql = portal.database->lease();
    *sql << "SELECT reason, closed_at FROM competition_reopenings", soci::into(reason),
        soci::into(closedAt);
    EXPECT_EQ(reason, "a:s poäng var fusk");
    // The table keeps the time of the close that was undone, which the competition itself no
    // longer holds after the re-opening.
    EXPECT_EQ(closedAt, start + period + 50);
}

// Follows the friend named by each winner: how it is checked when set, how it is matched to an
// account, and which one counts for which competition.
TEST_P(CompetitionResultsTest, WinnersNameTheirFriendsByAddressLinkedToTheirAccounts) {
    long long start = portal.clock.time;
    Account anna = player("anna"), bertil = player("bertil"), old = player("old");
    // The capital B matters: the friend is matched to bertil's account all the same, while the
    // winner's row shows the address as it was typed.
    EXPECT_EQ(services.accounts.setReferrer(anna.id, "Bertil@example.se"), AccountProblem::none);
    EXPECT_EQ(services.accounts.setReferrer(bertil.id, "vän@example.se"), AccountProblem::none);
    // Nobody can name themselves, and a text that is no address is refused as well. Both refusals
    // leave bertil's earlier friend in place, as the winners show below.
    EXPECT_EQ(services.accounts.setReferrer(bertil.id, "bertil@example.se"),
              AccountProblem::badReferrer);
    EXPECT_EQ(services.accounts.setReferrer(bertil.id, "Kalle Anka"), AccountProblem::badReferrer);
    {
        // Made before the sign-up asked for an address: the free text stays as it was.
        auto sql = portal.database->lease();
        *sql << "UPDATE accounts SET referrer = 'Musse, min granne' WHERE id = :i",
            soci::use(old.id);
    }
    long long id = services.competitions.create("Vår", start, start + period).value();
    play(anna, 900, start + 1);
    play(bertil, 500, start + 2);
    play(old, 300, start + 3);
    std::vector<Winner> winners = services.results.winners(services.competitions.find(id).value());
    // The rows are indexed by rank from here on: anna with 900, bertil with 500, old with 300.
    ASSERT_EQ(winners.size(), 3u);
    EXPECT_EQ(winners[0].referrer, "Bertil@example.se");
    EXPECT_TRUE(winners[0].referrerReachable);
    ASSERT_TRUE(winners[0].referrerAccount);
    EXPECT_EQ(winners[0].referrerAccount->id, bertil.id);
    EXPECT_TRUE(winners[1].referrerReachable);
    EXPECT_FALSE(winners[1].referrerAccount) << "the friend has no account";
    EXPECT_EQ(winners[2].referrer, "Musse, min granne");
    EXPECT_FALSE(winners[2].referrerReachable);

    // The friend may be changed while the period runs, not once it has ended, and again
    // once the result is fixed (for the next competitions).
    EXPECT_FALSE(services.results.referrerHeld(anna.id));
    // Exactly at the end the period is over, so the friend is held from this second until the
    // result is fixed.
    portal.clock.time = start + period;
    EXPECT_TRUE(services.results.referrerHeld(anna.id));
    // Holding concerns those who played in the competition. An account without a score may change
    // its friend even now.
    EXPECT_FALSE(services.results.referrerHeld(player("never-played").id));
    services.results.close(id);
    EXPECT_FALSE(services.results.referrerHeld(anna.id));

    // A friend named after the end never takes that competition's prize, not even when its
    // result is opened and fixed again; a later competition has the new friend.
    portal.clock.time = start + period + 10;
    EXPECT_EQ(services.accounts.setReferrer(anna.id, "ny@example.se"), AccountProblem::none);
    EXPECT_EQ(services.accounts.setReferrer(old.id, "musse@example.se"), AccountProblem::none);
    ASSERT_EQ(services.results.reopen(id, "omräkning"), ReopenOutcome::reopened);
    ASSERT_EQ(services.results.close(id).outcome, CloseOutcome::closed);
    winners = services.results.winners(services.competitions.find(id).value());
    ASSERT_EQ(winners.size(), 3u);
    EXPECT_EQ(winners[0].referrer, "Bertil@example.se");
    EXPECT_EQ(winners[2].referrer, "Musse, min granne") << "the free text it had at the end";
    // Starts in the very second the first one ends, so the two periods touch without sharing a
    // second.
    long long next =
        services.competitions.create("Sommar", start + period, start + 2 * period).value();
    // At 1020 after the start this falls in the second competition only, and after anna changed
    // her friend, so the new address is the one expected.
    play(anna, 100, start + period + 20);
    winners = services.results.winners(services.competitions.find(next).value());
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(winners[0].referrer, "ny@example.se");
}

TEST_P(CompetitionResultsTest, NextAndRunningCompetitions) {
    long long now = portal.clock.time;
    // With no competition at all the answer is empty.
    EXPECT_FALSE(services.competitions.next());
    services.competitions.create("Förr", now - 100, now - 10);
    // Created before the one that starts sooner, so next has to go by the start and not by the
    // order of creation.
    services.competitions.create("Sen", now + 500, now + 900);
    long long soon = services.competitions.create("Snart", now + 100, now + 200).value();
    // At this moment the first has ended and the other two have not begun.
    EXPECT_FALSE(services.competitions.running());
    EXPECT_EQ(services.competitions.next()->id, soon);
    // Second 150 lies within the 100 to 200 of the nearest one, which thereby goes from next to
    // running.
    portal.clock.time = now + 150;
    EXPECT_EQ(services.competitions.running()->id, soon);
}

// Runs every test of the fixture once per engine, so both must give the same winners, ties and
// times.
INSTANTIATE_TEST_SUITE_P(Engines, CompetitionResultsTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

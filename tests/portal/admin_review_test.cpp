// SPDX-License-Identifier: GPL-3.0-or-later
// Reviewing scores on the operators' pages: the waiting ones with their reasons, a game's
// figures beside the competition's, and approving or rejecting with a reason the player sees.
#include <gtest/gtest.h>

#include "admin_client.h"
#include "portal/replay/reaction_times.h"
#include "portal/service/audit_log.h"
#include "portal/service/record_figures.h"
#include "recorded_game.h"

namespace tankrusch::portal::testing {
namespace {

// Takes recorded scores through the operators' review pages on each engine: scores go in through
// the services of one AdminPortal, the decisions go in as posted forms, and the results are read
// back from the services, the pages and the audit log. The second test works out a real game's
// figures directly from its bytes and then looks for the same numbers on the page. The last test
// needs no portal and checks the median on its own. In the first test the order of the posts
// matters, because the log is read back newest first and by position.
class AdminReviewTest : public ::testing::TestWithParam<Engine> {};

// Looks for the text as it stands in the HTML, so callers must write it in its escaped form where
// the page escapes it.
bool has(const HttpResponse& response, const std::string& text) {
    return response.body.find(text) != std::string::npos;
}

TEST_P(AdminReviewTest, AnOperatorApprovesOneAndRejectsAnotherWithAReasonThePlayerSees) {
    AdminPortal admin(GetParam());
    Services& services = *admin.portal.services;
    // The false makes scoreFacts give facts that end up flagged, so these two scores need an
    // operator before they are listed.
    long long first = services.scores.record(admin.player, scoreFacts(1230, false)).id;
    long long second = services.scores.record(admin.player, scoreFacts(4560, false)).id;
    ASSERT_EQ(services.scores.find(first)->state, ScoreState::flagged);
    // With the build known and scoreFacts left at its default, the third score is listed at once.
    // It still belongs in the queue, because nobody has replayed or approved it.
    services.builds.add(testBuildChecksum, testBuildSize, "1.0");
    long long plain = services.scores.record(admin.player, scoreFacts(777)).id;
    ASSERT_EQ(services.scores.find(plain)->state, ScoreState::listed) << "listed, never replayed";

    AdminClient organiser(admin.routes);
    ASSERT_TRUE(organiser.logIn(admin.organiser.email, AdminPortal::password));
    HttpResponse queue = organiser.get("/admin/granska");
    EXPECT_TRUE(has(queue, "spel?score=" + std::to_string(first)));
    EXPECT_TRUE(has(queue, "spel?score=" + std::to_string(second)));
    EXPECT_TRUE(has(queue, reasonUnknownBuild));
    // find gives the offset in the page, so a smaller offset means a row further up: the flagged
    // score has to come before the listed one.
    EXPECT_LT(queue.body.find("spel?score=" + std::to_string(first)),
              queue.body.find("spel?score=" + std::to_string(plain)))
        << "the flagged first";
    EXPECT_TRUE(has(queue, "ej uppspelad"));

    std::string page = "/admin/granska/spel?score=" + std::to_string(second);
    HttpResponse score = organiser.get(page);
    EXPECT_EQ(score.status, 200);
    EXPECT_TRUE(has(score, "4560"));
    EXPECT_TRUE(has(score, "kom utan inspelning")) << "no record, no video";
    EXPECT_EQ(organiser.get("/admin/granska/spel?score=999").status, 404);

    HttpResponse approved = organiser.post(
        "/admin/granska/beslut",
        {{"score", std::to_string(first)}, {"decision", "approve"}, {"reason", "Eget bygge"}});
    EXPECT_EQ(approved.status, 200);
    EXPECT_EQ(approved.note, "score " + std::to_string(first) + " approved") << "the log's line";
    EXPECT_EQ(services.scores.find(first)->state, ScoreState::listed);

    organiser.get(page);
    // The form leaves the reason out altogether. The state checked after it must still be flagged,
    // so a refused decision changes nothing.
    HttpResponse noReason = organiser.post(
        "/admin/granska/beslut", {{"score", std::to_string(second)}, {"decision", "reject"}});
    EXPECT_EQ(noReason.status, 400) << "a rejection says why";
    EXPECT_EQ(services.scores.find(second)->state, ScoreState::flagged);
    // The angle brackets tell storage from display: the log entry below must hold them raw, while
    // both the operator's and the player's page must show them as entities.
    organiser.post("/admin/granska/beslut", {{"score", std::to_string(second)},
                                             {"decision", "reject"},
                                             {"reason", "Spelet är <inte> ditt"}});
    EXPECT_EQ(services.scores.find(second)->state, ScoreState::rejected);
    HttpResponse decided = organiser.get(page);
    EXPECT_TRUE(has(decided, "Underkänd av arrangor@klubben.example"));
    EXPECT_TRUE(has(decided, "Spelet är &lt;inte&gt; ditt")) << "escaped";
    EXPECT_TRUE(has(organiser.get("/admin/granska"), "spel?score=" + std::to_string(plain)));
    // An approval without a reason is accepted, unlike a rejection. It takes the already listed
    // score out of the queue.
    organiser.post("/admin/granska/beslut",
                   {{"score", std::to_string(plain)}, {"decision", "approve"}});
    // The link is searched for without an id, so this one check covers all three scores.
    EXPECT_FALSE(has(organiser.get("/admin/granska"), "spel?score=")) << "nothing waits";

    AuditLog audit(*admin.portal.database, admin.portal.clock);
    std::vector<AuditEntry> lines = audit.latest();
    // Stops the test here when lines are missing, since the entries are indexed below. Position 0
    // is the last decision made (the approval of the plain score), 1 the rejection and 2 the first
    // approval; the refused post has no line between them.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].action, "godkände poäng");
    EXPECT_EQ(lines[1].action, "underkände poäng");
    EXPECT_EQ(lines[1].subject, "poäng " + std::to_string(second));
    EXPECT_EQ(lines[1].detail, "Spelet är <inte> ditt");
    EXPECT_EQ(lines[2].action, "godkände poäng");
    EXPECT_TRUE(has(organiser.get("/admin/logg"), "underkände poäng"));

    // The player logs in on "Mitt konto" and reads both decisions.
    AdminClient player(admin.routes);
    player.get("/konto.htm");
    HttpResponse account = player.post(
        "/konto.htm", {{"email", admin.player.email}, {"password", AdminPortal::password}});
    EXPECT_EQ(account.status, 200);
    EXPECT_TRUE(has(account, "Din poäng 4560"));
    EXPECT_TRUE(has(account, "underkänd av arrangören: Spelet är &lt;inte&gt; ditt"));
    EXPECT_TRUE(has(account, "Din poäng 1230"));
}

TEST_P(AdminReviewTest, AGamesFiguresStandBesideTheCompetitionsTypicalOnes) {
    AdminPortal admin(GetParam());
    Services& services = *admin.portal.services;
    // The period reaches an hour to each side of the portal's clock, so the score recorded below
    // falls inside it.
    services.competitions.create("Vinter", admin.portal.clock.time - 3600,
                                 admin.portal.clock.time + 3600);
    RecordedGame game = playRecordedGame(500);
    ScoreFacts facts = scoreFacts(game.score, false);
    // The score gets the game's own play time, the same value that recordFigures is given below.
    // Figures per second depend on it, so the page and the test must start from the same number.
    facts.playTime = game.playTime;
    long long id = services.scores.record(admin.player, facts).id;
    // The record has to be attached before the page is fetched: the video link and the figures
    // expected there come from it.
    ASSERT_EQ(services.records.attach(id, admin.player.id, game.bytes), AttachResult::taken);

    std::optional<RecordFigures> figures = recordFigures(game.bytes, game.playTime);
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->updates, static_cast<long long>(game.record.updates()));
    EXPECT_GT(figures->keyChangesPerSecond, 0);
    // Accepts 48 to 52 updates per second.
    EXPECT_NEAR(figures->updatesPerSecond, 50, 2) << "every tick on time";
    // Bytes that are no record give an empty optional, not figures of zero.
    EXPECT_FALSE(recordFigures("not a record", 1000));
    // The test's player steers to the ball at once: it answers the ball's turns.
    std::optional<Reactions> reactions = measureReactions(game.bytes);
    ASSERT_TRUE(reactions);
    // Makes sure that the median below rests on at least one reaction.
    EXPECT_GT(reactions->counted, 0);
    EXPECT_LE(reactions->medianMillis, 2000);
    EXPECT_FALSE(measureReactions("not a record"));

    AdminClient organiser(admin.routes);
    ASSERT_TRUE(organiser.logIn(admin.organiser.email, AdminPortal::password));
    HttpResponse page = organiser.get("/admin/granska/spel?score=" + std::to_string(id));
    EXPECT_TRUE(has(page, "/admin/granska/video.webm?score=" + std::to_string(id)));
    EXPECT_TRUE(has(page, "Tangentbyten per sekund"));
    // Matches the whole table cell, because a bare number could turn up anywhere in the page.
    EXPECT_TRUE(
        has(page, "<td class=\"tal\">" + std::to_string(reactions->medianMillis) + "</td>"));
    EXPECT_TRUE(has(page, std::to_string(figures->updates)));
}

// Each figure is sorted by itself. The updates 100, 200, 300 give 200, and the idle times 1, 2, 9
// give 2, where a mean would have given 4.
TEST(RecordFigures, TypicalIsTheMedianOfEachFigure) {
    std::vector<RecordFigures> games(3);
    games[0].updates = 100, games[1].updates = 300, games[2].updates = 200;
    games[0].longestIdleSeconds = 9, games[1].longestIdleSeconds = 1;
    games[2].longestIdleSeconds = 2;
    std::optional<RecordFigures> typical = typicalFigures(games);
    ASSERT_TRUE(typical);
    EXPECT_EQ(typical->updates, 200);
    EXPECT_EQ(typical->longestIdleSeconds, 2);
    // Drops the game with 200 updates. That leaves 100 and 300, an even count, and (100 + 300) / 2
    // is 200 again.
    games.pop_back();
    EXPECT_EQ(typicalFigures(games)->updates, 200) << "the mean of the middle two";
    EXPECT_FALSE(typicalFigures({}));
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminReviewTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

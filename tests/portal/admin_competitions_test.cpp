// SPDX-License-Identifier: GPL-3.0-or-later
// Running competitions from the operators' pages: making one, renaming it and moving its
// period while it runs (and only its name after), its number of winners as the result
// counts them, closing it with the prize mails queued, and reopening it with a reason.
#include <gtest/gtest.h>

#include "admin_client.h"
#include "portal/service/audit_log.h"

namespace tankrusch::portal::testing {
namespace {

// Takes competitions through their life by posting the operators' forms and reading the result
// back from the services. The period decides what is allowed, so the tests place the clock inside
// it, at its end or after it before they post. Form times carry no seconds, which is why the first
// test starts on a whole hour and the second deliberately does not. The first test is one long
// chain in which later steps, down to the audit log, depend on the earlier ones.
class AdminCompetitionsTest : public ::testing::TestWithParam<Engine> {};

bool has(const HttpResponse& response, const std::string& text) {
    return response.body.find(text) != std::string::npos;
}

// Writes a time as the form's fields take it, in UTC and cut to the minute: 10:00:43 becomes
// 10:00. The seconds are lost, so only a time on a whole minute comes back unchanged.
std::string minute(long long seconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M", &parts);
    return text;
}

TEST_P(AdminCompetitionsTest, MadeEditedWhileItRunsClosedWithItsWinnersAndReopened) {
    AdminPortal admin(GetParam());
    Services& services = *admin.portal.services;
    ManualClock& clock = admin.portal.clock;
    services.builds.add(testBuildChecksum, testBuildSize, "1.0");
    AdminClient organiser(admin.routes);
    ASSERT_TRUE(organiser.logIn(admin.organiser.email, AdminPortal::password));
    // Rounds down to the whole hour, so the period has begun less than an hour ago and passes
    // through the form without losing seconds. With the clock at 7300 the start is 7300 - 100 =
    // 7200.
    long long start = clock.time - clock.time % 3600;

    organiser.get("/admin/tavlingar");
    // Each row breaks one rule and is otherwise valid: an empty name, a start that is no date, an
    // end before the start, no winners, and the 30th of February.
    struct Bad {
        const char* name;
        std::string start, end;
        const char* winners;
    } bad[] = {
        {"", minute(start), minute(start + 86400), "10"},
        {"Vinter", "igår", minute(start + 86400), "10"},
        {"Vinter", minute(start + 86400), minute(start), "10"},
        {"Vinter", minute(start), minute(start + 86400), "0"},
        {"Vinter", minute(start), "2027-02-30T10:00", "10"},
    };
    for (const Bad& form : bad) {
        HttpResponse refused = organiser.post("/admin/tavlingar/ny", {{"name", form.name},
                                                                      {"start", form.start},
                                                                      {"end", form.end},
                                                                      {"winners", form.winners}});
        EXPECT_EQ(refused.status, 400) << form.name << " " << form.start << " " << form.end;
    }
    // A refused form must not leave a half-made competition behind.
    EXPECT_TRUE(services.competitions.list().empty());
    HttpResponse made = organiser.post("/admin/tavlingar/ny", {{"name", "Vintertävlingen"},
                                                               {"start", minute(start)},
                                                               {"end", minute(start + 86400)},
                                                               {"winners", "10"}});
    ASSERT_EQ(made.status, 200);
    ASSERT_EQ(services.competitions.list().size(), 1u);
    Competition competition = services.competitions.list().front();
    std::string id = std::to_string(competition.id);
    EXPECT_EQ(competition.endsAt, start + 86400);
    EXPECT_TRUE(has(organiser.get("/admin/tavlingar"), "Pågår"));

    // Three players; two winners.
    Account second = admin.portal.addAccount("tvaa@example.se", AdminPortal::password);
    Account third = admin.portal.addAccount("tre@example.se", AdminPortal::password);
    // The clock still stands within an hour of the start, so all three scores fall inside the
    // period, also after it is shortened below.
    services.scores.record(admin.player, scoreFacts(3000));
    services.scores.record(second, scoreFacts(2000));
    services.scores.record(third, scoreFacts(1000));
    organiser.get("/admin/tavling?id=" + id);
    // Two hours after the start is still ahead of the clock, so the competition keeps running and
    // its period may be changed.
    HttpResponse edited = organiser.post("/admin/tavling/andra", {{"id", id},
                                                                  {"name", "Jultävlingen"},
                                                                  {"start", minute(start)},
                                                                  {"end", minute(start + 7200)},
                                                                  {"winners", "2"}});
    EXPECT_EQ(edited.status, 200);
    competition = *services.competitions.find(competition.id);
    EXPECT_EQ(competition.name, "Jultävlingen");
    EXPECT_EQ(competition.endsAt, start + 7200);
    EXPECT_EQ(competition.winners, 2);
    HttpResponse page = organiser.get("/admin/tavling?id=" + id);
    EXPECT_TRUE(has(page, "Preliminära vinnare"));
    EXPECT_TRUE(has(page, "3000"));
    EXPECT_TRUE(has(page, "2000"));
    EXPECT_FALSE(has(page, "1000")) << "two winners";
    // The end is still ahead of the clock, and a result cannot be fixed while scores may come in.
    EXPECT_EQ(organiser.post("/admin/tavling/stang", {{"id", id}}).status, 400) << "it runs";

    // Sets the clock exactly to the end. The end is not part of the period, so at this second the
    // competition already counts as ended.
    clock.time = start + 7200;
    organiser.get("/admin/tavling?id=" + id);
    // Only the end differs from what is stored, so the refusal is about the period.
    HttpResponse late = organiser.post("/admin/tavling/andra", {{"id", id},
                                                                {"name", "Jultävlingen"},
                                                                {"start", minute(start)},
                                                                {"end", minute(start + 86400)},
                                                                {"winners", "2"}});
    EXPECT_EQ(late.status, 400) << "ended: its period stays";
    EXPECT_EQ(services.competitions.find(competition.id)->endsAt, start + 7200);
    // Sends the stored period and number of winners back unchanged, as the form does, with a new
    // name only.
    HttpResponse renamed = organiser.post("/admin/tavling/andra", {{"id", id},
                                                                   {"name", "Julen"},
                                                                   {"start", minute(start)},
                                                                   {"end", minute(start + 7200)},
                                                                   {"winners", "2"}});
    EXPECT_EQ(renamed.status, 200) << "the name may change";
    EXPECT_EQ(services.competitions.find(competition.id)->name, "Julen");

    EXPECT_EQ(organiser.post("/admin/tavling/stang", {{"id", id}}).status, 200);
    competition = *services.competitions.find(competition.id);
    // The closing time is empty until the result is fixed, and the winners are read from the
    // closed competition.
    ASSERT_TRUE(competition.closedAt);
    EXPECT_EQ(services.results.winners(competition).size(), 2u);
    std::size_t mails = 0;
    // The comparison adds 1 for a mail to either winner and 0 for others, so a sum of 2 matches
    // one mail for each.
    for (const OutboxEntry& mail : services.outbox.list())
        mails += mail.mail.recipient == admin.player.email || mail.mail.recipient == second.email;
    EXPECT_EQ(mails, 2u) << "one prize mail to each winner, queued";
    EXPECT_TRUE(has(organiser.get("/admin/tavling?id=" + id), "Öppna igen"));

    // Without a reason the result stays closed, and the next post can still reopen it.
    EXPECT_EQ(organiser.post("/admin/tavling/oppna", {{"id", id}, {"reason", ""}}).status, 400);
    EXPECT_EQ(
        organiser.post("/admin/tavling/oppna", {{"id", id}, {"reason", "Fel vinnare"}}).status,
        200);
    // Reopening clears the closing time, which makes the competition count as not closed again.
    EXPECT_FALSE(services.competitions.find(competition.id)->closedAt);

    AuditLog audit(*admin.portal.database, admin.portal.clock);
    std::vector<std::string> actions;
    for (const AuditEntry& line : audit.latest()) actions.push_back(line.action);
    // The log gives the newest line first, so this reads backwards from the reopening to the
    // login. The two changes are the edit and the renaming; the refused posts have left no line.
    EXPECT_EQ(actions, (std::vector<std::string>{"öppnade tävling igen", "stängde tävling",
                                                 "ändrade tävling", "ändrade tävling",
                                                 "skapade tävling", "loggade in"}));
}

TEST_P(AdminCompetitionsTest, AnEndedCompetitionWithSecondsInItsPeriodCanBeRenamed) {
    AdminPortal admin(GetParam());
    ManualClock& clock = admin.portal.clock;
    // The period is 7217 - 17 = 7200 seconds long and ended 17 seconds ago, so only the name may
    // still change.
    long long start = clock.time - 7217, end = clock.time - 17;  // not on a minute
    // Made through the service, since the form cannot express seconds.
    long long id = *admin.portal.services->competitions.create("Blixten", start, end);
    AdminClient organiser(admin.routes);
    ASSERT_TRUE(organiser.logIn(admin.organiser.email, AdminPortal::password));
    organiser.get("/admin/tavling?id=" + std::to_string(id));
    // An end stored as 12:59:43 is sent back as 12:59. That has to count as unchanged, or an ended
    // competition like this could not be renamed.
    HttpResponse renamed = organiser.post("/admin/tavling/andra", {{"id", std::to_string(id)},
                                                                   {"name", "Blixten 2"},
                                                                   {"start", minute(start)},
                                                                   {"end", minute(end)},
                                                                   {"winners", "10"}});
    EXPECT_EQ(renamed.status, 200) << "the times as the form shows them";
    Competition after = *admin.portal.services->competitions.find(id);
    EXPECT_EQ(after.name, "Blixten 2");
    // The stored seconds must survive; saving the times from the form would move both ends back to
    // the whole minute.
    EXPECT_EQ(after.startsAt, start);
    EXPECT_EQ(after.endsAt, end);
}

// Both engines run the same steps, so the stored times and the order of the log must agree between
// them.
INSTANTIATE_TEST_SUITE_P(Engines, AdminCompetitionsTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

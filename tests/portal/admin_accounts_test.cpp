// SPDX-License-Identifier: GPL-3.0-or-later
// Accounts on the operators' pages and a player leaving: what a deletion takes away (the
// address, name, password, tokens, login addresses, mails and scores), the one thing it
// leaves (a closed competition's winner, as "Raderad spelare"), and the pages that do it.
#include <gtest/gtest.h>

#include "admin_client.h"
#include "portal/service/account_removal.h"

namespace tankrusch::portal::testing {
namespace {

// Follows accounts to their deletion in two ways. The first test calls AccountRemoval directly
// after leaving a trace of the player in several tables, then looks through the services and with
// plain SQL for what remains. The second goes through the pages, first as an operator and then as
// a player without a session, and checks the services after the posts. In both, the account's row
// can still be found by its id after the removal or is named by it in the log, while a search by
// address finds nothing.
class AdminAccountsTest : public ::testing::TestWithParam<Engine> {};

bool has(const HttpResponse& response, const std::string& text) {
    return response.body.find(text) != std::string::npos;
}

// Runs a counting query whose single placeholder takes the id. SOCI binds by reference and
// executes the statement at the end of the full expression, so the result is filled in before the
// lambda returns.
long long count(Database& database, const std::string& query, long long id) {
    long long found = 0;
    database.read([&](soci::session& sql) { sql << query, soci::use(id), soci::into(found); });
    return found;
}

TEST_P(AdminAccountsTest, ADeletedAccountLeavesOnlyItsPlaceAmongAClosedResultsWinners) {
    AdminPortal admin(GetParam());
    Services& services = *admin.portal.services;
    ManualClock& clock = admin.portal.clock;
    Database& database = *admin.portal.database;
    services.builds.add(testBuildChecksum, testBuildSize, "1.0");
    // One competition ended an hour ago and the other began ten minutes ago, so their periods do
    // not overlap and a score can count in only one of them.
    long long past = *services.competitions.create("Hösten", clock.time - 7200, clock.time - 3600);
    long long running =
        *services.competitions.create("Vintern", clock.time - 600, clock.time + 86400);
    // Refers to the copy held by the fixture, which keeps the old address and id for the lookups
    // after the removal.
    const Account& player = admin.player;
    // Goes back 5000 seconds, between the start 7200 and the end 3600 seconds ago, so the score
    // falls in the past competition and well before the running one.
    clock.time -= 5000;
    long long won = services.scores.record(player, scoreFacts(5000)).id;
    // Returns to the present before closing, because at the earlier time the competition was still
    // running.
    clock.time += 5000;
    ASSERT_EQ(services.results.close(past).outcome, CloseOutcome::closed);
    long long now = services.scores.record(player, scoreFacts(3000)).id;
    // This and the next three steps leave a referrer, a token, a mail and a login address behind.
    // Without them the empty results further down would prove nothing.
    services.accounts.setReferrer(player.id, "van@example.se");
    services.tokens.issue(player.id, TokenPurpose::resetPassword, 3600);
    services.outbox.send({player.email, "Hej", "Text"});
    ASSERT_TRUE(
        services.logins.login(player.email, AdminPortal::password, "192.0.2.9").login.result ==
        LoginResult::ok);

    AccountRemoval removal(database, clock);
    ASSERT_TRUE(removal.remove(player));
    // The row itself stays and is still found by id, so a second removal has to recognise an
    // emptied account and return false.
    EXPECT_FALSE(removal.remove(*services.accounts.find(player.id))) << "once";
    EXPECT_FALSE(services.accounts.find(player.email));
    Account emptied = *services.accounts.find(player.id);
    EXPECT_EQ(emptied.email, "");
    EXPECT_EQ(emptied.displayName, deletedPlayerName);
    EXPECT_EQ(emptied.referrer, "");
    // Even the right password gives the answer for an address that was never registered, not the
    // one for a wrong password.
    EXPECT_EQ(services.accounts.login(player.email, AdminPortal::password).result,
              LoginResult::unknownAccount);
    EXPECT_FALSE(services.scores.find(now)) << "its scores leave the lists";
    ASSERT_TRUE(services.scores.find(won)) << "a fixed result keeps its winner";
    // The winning score stays for the sake of the result, but the address stored with it is
    // blanked.
    EXPECT_EQ(services.scores.find(won)->facts.address, "");
    // The deleted player's score was the only one in this competition.
    EXPECT_TRUE(services.competitions.standings(running).empty());
    std::vector<Winner> winners = services.results.winners(*services.competitions.find(past));
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(winners[0].displayName, deletedPlayerName);
    // The accounts query asks for a remaining password hash, because the row itself is meant to
    // survive.
    for (const char* query :
         {"SELECT COUNT(*) FROM tokens WHERE account_id = :i",
          "SELECT COUNT(*) FROM referrer_changes WHERE account_id = :i",
          "SELECT COUNT(*) FROM accounts WHERE id = :i AND password_hash <> ''"}) {
        EXPECT_EQ(count(database, query, player.id), 0) << query;
    }
    // Both tables are counted whole, which works because nobody but the player has logged in or
    // been sent mail in this test.
    long long addresses = 0, mails = 0;
    database.read([&](soci::session& sql) {
        sql << "SELECT COUNT(*) FROM login_addresses", soci::into(addresses);
        sql << "SELECT COUNT(*) FROM outbox", soci::into(mails);
    });
    EXPECT_EQ(addresses, 0);
    EXPECT_EQ(mails, 0);
}

TEST_P(AdminAccountsTest, AnOperatorFindsDisablesMailsAndDeletesAndAPlayerLeaves) {
    AdminPortal admin(GetParam());
    Services& services = *admin.portal.services;
    // Left unconfirmed so that there is an account to send a confirmation mail to later on.
    Account unconfirmed = admin.portal.addAccount("ny@example.se", AdminPortal::password, false);
    AdminClient organiser(admin.routes);
    ASSERT_TRUE(organiser.logIn(admin.organiser.email, AdminPortal::password));

    HttpResponse found = organiser.get("/admin/konton?q=SPELARE%40");
    EXPECT_TRUE(has(found, admin.player.email));
    EXPECT_FALSE(has(found, unconfirmed.email));
    EXPECT_TRUE(has(organiser.get("/admin/konton"), unconfirmed.email));
    std::string id = std::to_string(admin.player.id);
    EXPECT_TRUE(has(organiser.get("/admin/konto?id=" + id), "Stäng av"));

    // The posts from here on send the token the client kept from the last page that had one.
    organiser.post("/admin/konto/stang-av", {{"id", id}});
    EXPECT_TRUE(services.accounts.find(admin.player.id)->disabled);
    organiser.post("/admin/konto/aktivera", {{"id", id}});
    EXPECT_FALSE(services.accounts.find(admin.player.id)->disabled);
    organiser.post("/admin/konto/losenord", {{"id", id}});
    organiser.post("/admin/konto/bekraftelse", {{"id", std::to_string(unconfirmed.id)}});
    // One mail comes from each of the two posts above; disabling and enabling the account queue
    // none.
    EXPECT_EQ(services.outbox.due(10, true).size(), 2u) << "a reset link and a confirmation";

    EXPECT_EQ(organiser.post("/admin/konto/radera", {{"id", id}}).status, 400) << "not ticked";
    // The box is ticked this time, so the refusal comes from the id being the operator's own.
    EXPECT_EQ(organiser
                  .post("/admin/konto/radera",
                        {{"id", std::to_string(admin.organiser.id)}, {"sure", "ja"}})
                  .status,
              400)
        << "not oneself";
    HttpResponse gone = organiser.post("/admin/konto/radera", {{"id", id}, {"sure", "ja"}});
    EXPECT_EQ(gone.status, 200);
    EXPECT_FALSE(has(organiser.get("/admin/logg"), admin.player.email))
        << "the log names the deleted account by its number";
    // The lines written while the account existed must now refer to it by id, so the history stays
    // readable without the address.
    EXPECT_TRUE(has(organiser.get("/admin/logg"), "konto " + id));
    EXPECT_FALSE(services.accounts.find(admin.player.email));
    EXPECT_FALSE(has(organiser.get("/admin/konton"), admin.player.email));
    // The page answers as if the account did not exist, although its emptied row can still be
    // looked up by id.
    EXPECT_EQ(organiser.get("/admin/konto?id=" + id).status, 404);

    // The unconfirmed player leaves from the account page: the password again.
    AdminClient leaving(admin.routes);
    // This client never logs in; the address and password in the form itself show whose account it
    // is.
    leaving.get("/konto.htm");
    HttpResponse wrong =
        leaving.post("/konto/radera",
                     {{"email", unconfirmed.email}, {"password", "fel-lösen-1"}, {"sure", "ja"}});
    EXPECT_EQ(wrong.status, 400);
    EXPECT_TRUE(has(wrong, "Fel e-mailadress eller lösenord."));
    // The password is right here, so the missing tick alone stops the deletion, and the account
    // must still be found afterwards.
    HttpResponse notTicked = leaving.post(
        "/konto/radera", {{"email", unconfirmed.email}, {"password", AdminPortal::password}});
    EXPECT_EQ(notTicked.status, 400);
    EXPECT_TRUE(services.accounts.find(unconfirmed.email));
    HttpResponse left = leaving.post(
        "/konto/radera",
        {{"email", unconfirmed.email}, {"password", AdminPortal::password}, {"sure", "ja"}});
    EXPECT_EQ(left.status, 200);
    EXPECT_TRUE(has(left, "Ditt konto är raderat"));
    EXPECT_FALSE(services.accounts.find(unconfirmed.email));
    EXPECT_EQ(
        leaving
            .post(
                "/konto/radera",
                {{"email", unconfirmed.email}, {"password", AdminPortal::password}, {"sure", "ja"}},
                false)
            .status,
        400)
        << "the form's token";
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminAccountsTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

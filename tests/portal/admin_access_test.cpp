// SPDX-License-Identifier: GPL-3.0-or-later
// The operators' pages are the operators' only: every route of their table walked as an
// anonymous visitor, as a player holding a session (an operator whose role was taken away)
// and as an operator, each form posted with and without its CSRF token.
#include <gtest/gtest.h>

#include "admin_client.h"
#include "portal/service/audit_log.h"
#include "portal/service/operator_sessions.h"
#include "portal/service/second_factor.h"
#include "portal/store/migrations.h"
#include "portal/web/admin_site.h"

namespace tankrusch::portal::testing {
namespace {

// Sends requests straight to the operators' route table through AdminClient objects, which keep
// their own cookies and token, against a portal built afresh at the start of each parameterized
// test. The clients of one portal share its accounts, clock and database, so a role taken away or
// a clock moved forward changes the answer to the next request, and the order of the steps
// matters. The parameterized tests run against both engines, while the check of the one-time codes
// needs no portal and runs once.
class AdminAccessTest : public ::testing::TestWithParam<Engine> {};

TEST_P(AdminAccessTest, EveryRouteRefusesAllButAnOperatorAndEveryFormItsToken) {
    AdminPortal admin(GetParam());
    // Works on the same tokens and accounts as the portal, so a session started here is one the
    // routes look up like their own.
    OperatorSessions sessions(admin.portal.services->tokens, admin.portal.services->accounts);

    AdminClient anonymous(admin.routes);
    anonymous.get("/admin/logga-in");  // a CSRF cookie and token, but no session
    AdminClient player(admin.routes);
    player.get("/admin/logga-in");
    // The login form refuses this account, so its session is started directly and put in the
    // cookie by hand. The refusals below then depend on the missing role, not on a missing
    // session.
    player.cookies["arrangor"] = sessions.start(admin.player.id);
    AdminClient organiser(admin.routes);
    ASSERT_TRUE(organiser.logIn(admin.organiser.email, AdminPortal::password));

    std::vector<web::AdminRouteName> routes = web::adminRouteNames();
    // Without a lower bound an empty table would let the loop pass without checking anything.
    ASSERT_GE(routes.size(), 5u);
    for (const web::AdminRouteName& route : routes) {
        if (route.open) continue;
        std::string name = std::string(route.method) + " " + route.path;
        bool post = std::string(route.method) == "POST";
        // Both outsiders carry the token of the login page, so a 403 to their posts comes from who
        // they are; a missing token gives 400, as the forged post below shows.
        for (AdminClient* outsider : {&anonymous, &player}) {
            HttpResponse answer = post ? outsider->post(route.path, {}) : outsider->get(route.path);
            if (post) {
                EXPECT_EQ(answer.status, 403) << name;
            } else {
                EXPECT_EQ(answer.status, 303) << name;
                EXPECT_EQ(answer.headerValue("Location"), "/admin/logga-in") << name;
            }
            // The menu of an operator's page holds this address, so finding it here would mean
            // that page content had reached an outsider.
            EXPECT_EQ(answer.body.find("arrangor@klubben.example"), std::string::npos) << name;
        }
        if (!post) {
            HttpResponse page = organiser.get(route.path);
            // Other statuses pass, because the routes are fetched without parameters and a page
            // such as /admin/konto takes an id.
            EXPECT_NE(page.status, 303) << name;
            EXPECT_NE(page.status, 403) << name;
            EXPECT_NE(page.body.find("arrangor@klubben.example"), std::string::npos)
                << name << ": the menu names the operator";
            continue;
        }
        // Logging out here would end the organiser's session and turn the remaining routes into
        // refusals.
        if (std::string(route.path) == "/admin/logga-ut") continue;  // below, last
        // Picks up a token from a page before the two posts, which then differ only in whether
        // they send it.
        organiser.get("/admin");
        HttpResponse forged = organiser.post(route.path, {}, false);
        EXPECT_EQ(forged.status, 400) << name;
        EXPECT_NE(forged.body.find("Formuläret hade gått ut"), std::string::npos) << name;
        // The form is empty and may well be refused for that, so the status is left alone; only
        // the message about the token must be absent.
        HttpResponse taken = organiser.post(route.path, {});
        EXPECT_EQ(taken.body.find("Formuläret hade gått ut"), std::string::npos) << name;
    }

    organiser.get("/admin");
    EXPECT_EQ(organiser.post("/admin/logga-ut", {}, false).status, 400);
    // A 303 here also shows that the refused logout left the session alive, since a post without a
    // session gets 403.
    EXPECT_EQ(organiser.post("/admin/logga-ut", {}).status, 303);
    EXPECT_EQ(organiser.get("/admin").status, 303) << "the session ended";
}

TEST_P(AdminAccessTest, OnlyAnOperatorLogsInAndARevokedRoleEndsTheSession) {
    AdminPortal admin(GetParam());
    AdminClient player(admin.routes);
    EXPECT_FALSE(player.logIn(admin.player.email, AdminPortal::password));
    // The client stores whatever cookies the answers set, so a count of zero means that no session
    // was handed out.
    EXPECT_EQ(player.cookies.count("arrangor"), 0u);
    AdminClient wrong(admin.routes);
    EXPECT_FALSE(wrong.logIn(admin.organiser.email, "inte-rätt-123"));
    // The token of the login form is required like any form's.
    AdminClient forged(admin.routes);
    // The address and password are right, which leaves the missing token as the reason for the
    // 400.
    HttpResponse noToken =
        forged.post("/admin/logga-in",
                    {{"email", admin.organiser.email}, {"password", AdminPortal::password}}, false);
    EXPECT_EQ(noToken.status, 400);
    EXPECT_EQ(forged.cookies.count("arrangor"), 0u);

    AdminClient organiser(admin.routes);
    ASSERT_TRUE(organiser.logIn(admin.organiser.email, AdminPortal::password));
    EXPECT_EQ(organiser.get("/admin").status, 200);
    // The role is looked up on each request, not only at login: the same cookie is refused while
    // the role is gone and works again at once when it returns.
    ASSERT_TRUE(admin.portal.services->accounts.setOperator(admin.organiser.email, false));
    EXPECT_EQ(organiser.get("/admin").status, 303);
    ASSERT_TRUE(admin.portal.services->accounts.setOperator(admin.organiser.email, true));
    EXPECT_EQ(organiser.get("/admin").status, 200);
    // Disabling the account shuts out a live session in the same way, though the role is still
    // there.
    ASSERT_TRUE(admin.portal.services->accounts.setDisabled(admin.organiser.email, true));
    EXPECT_EQ(organiser.get("/admin").status, 303);
    ASSERT_TRUE(admin.portal.services->accounts.setDisabled(admin.organiser.email, false));

    // One second past the lifetime. The account is enabled and an operator again by now, so only
    // the session's age can explain the redirect.
    admin.portal.clock.time += operatorSessionLifetime + 1;
    EXPECT_EQ(organiser.get("/admin").status, 303) << "the session expired";

    AuditLog audit(*admin.portal.database, admin.portal.clock);
    // The failed logins above must leave no line, so the organiser's single successful login is
    // all the log holds.
    std::vector<AuditEntry> lines = audit.latest();
    ASSERT_EQ(lines.size(), 1u) << "one login";
    EXPECT_EQ(lines[0].actor, admin.organiser.email);
    EXPECT_EQ(lines[0].action, "loggade in");
}

TEST_P(AdminAccessTest, TheHealthPageShowsTheDatabaseAndWhatWaits) {
    AdminPortal admin(GetParam());
    Services& services = *admin.portal.services;
    // One unsent mail, one score and one attached record give the page something to count; the two
    // accounts are those AdminPortal makes.
    services.outbox.send({"kalle@example.se", "Ditt pris", "Grattis"});
    long long score = services.scores.record(admin.player, scoreFacts(1230)).id;
    services.records.attach(score, admin.player.id, "a record");
    AdminClient organiser(admin.routes);
    ASSERT_TRUE(organiser.logIn(admin.organiser.email, AdminPortal::password));
    HttpResponse page = organiser.get("/admin/drift");
    EXPECT_EQ(page.status, 200);
    // The engine's name follows the test parameter and the schema number comes from the
    // migrations, so a new migration needs no change here.
    for (const std::string& text :
         {std::string(GetParam() == Engine::sqlite ? "SQLite" : "PostgreSQL") + ", schema " +
              std::to_string(latestSchemaVersion()) + ", svarar",
          std::string("2 konton, 1 poäng"), std::string("1 väntar, 0 pågår"),
          std::string("1 skrivna väntar"), std::string("Ditt pris")}) {
        EXPECT_NE(page.body.find(text), std::string::npos) << text;
    }
}

TEST(SecondFactor, CodesAreThoseOfTheStandardsExample) {
    // RFC 6238's SHA-1 secret "12345678901234567890", in base32; its codes' last six digits.
    const std::string secret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
    // Codes change every 30 seconds, so second 59 belongs to step 59 / 30 = 1, the last second
    // before step 2.
    EXPECT_EQ(totpCode(secret, 59), "287082");
    EXPECT_EQ(totpCode(secret, 1111111109), "081804");
    EXPECT_EQ(totpCode(secret, 2000000000), "279037");
    // The space and the exclamation mark are outside the base32 alphabet; the result is then
    // empty, so it may be dereferenced only for a valid secret.
    EXPECT_FALSE(totpCode("not base32!", 59));
}

TEST_P(AdminAccessTest, AnOperatorWithASecondFactorLogsInOnlyWithTheCurrentCodeOnce) {
    AdminPortal admin(GetParam());
    SecondFactor second(*admin.portal.database, admin.portal.clock);
    // From here on the password alone no longer logs the organiser in.
    std::string secret = second.issue(admin.organiser.id);
    std::string code = *totpCode(secret, admin.portal.clock.time);
    // Makes a new client for each attempt, so no cookie from an earlier one helps, and returns the
    // bare status: 303 for a login, 400 for a refusal, 429 when the limit is reached.
    auto logIn = [&](const std::string& typed) {
        AdminClient organiser(admin.routes);
        organiser.get("/admin/logga-in");
        HttpResponse answer =
            organiser.post("/admin/logga-in", {{"email", admin.organiser.email},
                                               {"password", AdminPortal::password},
                                               {"code", typed}});
        return answer.status;
    };
    EXPECT_EQ(logIn(""), 400);
    // Picks another wrong code in the rare case that the current one is 000000.
    EXPECT_EQ(logIn(code == "000000" ? "000001" : "000000"), 400);
    EXPECT_EQ(logIn(code), 303);
    EXPECT_EQ(logIn(code), 400) << "a code opens once";
    // Moves the clock one whole step, so the secret gives a new code that has not been used.
    admin.portal.clock.time += 30;
    EXPECT_EQ(logIn(*totpCode(secret, admin.portal.clock.time)), 303);
    for (int guess = 0; guess < 10; ++guess) logIn("123456");
    // The code of the current step is already spent, so the next step's is typed. The 429 in place
    // of a 400 shows that the limit answers.
    EXPECT_EQ(logIn(*totpCode(secret, admin.portal.clock.time + 30)), 429)
        << "ten wrong codes an hour";
    // The clock has not moved since the 429, so the wrong codes counted before do not hold back a
    // login once the second factor is gone.
    second.remove(admin.organiser.id);
    EXPECT_EQ(logIn(""), 303) << "without a second factor, the password alone";
}

// Runs the parameterized tests once for each engine, with engineName supplying the ending of the
// test names.
INSTANTIATE_TEST_SUITE_P(Engines, AdminAccessTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

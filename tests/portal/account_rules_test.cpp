// SPDX-License-Identifier: GPL-3.0-or-later
// The rules that keep accounts their owners': login limits that cannot lock the owner out,
// mail limits, reset links, passwords and names, on each engine.
#include <gtest/gtest.h>

#include "portal/http/submission_endpoint.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

using namespace std::string_literals;

// Every test runs once per engine, on a portal of its own. The limits are set low so that a
// handful of calls reaches them.
class AccountRulesTest : public ::testing::TestWithParam<Engine> {
  protected:
    AccountRulesTest() : portal(GetParam()), services(*portal.services) {
        // The three login limits are spaced so that each can be met alone: 2 for an account from
        // one address, 4 for an account from all addresses, 6 for an address over all accounts.
        // They are changed after the services exist, so the services must read the settings when
        // asked, not copy them at the start.
        portal.settings.logins.perAccount.limit = 4;
        portal.settings.logins.perAccountAddress.limit = 2;
        portal.settings.logins.perAddress.limit = 6;
        // A visitor may cause 3 mails and an inbox receive 2, so a test can fill the inbox limit
        // and still have room under the visitor's.
        portal.settings.mailsPerAddress.limit = 3;
        portal.settings.mailsPerRecipient.limit = 2;
        portal.addAccount("anna@example.se", "GurkaTraktor47");
    }

    GatedLogin login(const std::string& password, const std::string& address,
                     const std::string& email = "anna@example.se") {
        // As the server does: a login held back is asked again once its pause is over.
        for (;;) {
            try {
                return services.logins.login(email, password, address);
            } catch (const HeldBack& held) {
                // The pause is only added up on the test clock and nothing sleeps. Tests compare
                // this sum to tell a slowed login from one answered at once.
                portal.clock.paused += held.pause.count();
            }
        }
    }

    // The mails the worker writes from what is queued now.
    std::vector<OutboxEntry> mails() {
        // Requests only queue their mail; the outbox shows it after the worker has run. The list
        // keeps mails of earlier calls, with the newest first.
        services.mailWorker.runOnce();
        return services.outbox.list();
    }

    // Gives an empty string when there is no mail or the newest has no link. The token is the 43
    // characters after "token=", which is itself 6 long. Call it straight after the request whose
    // link is wanted, since a later mail takes the front place.
    std::string tokenOfNewestMail() {
        std::vector<OutboxEntry> all = mails();
        if (all.empty()) return "";
        const std::string& body = all.front().mail.body;
        std::size_t at = body.find("token=");
        if (at == std::string::npos) return "";
        return body.substr(at + 6, 43);
    }

    // `services` refers to an object `portal` owns, so `portal` must be declared first.
    TestPortal portal;
    Services& services;
};

TEST_P(AccountRulesTest, GuessesFromElsewhereSlowThenStopStrangersButNotTheOwner) {
    const std::string home = "198.51.100.10";
    // This successful login is what makes the address the owner's; without it the login from home
    // further down would be treated as a stranger's.
    ASSERT_EQ(login("GurkaTraktor47", home).login.result, LoginResult::ok);

    // Two wrong passwords per stranger's address, from ever new addresses.
    int answered = 0;
    // Four addresses with two guesses each make 8, twice the account's limit of 4. The refused
    // third tries cannot count towards the account: three strangers would then have brought it to
    // 9, and the fourth one's guesses would be refused instead of answered.
    for (int i = 0; i < 4; ++i) {
        std::string stranger = "203.0.113." + std::to_string(i);
        for (int attempt = 0; attempt < 2; ++attempt) {
            GatedLogin guess = login("fel" + std::to_string(i), stranger);
            EXPECT_FALSE(guess.refused) << i;
            answered += guess.login.result == LoginResult::wrongPassword;
        }
        GatedLogin third = login("fel", stranger);
        EXPECT_TRUE(third.refused) << "the account and address pair is over its limit";
        EXPECT_GT(third.retryAfter, 0);
    }
    EXPECT_EQ(answered, 8);
    // Taken after the guessing, so that the owner's login can be shown to add no pause of its own.
    long long pausedBefore = portal.clock.paused;
    EXPECT_GT(pausedBefore, 0) << "guesses past the account's limit are slowed";

    // Twice the account's limit: strangers are refused, even with the right password.
    GatedLogin stranger = login("GurkaTraktor47", "203.0.113.99");
    // This address has made no attempt before, so neither its own limit nor the pair's can be the
    // cause; the account's is.
    EXPECT_TRUE(stranger.refused);
    EXPECT_LE(stranger.retryAfter, 3600);
    // The owner's own address goes on, unslowed.
    GatedLogin owner = login("GurkaTraktor47", home);
    EXPECT_FALSE(owner.refused);
    EXPECT_EQ(owner.login.result, LoginResult::ok);
    // The sum of pauses is unchanged: the owner was not held back even once, though the account is
    // far over its limit.
    EXPECT_EQ(portal.clock.paused, pausedBefore);

    // The next hour everyone starts afresh.
    portal.clock.time += 3600;
    // The same address and password that were refused before the hour passed.
    EXPECT_EQ(login("GurkaTraktor47", "203.0.113.99").login.result, LoginResult::ok);
}

// Each guess names another account, so the limits per account and per pair stay at one and only
// the limit of 6 per address can stop the seventh login.
TEST_P(AccountRulesTest, OneAddressGuessingAtManyAccountsIsStoppedAndIpv6CountsBySlash64) {
    for (int i = 0; i < 6; ++i) {
        // Only the last group changes, so all six share the prefix 2001:db8:1:2 and count as one
        // address.
        std::string address = "2001:db8:1:2::" + std::to_string(i + 1);
        GatedLogin guess = login("fel", address, "nummer" + std::to_string(i) + "@example.se");
        EXPECT_FALSE(guess.refused) << i;
        // Guesses at accounts that do not exist count as well; otherwise the login below would be
        // let through.
        EXPECT_EQ(guess.login.result, LoginResult::unknownAccount);
    }
    EXPECT_TRUE(login("GurkaTraktor47", "2001:db8:1:2:ffff::1").refused) << "the same /64";
    // The fourth group is 3 instead of 2, which makes it another /64 with a count of its own.
    EXPECT_EQ(login("GurkaTraktor47", "2001:db8:1:3::1").login.result, LoginResult::ok);
}

TEST_P(AccountRulesTest, MailLimitsCountOnlyValidRequestsAndKeepInboxesFromFloods) {
    Registration& registration = services.registration;
    const std::string visitor = "192.0.2.7";
    // The last one holds a line break, after which a mail header would begin. Four bad addresses,
    // each used twice, make 8 requests from a visitor allowed 3, so none of them may count.
    for (const char* junk : {"", "no address", "a@b@c", "anna@example.se\nBcc: x@y.se"}) {
        EXPECT_FALSE(registration.requestReset(junk, visitor).tooMany) << junk;
        EXPECT_FALSE(registration.signUp({junk, "GurkaTraktor47", "X"}, visitor).mail.tooMany);
    }
    EXPECT_TRUE(mails().empty());
    // Two mails to one inbox an hour, from however many visitors; a third is not sent but
    // answered alike.
    for (const char* from : {"192.0.2.7", "192.0.2.8", "192.0.2.9"}) {
        // The third request finds the inbox at its limit of 2, yet the visitor is told nothing of
        // it. The first of the three also uses up one of the 3 requests of 192.0.2.7.
        EXPECT_FALSE(registration.requestReset("anna@example.se", from).tooMany) << from;
    }
    EXPECT_EQ(mails().size(), 2u);
    // The visitor's own limit is the 429.
    EXPECT_FALSE(registration.requestReset("bertil@example.se", visitor).tooMany);
    // Neither this address nor the one before has an account, but both requests count: with the
    // one for anna they fill the visitor's 3, and the next is refused.
    EXPECT_FALSE(registration.requestReset("cecilia@example.se", visitor).tooMany);
    MailAnswer over = registration.requestReset("david@example.se", visitor);
    EXPECT_TRUE(over.tooMany);
    EXPECT_GT(over.retryAfter, 0);
    EXPECT_TRUE(
        registration.signUp({"erik@example.se", "GurkaTraktor47", "Erik"}, visitor).mail.tooMany);
    // The limit is checked before the account is created, so a refused sign-up leaves nothing
    // behind and can be repeated later.
    EXPECT_FALSE(services.accounts.find("erik@example.se")) << "refused before it is made";
}

TEST_P(AccountRulesTest, ThePortalSendsNoMoreMailsAnHourThanItsLimitFromHoweverManyVisitors) {
    // Every visitor and inbox below is used once, so the smaller limits stay out of play and only
    // the total can hold mails back.
    portal.settings.mailsInAll.limit = 3;
    for (int i = 0; i < 5; ++i) {
        std::string visitor = "192.0.2." + std::to_string(20 + i);
        std::string inbox = "person" + std::to_string(i) + "@example.se";
        EXPECT_FALSE(
            services.registration.signUp({inbox, "GurkaTraktor47", "P"}, visitor).mail.tooMany)
            << "answered as if sent: " << i;
    }
    // Five sign-ups were answered alike but only three mails written: reaching the total is not
    // shown to the visitor, unlike the visitor's own limit.
    EXPECT_EQ(mails().size(), 3u);
}

TEST_P(AccountRulesTest, HalfThePortalsMailsAreKeptForConfirmationAndResetAndACapIsTold) {
    // Half of 4 is 2: mails of kind `other` stop there, while those of kind `account` may use what
    // is left up to 4.
    portal.settings.mailsInAll.limit = 4;
    std::vector<std::string> warnings;
    services.mailLimits.onCapReached(
        [&warnings](const std::string& warning) { warnings.push_back(warning); });
    // Each number stands for a new visitor and a new inbox, so a skip can only come from the limit
    // over all mails.
    auto permit = [&](int visitor, MailKind kind) {
        return services.mailLimits.permit("192.0.2." + std::to_string(visitor),
                                          "inbox" + std::to_string(visitor) + "@example.se", kind);
    };
    // A flood of challenges stops at half the limit...
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(permit(10 + i, MailKind::other), i < 2 ? MailPermit::send : MailPermit::skip)
            << i;
    // Three mails were skipped (i = 2, 3 and 4) but gave one warning.
    ASSERT_EQ(warnings.size(), 1u) << "told once an hour";
    // ...and the new players still get their links, up to the whole limit.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(permit(20 + i, MailKind::account), i < 2 ? MailPermit::send : MailPermit::skip)
            << i;
    // Two account mails brought the total to 4 and the third was skipped. That gives a second
    // warning within the hour, as the two kinds are told of separately.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(services.mailLimits.capped().account, 1);
    EXPECT_EQ(services.mailLimits.capped().other, 3);
    EXPECT_NE(warnings.back().find("1 confirmation or reset mails and 3 other mails were not sent"),
              std::string::npos)
        << warnings.back();
    // The counts of skipped mails go back to nothing with the limits, so the warning text is empty
    // again.
    portal.clock.time += 3600;
    EXPECT_EQ(cappedMailsWarning(services.mailLimits.capped()), "") << "a new hour";
    EXPECT_EQ(permit(30, MailKind::account), MailPermit::send);
}

TEST_P(AccountRulesTest, AnAddressWithAnAccountSignsUpAsANewOneWould) {
    Registration& registration = services.registration;
    // The capitals must not hide that the address is taken. The answer is the one a free address
    // would get, so the form does not reveal who has an account.
    SignUpResult taken =
        registration.signUp({"ANNA@example.se", "annat-Hus-4711", "Anna 2"}, "192.0.2.1");
    EXPECT_EQ(taken.problem, AccountProblem::none);
    EXPECT_FALSE(taken.mail.tooMany);
    EXPECT_TRUE(mails().empty()) << "a confirmed owner gets no new link";
    // The password given at the second sign-up must not replace the owner's.
    EXPECT_EQ(services.accounts.login("anna@example.se", "GurkaTraktor47").result, LoginResult::ok);
}

TEST_P(AccountRulesTest, APasswordChangeEndsEveryResetLinkAndTellsTheOwner) {
    Registration& registration = services.registration;
    registration.requestReset("anna@example.se", "192.0.2.1");
    // Read before the second request, because the newest mail would otherwise be the second one's.
    std::string older = tokenOfNewestMail();
    registration.requestReset("anna@example.se", "192.0.2.1");
    std::string newer = tokenOfNewestMail();
    ASSERT_NE(older, newer);
    // The newer link is used first, so the older one fails because of the password change and not
    // because a newer link was asked for.
    EXPECT_EQ(registration.resetPassword(newer, "nyttlösen1"), ResetResult::done);
    EXPECT_EQ(registration.resetPassword(older, "nyttlösen2"), ResetResult::badToken);
    EXPECT_EQ(services.accounts.login("anna@example.se", "nyttlösen1").result, LoginResult::ok);
    std::vector<OutboxEntry> all = mails();
    ASSERT_FALSE(all.empty());
    // The two requests had already filled this inbox's limit of 2, so the notice of the change is
    // not held back by it.
    EXPECT_EQ(all.front().mail.recipient, "anna@example.se");
    EXPECT_EQ(all.front().mail.subject, "Ditt lösenord är bytt");
}

TEST_P(AccountRulesTest, ADisabledAccountCannotReset) {
    Registration& registration = services.registration;
    registration.requestReset("anna@example.se", "192.0.2.1");
    // The link is made while the account is still enabled; what is tested is that disabling it
    // stops a link already sent.
    std::string token = tokenOfNewestMail();
    ASSERT_FALSE(token.empty());
    services.accounts.setDisabled("anna@example.se", true);
    EXPECT_EQ(registration.resetPassword(token, "nyttlösen1"), ResetResult::badToken);
    services.accounts.setDisabled("anna@example.se", false);
    // The old password works once the account is enabled again, so the refused reset changed
    // nothing.
    EXPECT_EQ(services.accounts.login("anna@example.se", "GurkaTraktor47").result, LoginResult::ok);
}

TEST_P(AccountRulesTest, PasswordsTooEasyToGuessAreRefused) {
    struct Case {
        const char* password;
        AccountProblem problem;
    };
    // Repeats, runs up and down, common words, words with digits in place of letters, and the
    // address itself. "kort" gets `badPassword` instead of `weakPassword`, so the two reasons must
    // stay distinct.
    const Case cases[] = {
        {"aaaaaaaa", AccountProblem::weakPassword},  {"12345678", AccountProblem::weakPassword},
        {"87654321", AccountProblem::weakPassword},  {"abcdefgh", AccountProblem::weakPassword},
        {"password", AccountProblem::weakPassword},  {"PassWord", AccountProblem::weakPassword},
        {"password1", AccountProblem::weakPassword}, {"qwerty123!", AccountProblem::weakPassword},
        {"bo@ex.se", AccountProblem::weakPassword},  // the address itself
        {"12121212", AccountProblem::weakPassword},  {"abcabcab", AccountProblem::weakPassword},
        {"passw0rd", AccountProblem::weakPassword},  {"P@ssw0rd1", AccountProblem::weakPassword},
        {"1etmein!", AccountProblem::weakPassword},  {"mon5ter77", AccountProblem::weakPassword},
        {"kort", AccountProblem::badPassword},       {"Xk9#mQ2!Xk9#mQ2!", AccountProblem::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(services.accounts.checkNewPassword("bo@ex.se", c.password), c.problem)
            << c.password;
        if (c.problem != AccountProblem::none) {
            EXPECT_EQ(services.accounts.create({"bo@ex.se", c.password, "Bo"}).problem, c.problem)
                << c.password;
        }
    }
    EXPECT_EQ(services.accounts.create({"bo@ex.se", "Vildhallon-Grus", "Bo"}).problem,
              AccountProblem::none);
    services.registration.requestReset("anna@example.se", "192.0.2.1");
    std::string token = tokenOfNewestMail();
    // Both refusals and the accepted password use one token, so a player can correct a weak choice
    // without asking for a new mail.
    EXPECT_EQ(services.registration.resetPassword(token, "password"), ResetResult::weakPassword);
    EXPECT_EQ(services.registration.resetPassword(token, "anna@example.se"),
              ResetResult::weakPassword);
    EXPECT_EQ(services.registration.resetPassword(token, "nyttlösen1"), ResetResult::done)
        << "a refused password does not use up the link";
}

// What an online guesser tries within a million guesses: Swedish words and names, the game's
// and the portal's own, seasons and years, keyboard runs, dates, each with the usual capital
// and digits. Refused at sign-up and at a reset alike; passphrases and random ones pass.
TEST_P(AccountRulesTest, TheEstimatorRefusesWhatAMillionGuessesFind) {
    const char* guessable[] = {
        "losenord",    "Losenord1",  "Lösenord!",  "hemligt123", "Hemligt!",   "Sommar2027",
        "Vinter2026!", "Midsommar1", "asdf1234",   "Qwerty12",   "Aa123456",   "123456789a",
        "19900101",    "anna1990",   "Tankrusch1", "brisko12",   "Brisko2026", "Telvo2027",
        "mjolk123",    "Mjölkbil1",  "Kärlek123",  "karlek123",  "blåbär123",  "Fotboll10",
        "Hammarby1",   "Stockholm1", "Sverige123", "hejhej123",  "Kalle123",   "Pelle1234",
        "iloveyou1",   "bo@ex.se1",
    };
    for (const char* password : guessable) {
        EXPECT_LT(services.passwordPolicy.guessBits(password, "bo@ex.se"), fewestGuessBits)
            << password;
        EXPECT_EQ(services.accounts.checkNewPassword("bo@ex.se", password),
                  AccountProblem::weakPassword)
            << password;
    }
    const char* strong[] = {
        "GurkaTraktor47", "Vildhallon-Grus", "kvarn-Sten-7491", "tre gula bilar",
        "mormors-kaffe7", "Kanelbulle-88",   "nyttlösen1",      "Xk9#mQ2!Xk9#mQ2!",
    };
    for (const char* password : strong) {
        // A password that reaches `fewestGuessBits` exactly is accepted; only those below it are
        // weak.
        EXPECT_GE(services.passwordPolicy.guessBits(password, "bo@ex.se"), fewestGuessBits)
            << password;
        EXPECT_EQ(services.accounts.checkNewPassword("bo@ex.se", password), AccountProblem::none)
            << password;
    }
    services.registration.requestReset("anna@example.se", "192.0.2.1");
    std::string token = tokenOfNewestMail();
    // The reset applies the same estimate as the sign-up, and the link survives the refusal for
    // the next line.
    EXPECT_EQ(services.registration.resetPassword(token, "Sommar2027"), ResetResult::weakPassword);
    EXPECT_EQ(services.registration.resetPassword(token, "kvarn-Sten-7491"), ResetResult::done);
}

TEST_P(AccountRulesTest, NamesRefuseControlAndBidiCharacters) {
    struct Case {
        std::string name;
        bool accepted;
    };
    // The names are UTF-8, and letters beyond ASCII and emoji must pass. The NUL case needs the
    // `s` suffix: a plain literal would end at the NUL and test the acceptable name "nul".
    const Case cases[] = {
        {"Åsa Öberg", true},         {"Zoë 🐄", true},
        {"tab\there", false},        {"C1\u0085next", false},
        {"\u0080", false},           {"evil\u202Egnp.exe", false},  // right-to-left override
        {"mark\u200F", false},       {"isolate\u2066x\u2069", false},
        {"arabic\u061Cmark", false}, {"nul\0byte"s, false},
        {"Eve\u200Bx", false},       {"bom\uFEFF", false},  // zero width, byte order mark
        {"soft\u00ADhyphen", false}, {"line\u2028break", false},
        {"tag\U000E0041", false},    {"\u115F", false},  // hidden text, a blank filler
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkDisplayName(c.name) == AccountProblem::none, c.accepted) << c.name;
    }
}

TEST_P(AccountRulesTest, ANulByteInTheAddressIsNoAccountOnEitherEngine) {
    const std::string withNul = "anna@example.se\0tail"s;
    EXPECT_EQ(services.accounts.login(withNul, "GurkaTraktor47").result,
              LoginResult::unknownAccount);
    EXPECT_FALSE(services.accounts.find(withNul));
    // Creation gives `badEmail`, so such an address cannot get into the database, while the
    // lookups above just find no account.
    EXPECT_EQ(services.accounts.create({"bo@ex.se\0x"s, "GurkaTraktor47", "Bo"}).problem,
              AccountProblem::badEmail);
    services.registration.requestReset(withNul, "192.0.2.1");
    EXPECT_TRUE(mails().empty());
    std::string body = gameBody({withNul, "GurkaTraktor47"});
    // The endpoint works on the same services, which takes the address through the game's own
    // request as well as the direct calls.
    SubmissionEndpoint endpoint(
        {services.logins, services.scores, services.limits, portal.settings});
    SubmissionReply reply = endpoint.handle(body, "192.0.2.1");
    // The first line of the reply is the status, here 1 for an unknown account; the note is
    // printed on failure to show what the endpoint made of the request.
    EXPECT_EQ(reply.body.substr(0, 3), "1\r\n") << reply.note;
}

// Runs the whole suite on both engines, so a rule that depends on how one of them compares or
// stores text fails under that engine's name.
INSTANTIATE_TEST_SUITE_P(Engines, AccountRulesTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing

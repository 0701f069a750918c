// SPDX-License-Identifier: GPL-3.0-or-later
// Mail: through an SMTP relay (a small one of the test's own, over real SMTP on 127.0.0.1),
// and into the outbox when the relay cannot take it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "portal/service/site_texts.h"
#include "portal_process.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Collects six bits for each digit and writes a byte as soon as eight are there. Characters
// outside the alphabet are skipped, which covers line breaks and the "=" padding, so the caller
// must pass base64 text only. "SGVq" gives "Hej": S is 18 and G is 6, together 12 bits with the
// value 1158, and 1158 >> 4 is 72, the letter H; the 4 bits left over begin the next byte.
std::string decodeBase64Lines(const std::string& text) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0;
    unsigned value = 0;
    for (char c : text) {
        std::size_t digit = alphabet.find(c);
        if (digit == std::string::npos) continue;
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// Runs the relay as a helper process that is given a folder, and reads the mails back from the
// files mail-0.eml, mail-1.eml and so on that appear in it.
class SmtpRelay {
  public:
    // The parameter hides the member of the same name and has been moved from by the time the
    // helper starts, so this->folder is needed there.
    explicit SmtpRelay(std::string folder)
        : folder(std::move(folder)),
          process(TANKRUSCH_SMTP_RELAY, {this->folder}),
          port(process.port()) {}

    // Every mail the relay took: its recipients and its body, decoded.
    struct Received {
        std::string recipients;
        std::string subject;
        std::string body;
    };
    std::vector<Received> all();

    // The first mail the relay took, waiting a little for it.
    std::string firstMail() {
        std::string path = folder + "/mail-0.eml";
        // Up to 100 waits of 50 ms, about five seconds. If no mail comes, the file cannot be
        // opened and the result is an empty text, on which the caller's checks fail.
        for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The order of these three matters: members are initialised as declared, the process needs the
    // folder, and the port is asked of the running process.
    std::string folder;
    PythonHelper process;
    int port = 0;
};

// Reads the files again from number 0 at each call, so a later call returns the earlier mails
// first. The numbers have no gaps; the first one missing ends the list.
std::vector<SmtpRelay::Received> SmtpRelay::all() {
    std::vector<Received> mails;
    for (int i = 0;; ++i) {
        std::ifstream file(folder + "/mail-" + std::to_string(i) + ".eml");
        if (!file) return mails;
        std::stringstream text;
        text << file.rdbuf();
        std::string mail = text.str();
        Received received;
        // The relay puts the envelope above the message, a FROM line and then a TO line. The 4
        // skips the line break and "TO " to reach the address.
        std::size_t to = mail.find("\nTO ") + 4;
        received.recipients = mail.substr(to, mail.find('\n', to) - to);
        std::size_t subject = mail.find("Subject: =?UTF-8?B?");
        if (subject != std::string::npos) {
            // 19 is the length of the prefix just found, so the text from here to "?=" is the
            // base64 of the subject. A subject sent unencoded leaves the field empty.
            subject += 19;
            received.subject =
                decodeBase64Lines(mail.substr(subject, mail.find("?=", subject) - subject));
        }
        // The search for the blank line starts at the Subject header, because the envelope lines
        // end with a blank line too and the first one in the file would be the wrong one.
        received.body = decodeBase64Lines(mail.substr(mail.find("\n\n", mail.find("Subject:"))));
        mails.push_back(received);
    }
}

TEST(Mail, TheWorkerWritesARequestedMailAndTheRelayGetsIt) {
    std::string folder = ::testing::TempDir() + "/portal-smtp-" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SmtpRelay relay(folder);
    TestPortal portal(Engine::sqlite);
    SmtpSettings settings;
    settings.url = "smtp://127.0.0.1:" + std::to_string(relay.port);
    settings.tls = "none";
    settings.from = "portal@brisko.example";
    portal.settings.smtp = settings;
    // Built again because the first Services was made before the relay was set. The reference
    // below is taken afterwards, as the old object is gone.
    portal.services = std::make_unique<Services>(*portal.database, portal.clock, portal.settings);
    Services& services = *portal.services;
    services.accounts.create({"anna@example.se", "GurkaTraktor47", "Åsa", "", true});
    // Connected before the request is made, so that queuing the mail wakes the worker.
    services.outbox.onQueued([&] { services.mailWorker.wake(); });
    services.mailWorker.start();

    // The club's name beside the sender's address.
    ASSERT_TRUE(
        SiteTexts(*portal.database, services.listChanges).set(SiteText::senderName, "IK Mjölken"));
    EXPECT_FALSE(services.registration.requestReset("anna@example.se", "192.0.2.1").tooMany);
    // Sent by the worker's thread, after the request has had its answer.
    std::string received = relay.firstMail();
    // The mail's file can be there before the worker has taken the mail off the outbox, so the
    // thread is stopped before the outbox is read below.
    services.mailWorker.stop();
    // The envelope must be the very start of the file: rfind with position 0 looks nowhere else.
    EXPECT_EQ(received.rfind("FROM portal@brisko.example\nTO anna@example.se\n\n", 0), 0u)
        << received;
    EXPECT_NE(received.find("Subject: =?UTF-8?B?Tnl0dCBsw7ZzZW5vcmQ=?="), std::string::npos)
        << received;
    EXPECT_NE(received.find("Content-Type: text/plain; charset=UTF-8"), std::string::npos);
    // The name is not plain ASCII and goes into the header as an encoded word; the address after
    // it has to stay readable as it is.
    EXPECT_NE(received.find("\nFrom: =?UTF-8?B?SUsgTWrDtmxrZW4=?= <portal@brisko.example>\n"),
              std::string::npos)
        << received;
    // Without them many receiving servers take a mail for junk.
    EXPECT_NE(received.find("\nDate: "), std::string::npos) << received;
    std::size_t id = received.find("\nMessage-ID: <");
    ASSERT_NE(id, std::string::npos) << received;
    // "\nMessage-ID: <" is 14 characters and the id before the "@" is 32, which makes 46. The 15
    // characters from there are the domain of the sender's address with its "@".
    EXPECT_EQ(received.substr(id + 46, 15), "@brisko.example") << received;
    // The relay hands the message over with LF line ends.
    std::size_t headersEnd = received.find("\n\n", received.find("Subject:"));
    ASSERT_NE(headersEnd, std::string::npos) << received;
    std::string body = decodeBase64Lines(received.substr(headersEnd));
    // The body travels as base64, so its CRLF line ends survive although the relay writes the
    // message itself with LF.
    EXPECT_NE(body.find("Hej Åsa!\r\n"), std::string::npos) << body;
    EXPECT_NE(body.find("https://portal.example/reset?token="), std::string::npos) << body;
    EXPECT_TRUE(services.outbox.list().empty()) << "a sent mail leaves the outbox";
    std::filesystem::remove_all(folder);
}

// Refuses the first `refusals` mails.
class RefusingRelay final : public Relay {
  public:
    explicit RefusingRelay(int refusals) : refusals(refusals) {}
    // Gives the reason for a refusal, or nothing when the mail is taken. The counter goes down at
    // every call, so its start value less its present value is the number of deliveries tried.
    std::optional<std::string> deliver(const Mail& mail) override {
        if (refusals-- > 0) return "451 try again later";
        taken.push_back(mail);
        return std::nullopt;
    }
    int refusals;
    std::vector<Mail> taken;
};

TEST(Mail, ARefusedMailIsTriedAgainLaterAndKeptWithTheReasonWhenItNeverGoes) {
    TestPortal portal(Engine::sqlite);
    Outbox& outbox = portal.services->outbox;
    // The worker asks this to write mails that were only requested. The mails here are queued
    // complete, so it has none to give.
    auto noRequests = [](MailRequest, const std::string&) { return std::optional<Mail>(); };

    RefusingRelay flaky(2);
    MailWorker worker(outbox, noRequests, &flaky, portal.clock);
    outbox.send({"anna@example.se", "Hej", "Text"});
    // The count is of mails tried, not of mails sent: this one was refused and counts all the
    // same.
    EXPECT_EQ(worker.runOnce(), 1u);
    std::vector<OutboxEntry> waiting = outbox.list();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].failure, "451 try again later");
    EXPECT_EQ(worker.runOnce(), 0u) << "not due again at once";
    // The wait after the first failure. The second try is refused as well, which uses up the
    // relay's two refusals, and after the second wait the third try goes through.
    portal.clock.time += retryDelay(1);
    EXPECT_EQ(worker.runOnce(), 1u);
    EXPECT_TRUE(flaky.taken.empty());
    portal.clock.time += retryDelay(2);
    EXPECT_EQ(worker.runOnce(), 1u);
    ASSERT_EQ(flaky.taken.size(), 1u);
    EXPECT_EQ(flaky.taken[0].recipient, "anna@example.se");
    EXPECT_TRUE(outbox.list().empty());

    // More refusals than there will be tries, so this relay never takes a mail.
    RefusingRelay down(1000);
    MailWorker giving(outbox, noRequests, &down, portal.clock);
    outbox.send({"bertil@example.se", "Hej", "Text"});
    // Four hours pass in each round so that the next try falls due, and there are more rounds than
    // the worker makes attempts. The last rounds thus show that it has stopped trying.
    for (int i = 0; i < 20; ++i) {
        giving.runOnce();
        portal.clock.time += 4 * 3600;
    }
    // The counter fell by one for each try, so the difference from 1000 is the number of tries
    // made.
    EXPECT_EQ(down.refusals, 1000 - static_cast<int>(MailWorker::attempts));
    ASSERT_EQ(outbox.list().size(), 1u);
    EXPECT_EQ(outbox.list()[0].attempts, MailWorker::attempts);
    EXPECT_EQ(outbox.list()[0].failure, "451 try again later");
}

class PrizeMailTest : public ::testing::TestWithParam<Engine> {};

TEST_P(PrizeMailTest, EachWinnerAndFriendIsToldOnceAndARetrySendsOnlyWhatFailed) {
    // The engine is part of the name so that the two runs of this test do not share a folder and
    // count each other's mails.
    std::string folder = ::testing::TempDir() + "/portal-prize-smtp-" + std::to_string(getpid()) +
                         (GetParam() == Engine::sqlite ? "-sqlite" : "-postgresql");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SmtpRelay relay(folder);
    TestPortal portal(GetParam());
    PortalSettings settings = portal.settings;
    settings.smtp = SmtpSettings{"smtp://127.0.0.1:" + std::to_string(relay.port), "", "",
                                 "portal@brisko.example", "none"};
    // A second Services on the same database, with the relay in its settings; the accounts are
    // still added through the portal.
    Services services(*portal.database, portal.clock, settings);
    services.builds.add(11, 22, "1.0");

    // Anna and Bertil named each other; Cecilia a friend without an account; Dora, from
    // before addresses were asked for, a text nobody can mail.
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    Account bertil = portal.addAccount("bertil@example.se", "GurkaTraktor47");
    Account cecilia = portal.addAccount("cecilia@example.se", "GurkaTraktor47");
    Account dora = portal.addAccount("dora@example.se", "GurkaTraktor47");
    services.accounts.setReferrer(anna.id, "bertil@example.se");
    // Written in capitals on purpose: it must still lead to Anna's account, so that her two prizes
    // come in one mail.
    services.accounts.setReferrer(bertil.id, "ANNA@example.se");
    services.accounts.setReferrer(cecilia.id, "van@example.se");
    {
        // The inner block gives the leased connection back before the services go on using the
        // same database.
        auto sql = portal.database->lease();
        *sql << "UPDATE accounts SET referrer = 'Musse' WHERE id = :i", soci::use(dora.id);
    }
    long long start = portal.clock.time;
    long long id = services.competitions.create("Vårtävlingen", start, start + 100).value();
    // The first element names std::pair so that the type of the list can be deduced. The scores
    // fall in the order of the accounts, which makes the ranks 1 to 4.
    for (auto [account, score] :
         {std::pair{anna, 900}, {bertil, 800}, {cecilia, 700}, {dora, 600}}) {
        services.scores.record(account, scoreFacts(score));
    }
    // Moved to the end of the competition, which has to be over before it is closed.
    portal.clock.time = start + 100;
    ASSERT_EQ(services.results.close(id).outcome, CloseOutcome::closed);
    Competition competition = services.competitions.find(id).value();
    std::vector<Winner> winners = services.results.winners(competition);

    // The stream is a temporary and closes at the end of the statement, so the address is in the
    // file before the first mail is sent.
    std::ofstream(folder + "/refuse") << "van@example.se\n";
    PrizeMailReport first = services.prizeMails.send(competition, winners);
    EXPECT_EQ(first.sent, 4);
    EXPECT_EQ(first.failed, 1);
    std::vector<SmtpRelay::Received> mails = relay.all();
    ASSERT_EQ(mails.size(), 4u);
    std::vector<std::string> recipients;
    for (const auto& mail : mails) recipients.push_back(mail.recipients);
    // The mails go out in the order of the ranks.
    EXPECT_EQ(recipients, (std::vector<std::string>{"anna@example.se", "bertil@example.se",
                                                    "cecilia@example.se", "dora@example.se"}));
    EXPECT_EQ(mails[0].subject, "Du har vunnit i Vårtävlingen!");
    EXPECT_NE(mails[0].body.find("plats 1 i Vårtävlingen"), std::string::npos) << mails[0].body;
    EXPECT_NE(mails[0].body.find("Spelare bertil@example.se kom på plats 2"), std::string::npos)
        << "one mail tells Anna both what she won and what her friend won her: " << mails[0].body;

    // From here the relay takes van's mail too, and the retry may send that one alone: the four
    // sent before are counted but not repeated.
    std::filesystem::remove(folder + "/refuse");
    PrizeMailReport retry = services.prizeMails.send(competition, winners);
    EXPECT_EQ(retry.sent, 1);
    EXPECT_EQ(retry.sentBefore, 4);
    mails = relay.all();
    ASSERT_EQ(mails.size(), 5u);
    // relay.all() starts again at the first mail, so the one from the retry is at index 4.
    EXPECT_EQ(mails[4].recipients, "van@example.se");
    EXPECT_EQ(mails[4].subject, "Du har vunnit ett pris i Vårtävlingen!");
    EXPECT_NE(mails[4].body.find("Spelare cecilia@example.se kom på plats 3"), std::string::npos)
        << mails[4].body;

    PrizeMailReport third = services.prizeMails.send(competition, winners);
    // Nobody is left to tell, so nothing is sent, and the relay still holds five mails.
    EXPECT_EQ(third.sent, 0);
    EXPECT_EQ(third.sentBefore, 5);
    EXPECT_EQ(relay.all().size(), 5u);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Engines, PrizeMailTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

TEST(PrizeMail, AFriendNamedByTwoWinnersIsToldOfOnePrizeOnce) {
    Competition competition;
    competition.name = "Vintern";
    Prize prize{"van@example.se", "Vännen", std::nullopt, {}};
    // Ranks 1 and 3 differ from the positions 0 and 1 in the list, so a text that numbered the
    // friends by position would not match.
    for (int rank : {1, 3}) {
        Winner winner;
        winner.rank = rank;
        winner.displayName = "Vinnare " + std::to_string(rank);
        prize.friends.push_back(winner);
    }
    std::string body = prizeMail(competition, prize).body;
    EXPECT_NE(body.find("Vinnare 1 kom på plats 1"), std::string::npos) << body;
    EXPECT_NE(body.find("Vinnare 3 kom på plats 3"), std::string::npos) << body;
    std::string sentence = "vinner du därför också ett pris";
    ASSERT_NE(body.find(sentence), std::string::npos) << body;
    // The second search begins one character after the first hit. Finding nothing there proves
    // that the sentence stands in the mail once, although two winners are named.
    EXPECT_EQ(body.find(sentence, body.find(sentence) + 1), std::string::npos) << body;
}

}  // namespace
}  // namespace tankrusch::portal::testing

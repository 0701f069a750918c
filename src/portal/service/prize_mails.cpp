// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/prize_mails.h"

#include "portal/service/text.h"

namespace tankrusch::portal {

// Turns a competition's winners into one prize per person, writes each person's mail and sends the
// mails not sent before. prizesOf merges by case-folded address, prizeMail makes the text, and
// send asks told before each mail and adds a row to prize_mails after it. That table is what a
// later run goes by, so the key must be folded the same way when it is looked up and when it is
// stored.
std::vector<Prize> prizesOf(const std::vector<Winner>& winners) {
    std::vector<Prize> prizes;
    auto prizeFor = [&](const std::string& address, const std::string& name) -> Prize& {
        std::string key = foldCase(address);
        for (Prize& prize : prizes) {
            if (foldCase(prize.address) == key) {
                // Someone first listed without a name gets the first name that a later mention
                // brings.
                if (prize.name.empty()) prize.name = name;
                return prize;
            }
        }
        prizes.push_back({address, name, std::nullopt, {}});
        // The reference holds only until the next push_back may move the vector, so callers use it
        // at once.
        return prizes.back();
    };
    // Places go in before friends, so winners keep their order and friends who did not win come
    // after them. If A is first and named B, and B is second and named C, the result is A, B with
    // both a place and A as friend, then C with only B as friend.
    for (const Winner& winner : winners)
        prizeFor(winner.email, winner.displayName).placing = winner;
    for (const Winner& winner : winners) {
        // Nobody wins a second prize by naming their own address, in whatever case it is written.
        if (!winner.referrerReachable || foldCase(winner.referrer) == foldCase(winner.email))
            continue;
        std::string name = winner.referrerAccount ? winner.referrerAccount->displayName : "";
        prizeFor(winner.referrer, name).friends.push_back(winner);
    }
    return prizes;
}

Mail prizeMail(const Competition& competition, const Prize& prize, const std::string& signature) {
    std::string body = "Hej" + (prize.name.empty() ? std::string() : " " + prize.name) + "!\n\n";
    if (prize.placing) {
        body += "Grattis! Du kom på plats " + std::to_string(prize.placing->rank) + " i " +
                competition.name + " i Telvo Tankrusch! med " +
                std::to_string(prize.placing->score) + " poäng, och det ger dig ett pris.\n\n";
    }
    for (const Winner& friendWinner : prize.friends) {
        body += friendWinner.displayName + " kom på plats " + std::to_string(friendWinner.rank) +
                " i " + competition.name +
                " och har berättat att det var du som tipsade om "
                "spelet.\n\n";
    }
    // Once, however many winners named the friend: it is one prize.
    if (!prize.friends.empty())
        body += "Enligt tävlingsreglerna vinner du därför också ett pris.\n\n";
    body += "Vi hör snart av oss om hur du får ditt pris.\n\n" + signature + "\n";
    // For someone with both a place and friends, the place decides the subject.
    std::string subject = prize.placing ? "Du har vunnit i " + competition.name + "!"
                                        : "Du har vunnit ett pris i " + competition.name + "!";
    return {prize.address, subject, body};
}

PrizeMails::PrizeMails(Database& database, Mailer& mailer, WallClock& clock)
    : database(database), mailer(mailer), clock(clock) {}

// The key must already be folded, as send does; an address as typed could miss its row.
bool PrizeMails::told(long long competitionId, const std::string& key) {
    long long count = 0;
    database.read([&](soci::session& sql) {
        sql << "SELECT COUNT(*) FROM prize_mails WHERE competition_id = :c AND recipient_key = :k",
            soci::use(competitionId), soci::use(key), soci::into(count);
    });
    return count > 0;
}

PrizeMailReport PrizeMails::send(const Competition& competition,
                                 const std::vector<Winner>& winners) {
    PrizeMailReport report;
    std::string signature = readSiteText(database, SiteText::mailSignature);
    for (const Prize& prize : prizesOf(winners)) {
        std::string key = foldCase(prize.address);
        if (told(competition.id, key)) {
            ++report.sentBefore;
            continue;
        }
        // A failed mail leaves no row, so the next run tries it again, and the loop goes on to the
        // other people.
        if (!mailer.send(prizeMail(competition, prize, signature))) {
            ++report.failed;
            continue;
        }
        // The row is written after the mailer has taken the mail; written first, it would make a
        // later run skip someone whose mail failed.
        long long id = competition.id, now = clock.now();
        database.write([&](soci::session& sql) {
            sql << "INSERT INTO prize_mails (competition_id, recipient_key, sent_at)"
                   " VALUES (:c, :k, :t)",
                soci::use(id), soci::use(key), soci::use(now);
        });
        ++report.sent;
    }
    return report;
}

}  // namespace tankrusch::portal

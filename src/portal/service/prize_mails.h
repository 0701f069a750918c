// SPDX-License-Identifier: GPL-3.0-or-later
// The mails that tell a closed competition's winners and the friends they named that they
// have won. Each person is told once per competition, in one mail that says all they won
// (a winner may also be the friend of another winner); who has been told is kept, so that
// sending again after a failure sends only the mails still missing.
#pragma once

#include <string>
#include <vector>

#include "portal/service/competition_results.h"
#include "portal/service/mailer.h"
#include "portal/service/site_texts.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

struct PrizeMailReport {
    int sent = 0;
    int sentBefore = 0;  // people told by an earlier run
    int failed = 0;      // left for the next run
};

class PrizeMails {
  public:
    PrizeMails(Database& database, Mailer& mailer, WallClock& clock);

    PrizeMailReport send(const Competition& competition, const std::vector<Winner>& winners);

  private:
    bool told(long long competitionId, const std::string& key);

    Database& database;
    Mailer& mailer;
    WallClock& clock;
};

// What one person won in a competition.
struct Prize {
    std::string address;
    std::string name;               // empty when the person has no account
    std::optional<Winner> placing;  // their own place among the winners
    std::vector<Winner> friends;    // the winners who named them
};

// The people to tell, in the order of the winners' ranks.
std::vector<Prize> prizesOf(const std::vector<Winner>& winners);
// The Swedish mail for one of them, ending in the club's signature.
Mail prizeMail(const Competition& competition, const Prize& prize,
               const std::string& signature = siteTextInfo(SiteText::mailSignature).builtIn);

}  // namespace tankrusch::portal

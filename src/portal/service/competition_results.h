// SPDX-License-Identifier: GPL-3.0-or-later
// A competition's result: its winners, chosen when the period is over, and the friend each
// winner named (the competition rules give that friend a prize too).
//
// The winners are the competition's number of best accounts (ten unless the operator set
// another) by their best listed score of the period, the
// earlier of two equal scores ahead; flagged and rejected scores and disabled accounts never
// count. `close` fixes them once, with the time: from then on they are read as stored, so a
// later decision on a score changes nothing until the operator re-opens the result.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "portal/service/accounts.h"
#include "portal/service/competitions.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

struct Winner {
    int rank = 0;
    long long accountId = 0;
    std::string displayName;
    std::string email;
    long long scoreId = 0;
    long long score = 0;
    long long submittedAt = 0;
    // As the account gave it: an address, or the free text of an account made before the
    // sign-up asked for an address.
    std::string referrer;
    bool referrerReachable = false;          // the referrer is an e-mail address
    std::optional<Account> referrerAccount;  // the friend's own account, when there is one
};

enum class CloseOutcome { closed, alreadyClosed, notEnded, unknown };
enum class ReopenOutcome { reopened, notClosed, unknown };

struct Closing {
    CloseOutcome outcome = CloseOutcome::unknown;
    std::optional<Competition> competition;  // as it is afterwards
};

class CompetitionResults {
  public:
    CompetitionResults(Database& database, CompetitionService& competitions,
                       AccountService& accounts, WallClock& clock);

    // The stored winners of a closed competition; else the ones as they stand now.
    std::vector<Winner> winners(const Competition& competition);
    // Fixes the winners of a competition whose period has ended; a closed one stays as it is.
    Closing close(long long competitionId);
    // Drops the fixed result, keeping the reason and the time it had been fixed.
    ReopenOutcome reopen(long long competitionId, const std::string& reason);
    // True while the account's referrer decides a result: a competition in which it has a
    // listed score has ended and its result is not fixed yet.
    bool referrerHeld(long long accountId);

  private:
    std::vector<Winner> stored(long long competitionId);
    Winner withReferrer(Winner winner);

    Database& database;
    CompetitionService& competitions;
    AccountService& accounts;
    WallClock& clock;
};

}  // namespace tankrusch::portal

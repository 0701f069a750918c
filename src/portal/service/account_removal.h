// SPDX-License-Identifier: GPL-3.0-or-later
// A player leaving: the account's personal data is deleted, by the player's own wish or the
// operator's. Gone are the e-mail address, the name, the password hash, the friend named,
// every token (so every link mailed and every session), the addresses it logged in from,
// the mails to it, and every score with its record, video and decision, so that nothing of
// it stays on any list; the operators' audit log names it by its number from then on.
//
// Only a score that is part of a closed competition's fixed result stays, so that the
// winners stay as they were announced: it shows as "Raderad spelare", without the address
// it was sent from. The emptied account row stays for it (the result refers to it) and can
// never log in again.
#pragma once

#include <string>

#include "portal/service/accounts.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

inline constexpr char deletedPlayerName[] = "Raderad spelare";

class AccountRemoval {
  public:
    AccountRemoval(Database& database, WallClock& clock);

    // False when there is no such account, or it was deleted already.
    bool remove(const Account& account);

  private:
    Database& database;
    WallClock& clock;
};

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// The audit log: every action an operator takes on the operators' pages, with who took it
// and when, newest first on its page. Lines are only ever added.
#pragma once

#include <string>
#include <vector>

#include "portal/service/accounts.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

struct AuditEntry {
    long long id = 0;
    long long at = 0;
    long long actorId = 0;
    std::string actor;    // the operator's address as it was then
    std::string action;   // what was done, in a few words: "score approved"
    std::string subject;  // what it was done to: "score 12", an address
    std::string detail;   // the reason given, the new values
};

class AuditLog {
  public:
    AuditLog(Database& database, WallClock& clock);

    void add(const Account& actor, const std::string& action, const std::string& subject,
             const std::string& detail = {});
    // The newest `limit` lines, newest first.
    std::vector<AuditEntry> latest(int limit = 200);

  private:
    Database& database;
    WallClock& clock;
};

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// How the portal is doing, for the operators' page of it: the database, the mails and the
// replays waiting. Counted in the database, so it is the same whichever process is asked.
#pragma once

#include <string>

#include "portal/store/database.h"

namespace tankrusch::portal {

struct PortalState {
    bool databaseAnswers = false;
    std::string problem;  // why the database does not answer, or its schema's problem
    std::string engine;   // "SQLite", "PostgreSQL"
    int schemaVersion = 0;
    long long accounts = 0;
    long long scores = 0;
    long long mailsWaiting = 0;    // written, not sent yet
    long long mailsFailed = 0;     // of them, the ones whose last attempt failed
    long long mailRequests = 0;    // asked for, not written yet
    long long replaysWaiting = 0;  // records waiting for their replay
    long long replaysRunning = 0;
};

PortalState readPortalState(Database& database);

}  // namespace tankrusch::portal

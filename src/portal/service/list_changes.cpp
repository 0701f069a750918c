// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/list_changes.h"

namespace tankrusch::portal {

// Answers from the remembered version while it is fresh, otherwise asks the database. The mutex
// covers the remembered fields but not the query.
ListChanges::ListChanges(Database& database, std::chrono::milliseconds recheck)
    : database(database), recheck(recheck) {}

long long ListChanges::version() {
    auto now = std::chrono::steady_clock::now();
    // Taken before the query: a commit during it leaves an older count stored, so the next call
    // reads again.
    unsigned long long commits = database.commits();
    {
        std::lock_guard<std::mutex> guard(lock);
        if (known >= 0 && commits == commitsSeen && now - checked < recheck) return known;
    }
    long long current = database.read([](soci::session& sql) {
        long long value = 0;
        sql << "SELECT version FROM list_version", soci::into(value);
        return value;
    });
    std::lock_guard<std::mutex> guard(lock);
    known = current;
    commitsSeen = commits;
    checked = now;
    return current;
}

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/list_changes.h"

namespace tankrusch::portal {

ListChanges::ListChanges(Database& database, std::chrono::milliseconds recheck)
    : database(database), recheck(recheck) {}

long long ListChanges::known() {
    std::lock_guard<std::mutex> guard(lock);
    return lastRead;
}

bool ListChanges::due() {
    auto now = std::chrono::steady_clock::now();
    unsigned long long commits = database.commits();
    std::lock_guard<std::mutex> guard(lock);
    // A changed commit count makes the version due at once; otherwise its age decides, on the
    // steady clock, which changes to the system time do not move.
    return lastRead < 0 || commits != commitsSeen || now - checked >= recheck;
}

long long ListChanges::version() {
    auto now = std::chrono::steady_clock::now();
    // Time and commit count are taken before the read. A commit made while it runs then leaves
    // commitsSeen behind, and the next call reads again instead of taking that change as seen.
    unsigned long long commits = database.commits();
    {
        std::lock_guard<std::mutex> guard(lock);
        if (lastRead >= 0 && ((commits == commitsSeen && now - checked < recheck) || reading))
            return lastRead;
        reading = lastRead >= 0;  // before the first version everyone reads it
    }
    long long current = 0;
    try {
        current = database.read([](soci::session& sql) {
            long long value = 0;
            sql << "SELECT version FROM list_version", soci::into(value);
            return value;
        });
    } catch (...) {
        std::lock_guard<std::mutex> guard(lock);
        // Left set, this would make every later call return the old version without reading.
        reading = false;
        throw;
    }
    std::lock_guard<std::mutex> guard(lock);
    lastRead = current;
    commitsSeen = commits;
    checked = now;
    reading = false;
    return current;
}

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// Whether anything the best-score lists show has changed: the database's list version,
// which its triggers raise with every change of a listed score, an account's shown name,
// a competition or its winners, whoever writes them. Read at most every `recheck` unless
// this process committed something meanwhile, so a list served from memory costs no
// database round trip per request, and another process's change shows within `recheck`.
#pragma once

#include <chrono>
#include <mutex>

#include "portal/store/database.h"

namespace tankrusch::portal {

class ListChanges {
  public:
    explicit ListChanges(Database& database,
                         std::chrono::milliseconds recheck = std::chrono::milliseconds(100));

    // The version now, read from the database when due (one reader at a time; the others
    // get the version known meanwhile).
    long long version();
    // Whether version() would read the database: this process committed something, or the
    // recheck has passed. Asks nothing of the database.
    bool due();
    // The version last read; -1 before the first.
    long long known();

  private:
    Database& database;
    std::chrono::milliseconds recheck;
    std::mutex lock;
    long long lastRead = -1;
    unsigned long long commitsSeen = 0;
    std::chrono::steady_clock::time_point checked{};
    bool reading = false;
};

}  // namespace tankrusch::portal

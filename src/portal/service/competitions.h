// SPDX-License-Identifier: GPL-3.0-or-later
// Competitions: a named period. Its list is the best listed score of each account submitted
// within the period, highest first (the earlier of two equal scores first). Past
// competitions stay readable.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

struct Competition {
    long long id = 0;
    std::string name;
    long long startsAt = 0;             // seconds since 1970, inclusive
    long long endsAt = 0;               // exclusive
    std::optional<long long> closedAt;  // when its result was fixed; nothing while open
};

struct Standing {
    int rank = 0;
    long long accountId = 0;
    std::string displayName;
    std::string email;
    std::string referrer;  // the friend the competition rules give a prize too
    long long scoreId = 0;
    long long score = 0;
    long long submittedAt = 0;
    bool verified = false;  // by the replay of its input record
    bool hasVideo = false;  // its game, rendered and kept
};

class CompetitionService {
  public:
    CompetitionService(Database& database, WallClock& clock);

    // Nothing when the name is empty or the period is empty or reversed.
    std::optional<long long> create(const std::string& name, long long startsAt, long long endsAt);
    // The newest first.
    std::vector<Competition> list();
    std::optional<Competition> find(long long id);
    // The one running now (the latest started when periods overlap), else the latest ended.
    std::optional<Competition> current();
    // The one running now (the latest started when periods overlap).
    std::optional<Competition> running();
    // The one that starts next after now; nothing when none is planned.
    std::optional<Competition> next();
    std::vector<Standing> standings(long long competitionId, int limit = 100);
    // The account's best listed score in the competition; nothing when it has none there.
    std::optional<long long> bestScore(long long competitionId, long long accountId);

  private:
    Database& database;
    WallClock& clock;
};

}  // namespace tankrusch::portal

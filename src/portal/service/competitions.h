// SPDX-License-Identifier: GPL-3.0-or-later
// Competitions: a named period. Its list is the best listed score of each account submitted
// within the period, highest first (the earlier of two equal scores first). Past
// competitions stay readable.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

// How many win a competition's prizes unless the operator sets another number, and the most.
inline constexpr int defaultWinners = 10;
inline constexpr int winnersLargest = 100;

struct Competition {
    long long id = 0;
    std::string name;
    long long startsAt = 0;             // seconds since 1970, inclusive
    long long endsAt = 0;               // exclusive
    std::optional<long long> closedAt;  // when its result was fixed; nothing while open
    int winners = defaultWinners;       // how many win a prize
};

enum class CompetitionChange { changed, unknown, badName, badPeriod, badWinners, ended };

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

// What came in during a competition's period: every score submitted in it, by its state.
struct PeriodCounts {
    long long players = 0;  // accounts with any score of the period
    long long listed = 0;
    long long rejected = 0;
    std::vector<std::pair<std::string, long long>> flagged;  // by reason, the most first
};

class CompetitionService {
  public:
    CompetitionService(Database& database, WallClock& clock);

    // Nothing when the name is empty, the period is empty or reversed, or the number of
    // winners is not from 1 to winnersLargest.
    std::optional<long long> create(const std::string& name, long long startsAt, long long endsAt,
                                    int winners = defaultWinners);
    // The newest first.
    // Renames it, moves its period or sets its number of winners. The period and the
    // winners stay as they are once it has ended (`ended`), and a new end must lie ahead.
    CompetitionChange change(long long id, const std::string& name, long long startsAt,
                             long long endsAt, int winners);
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
    PeriodCounts counts(const Competition& competition);

  private:
    Database& database;
    WallClock& clock;
};

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's review of scores: the ones waiting for a decision (flagged, or listed
// without their game replayed), the figures of a score's record beside its competition's
// typical ones, and the decision itself. A decision keeps its reason, which the player is
// shown on their account page, and is written to the audit log with who took it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portal/service/audit_log.h"
#include "portal/service/competitions.h"
#include "portal/service/record_figures.h"
#include "portal/service/records.h"
#include "portal/service/scores.h"

namespace tankrusch::portal {

struct ScoreDecision {
    long long scoreId = 0;
    bool approved = false;
    std::string reason;
    std::string decidedBy;
    long long decidedAt = 0;
    long long score = 0;  // the score decided on, and when it was sent
    long long submittedAt = 0;
};

// Keeps a decision on a score (its last one stands), for the player's account page.
void keepDecision(Database& database, long long scoreId, bool approved, const std::string& reason,
                  const std::string& decidedBy, long long now);
// The account's scores the operators decided on, the latest decision first.
std::vector<ScoreDecision> scoreDecisions(Database& database, long long accountId);

// The truck's median reaction to the ball in a record, in milliseconds (it plays the game
// again); nothing when it cannot be told.
using ReactionMeter = std::function<std::optional<long long>(std::string_view record)>;

class ScoreReview {
  public:
    // Without a meter no reaction times are shown.
    ScoreReview(Database& database, ScoreService& scores, RecordStore& records,
                CompetitionService& competitions, AuditLog& audit, WallClock& clock,
                ReactionMeter reactions = {});

    // Flagged scores, then listed ones that were never replayed; newest first.
    std::vector<ScoreEntry> waiting();
    std::optional<RecordFigures> figures(const ScoreEntry& entry);
    // The medians of the other verified games of the competition the score was sent in (of
    // its latest forty, the reaction time of its latest ten, as each is a replay); nothing
    // when it has none.
    std::optional<RecordFigures> typical(const ScoreEntry& entry);
    // Lists (approve) or rejects the score; false when there is no such score.
    bool decide(const Account& operatorAccount, long long scoreId, bool approve,
                const std::string& reason);
    std::optional<ScoreDecision> decision(long long scoreId);

  private:
    Database& database;
    ScoreService& scores;
    RecordStore& records;
    CompetitionService& competitions;
    AuditLog& audit;
    WallClock& clock;
    ReactionMeter reactions;
};

}  // namespace tankrusch::portal

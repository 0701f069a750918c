// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/score_review.h"

#include <set>

namespace tankrusch::portal {

namespace {

// Supports an operator who judges scores by hand. waiting picks the scores to look at, figures and
// typical set a score's record beside verified ones from the same competition, and decide changes
// the score, then stores the decision and an audit entry. Stored decisions are read back by
// waiting, to leave out unreplayed scores already settled, and by the two lookups that share this
// column list.
const char* const decisionColumns =
    "d.score_id, d.decision, d.reason, d.decided_by, d.decided_at, s.score, s.submitted_at"
    " FROM score_decisions d JOIN scores s ON s.id = d.score_id";

// Receives one row of decisionColumns. soci keeps references to these members, so the object must
// outlive the statement that fills it.
struct DecisionRow {
    ScoreDecision decision;
    std::string word;

    // Takes both a one-off query (sql <<) and a prepared one (sql.prepare <<). Targets match
    // columns by position, so a change to decisionColumns needs the same change here. The returned
    // reference is to the caller's temporary, good only within that expression.
    template <class Statement>
    Statement& bind(Statement&& statement) {
        return statement, soci::into(decision.scoreId), soci::into(word),
               soci::into(decision.reason), soci::into(decision.decidedBy),
               soci::into(decision.decidedAt), soci::into(decision.score),
               soci::into(decision.submittedAt);
    }
    // Any word but approved counts as a rejection. The result is a copy, so the next fetch can
    // overwrite the row.
    ScoreDecision done() {
        decision.approved = word == "approved";
        return decision;
    }
};

}  // namespace

ScoreReview::ScoreReview(Database& database, ScoreService& scores, RecordStore& records,
                         CompetitionService& competitions, AuditLog& audit, WallClock& clock,
                         ReactionMeter reactions)
    : database(database),
      scores(scores),
      records(records),
      competitions(competitions),
      audit(audit),
      clock(clock),
      reactions(std::move(reactions)) {}

// Flagged scores come first, whether or not a decision exists; then listed ones with no replay and
// no decision. From A listed and unreplayed, B flagged, C listed but decided, the result is B, A.
std::vector<ScoreEntry> ScoreReview::waiting() {
    // Read at once: one query, not one per listed score.
    std::set<long long> decided;
    database.read([&](soci::session& sql) {
        // Emptied inside the lambda, so that a repeated run would not add to leftovers of an
        // earlier one.
        decided.clear();
        long long id = 0;
        soci::statement statement =
            (sql.prepare << "SELECT score_id FROM score_decisions", soci::into(id));
        // Executes without fetching, so the first fetch() in the loop delivers the first row.
        statement.execute();
        while (statement.fetch()) decided.insert(id);
    });
    std::vector<ScoreEntry> flagged, unreplayed;
    for (ScoreEntry& entry : scores.list(false)) {
        if (entry.state == ScoreState::flagged) {
            flagged.push_back(std::move(entry));
        } else if (entry.state == ScoreState::listed && entry.replay.state == ReplayState::none &&
                   decided.count(entry.id) == 0) {
            unreplayed.push_back(std::move(entry));
        }
    }
    flagged.insert(flagged.end(), unreplayed.begin(), unreplayed.end());
    return flagged;
}

std::optional<RecordFigures> ScoreReview::figures(const ScoreEntry& entry) {
    std::optional<std::string> record = records.find(entry.id);
    if (!record) return std::nullopt;
    std::optional<RecordFigures> figures = recordFigures(*record, entry.facts.playTime);
    // The meter is optional; without one reactionMillis stays as recordFigures left it.
    if (figures && reactions) figures->reactionMillis = reactions(*record);
    return figures;
}

std::optional<RecordFigures> ScoreReview::typical(const ScoreEntry& entry) {
    std::optional<Competition> competition;
    for (const Competition& one : competitions.list()) {
        // The end is exclusive: a score submitted exactly at endsAt belongs to a competition
        // starting then, not to this one. If periods overlap, the first in the list wins.
        if (entry.submittedAt >= one.startsAt && entry.submittedAt < one.endsAt) {
            competition = one;
            break;
        }
    }
    if (!competition) return std::nullopt;
    std::vector<std::pair<long long, long long>> verified;  // score id, play time
    std::string state = replayStateName(ReplayState::verified);
    database.read([&](soci::session& sql) {
        verified.clear();
        long long id = 0, playTime = 0;
        // At most 40 rows, highest score ids first. The score under review is left out so that it
        // does not shape the figures it is compared with.
        soci::statement statement =
            (sql.prepare << "SELECT s.id, s.play_time FROM scores s"
                            " JOIN score_records r ON r.score_id = s.id"
                            " WHERE r.replay_state = :v AND s.submitted_at >= :a"
                            " AND s.submitted_at < :b AND s.id <> :self"
                            " ORDER BY s.id DESC LIMIT 40",
             soci::use(state), soci::use(competition->startsAt), soci::use(competition->endsAt),
             soci::use(entry.id), soci::into(id), soci::into(playTime));
        statement.execute();
        while (statement.fetch()) verified.emplace_back(id, playTime);
    });
    std::vector<RecordFigures> all;
    // The records are loaded only after the query is done, not from within its fetch loop.
    for (const auto& [id, playTime] : verified) {
        std::optional<std::string> record = records.find(id);
        std::optional<RecordFigures> one =
            record ? recordFigures(*record, static_cast<std::int32_t>(playTime)) : std::nullopt;
        if (!one) continue;
        // Only the first ten records that gave figures are metered; skipped ones do not count.
        // With 40 rows and 2 skipped, 38 go on to typicalFigures and 10 of them were metered.
        if (reactions && all.size() < 10) one->reactionMillis = reactions(*record);
        all.push_back(*one);
    }
    return typicalFigures(std::move(all));
}

bool ScoreReview::decide(const Account& operatorAccount, long long scoreId, bool approve,
                         const std::string& reason) {
    // The score changes first; if that is refused, neither a decision nor an audit entry is
    // written.
    if (!(approve ? scores.approve(scoreId) : scores.reject(scoreId))) return false;
    keepDecision(database, scoreId, approve, reason, operatorAccount.email, clock.now());
    audit.add(operatorAccount, approve ? "godkände poäng" : "underkände poäng",
              "poäng " + std::to_string(scoreId), reason);
    return true;
}

std::optional<ScoreDecision> ScoreReview::decision(long long scoreId) {
    DecisionRow row;
    return database.read([&](soci::session& sql) -> std::optional<ScoreDecision> {
        // The one-off query runs when its temporary dies at the end of this statement, after bind
        // has attached the targets.
        row.bind((sql << "SELECT " + std::string(decisionColumns) + " WHERE d.score_id = :s",
                  soci::use(scoreId)));
        // Must come before done(), which would otherwise turn an unfilled row into a rejection.
        if (!sql.got_data()) return std::nullopt;
        return row.done();
    });
}

// Keeps one decision per score, the latest: a rejection followed by an approval leaves only the
// approval. The word written here is the one DecisionRow::done compares with.
void keepDecision(Database& database, long long scoreId, bool approved, const std::string& reason,
                  const std::string& decidedBy, long long now) {
    std::string word = approved ? "approved" : "rejected";
    database.write([&](soci::session& sql) {
        sql << "DELETE FROM score_decisions WHERE score_id = :s", soci::use(scoreId);
        sql << "INSERT INTO score_decisions (score_id, decision, reason, decided_by, decided_at)"
               " VALUES (:s, :d, :r, :b, :t)",
            soci::use(scoreId), soci::use(word), soci::use(reason), soci::use(decidedBy),
            soci::use(now);
    });
}

std::vector<ScoreDecision> scoreDecisions(Database& database, long long accountId) {
    std::vector<ScoreDecision> decisions;
    DecisionRow row;
    database.read([&](soci::session& sql) {
        decisions.clear();
        // One row object serves the whole result, newest decision first; each fetch refills it and
        // done() copies it out.
        soci::statement statement =
            row.bind((sql.prepare << "SELECT " + std::string(decisionColumns) +
                                         " WHERE s.account_id = :a ORDER BY d.decided_at DESC",
                      soci::use(accountId)));
        statement.execute();
        while (statement.fetch()) decisions.push_back(row.done());
    });
    return decisions;
}

}  // namespace tankrusch::portal

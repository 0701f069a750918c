// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/competition_results.h"

#include "portal/service/scores.h"

namespace tankrusch::portal {

// Works out who won a competition, fixes that list when the result is closed and drops it again on
// a re-opening. While closed_at is empty the winners come fresh from the standings; once it is set
// they are read from competition_winners. Both paths end in withReferrer, which links the friend's
// account at the time of reading and stores nothing. Closing and re-opening each change closed_at
// under a condition and touch the winners in the same write, so the mark and the rows belong
// together.
CompetitionResults::CompetitionResults(Database& database, CompetitionService& competitions,
                                       AccountService& accounts, WallClock& clock)
    : database(database), competitions(competitions), accounts(accounts), clock(clock) {}

Winner CompetitionResults::withReferrer(Winner winner) {
    // An empty referrer or an old free text that fails checkEmail counts as not reachable, and no
    // account is looked up for it.
    winner.referrerReachable =
        !winner.referrer.empty() && checkEmail(winner.referrer) == AccountProblem::none;
    if (winner.referrerReachable) {
        std::optional<Account> friendAccount = accounts.find(winner.referrer);
        // Winners who named their own address get no linked account, though the address still
        // counts as reachable.
        if (friendAccount && friendAccount->id != winner.accountId)
            winner.referrerAccount = friendAccount;
    }
    return winner;
}

std::vector<Winner> CompetitionResults::winners(const Competition& competition) {
    // The caller's copy decides which path is taken, so a Competition fetched before a close still
    // leads to the live standings.
    if (competition.closedAt) return stored(competition.id);
    std::vector<Winner> table;
    // The table can be shorter than competition.winners when fewer accounts have a listed score in
    // the period.
    for (const Standing& standing : competitions.standings(competition.id, competition.winners)) {
        Winner winner;
        winner.rank = standing.rank;
        winner.accountId = standing.accountId;
        winner.displayName = standing.displayName;
        winner.email = standing.email;
        winner.scoreId = standing.scoreId;
        winner.score = standing.score;
        winner.submittedAt = standing.submittedAt;
        winner.referrer = standing.referrer;
        table.push_back(withReferrer(std::move(winner)));
    }
    return table;
}

// Score, time and referrer are those fixed at the close, while the display name and address come
// from the accounts table and follow later changes.
std::vector<Winner> CompetitionResults::stored(long long competitionId) {
    std::vector<Winner> table;
    database.read([&](soci::session& sql) {
        table.clear();
        Winner row;
        long long rank = 0;
        soci::statement statement =
            (sql.prepare << "SELECT w.place, w.account_id, a.display_name, a.email, w.score_id,"
                            " w.score, w.submitted_at, w.referrer"
                            " FROM competition_winners w JOIN accounts a ON a.id = w.account_id"
                            " WHERE w.competition_id = :c ORDER BY w.place",
             soci::use(competitionId), soci::into(rank), soci::into(row.accountId),
             soci::into(row.displayName), soci::into(row.email), soci::into(row.scoreId),
             soci::into(row.score), soci::into(row.submittedAt), soci::into(row.referrer));
        statement.execute();
        while (statement.fetch()) {
            row.rank = static_cast<int>(rank);
            table.push_back(row);
        }
    });
    // The friends' accounts are looked up now: one made since the close is linked too.
    for (Winner& winner : table) winner = withReferrer(std::move(winner));
    return table;
}

Closing CompetitionResults::close(long long competitionId) {
    std::optional<Competition> competition = competitions.find(competitionId);
    if (!competition) return {CloseOutcome::unknown, std::nullopt};
    if (competition->closedAt) return {CloseOutcome::alreadyClosed, competition};
    long long now = clock.now();
    // The end itself no longer belongs to the period: with endsAt 1000, a close at 999 is refused
    // and one at 1000 goes ahead.
    if (now < competition->endsAt) return {CloseOutcome::notEnded, competition};
    // Chosen before the write begins: on SQLite the writer holds the only session of an
    // in-memory database.
    std::vector<Winner> chosen = winners(*competition);
    bool quicker = database.write([&](soci::session& sql) {
        // The test for an empty closed_at settles two closes at once: only the one that changes
        // the row goes on to insert winners, so no place is filled twice.
        soci::statement mark = (sql.prepare << "UPDATE competitions SET closed_at = :t"
                                               " WHERE id = :i AND closed_at IS NULL",
                                soci::use(now), soci::use(competitionId));
        mark.execute(true);
        // Another close was quicker: its result stands.
        if (mark.get_affected_rows() == 0) return true;
        for (const Winner& winner : chosen) {
            long long rank = winner.rank;
            sql << "INSERT INTO competition_winners (competition_id, place, account_id,"
                   " score_id, score, submitted_at, referrer)"
                   " VALUES (:c, :p, :a, :s, :v, :t, :r)",
                soci::use(competitionId), soci::use(rank), soci::use(winner.accountId),
                soci::use(winner.scoreId), soci::use(winner.score), soci::use(winner.submittedAt),
                soci::use(winner.referrer);
        }
        return false;
    });
    // Read again, so that the caller sees the closing time the other close set and not the still
    // open copy from above.
    if (quicker) return {CloseOutcome::alreadyClosed, competitions.find(competitionId)};
    // Brings the local copy in line with the row just written, which saves another query.
    competition->closedAt = now;
    return {CloseOutcome::closed, competition};
}

ReopenOutcome CompetitionResults::reopen(long long competitionId, const std::string& reason) {
    std::optional<Competition> competition = competitions.find(competitionId);
    if (!competition) return ReopenOutcome::unknown;
    if (!competition->closedAt) return ReopenOutcome::notClosed;
    long long now = clock.now();
    long long closedAt = *competition->closedAt;
    bool reopened = database.write([&](soci::session& sql) {
        // Matches the closing time read above, not merely any closed state. If the result was
        // meanwhile re-opened, or closed anew at another time, no row fits and nothing is deleted.
        soci::statement open = (sql.prepare << "UPDATE competitions SET closed_at = NULL"
                                               " WHERE id = :i AND closed_at = :t",
                                soci::use(competitionId), soci::use(closedAt));
        open.execute(true);
        if (open.get_affected_rows() == 0) return false;
        // The rows must go along with the mark, or the next close would add its winners beside the
        // old ones.
        sql << "DELETE FROM competition_winners WHERE competition_id = :c",
            soci::use(competitionId);
        sql << "INSERT INTO competition_reopenings (competition_id, closed_at, reopened_at, reason)"
               " VALUES (:c, :t, :n, :r)",
            soci::use(competitionId), soci::use(closedAt), soci::use(now), soci::use(reason);
        return true;
    });
    if (!reopened) return ReopenOutcome::notClosed;
    return ReopenOutcome::reopened;
}

bool CompetitionResults::referrerHeld(long long accountId) {
    long long now = clock.now();
    std::string listed = scoreStateName(ScoreState::listed);
    long long held = 0;
    database.read([&](soci::session& sql) {
        // A listed score anywhere in the table is enough, not just a winning one. For a period
        // from 100 to 200, a score at 199 holds the referrer from 200 on until closed_at is set; a
        // score at 200 lies outside and does not.
        sql << "SELECT COUNT(*) FROM competitions c WHERE c.ends_at <= :n AND c.closed_at IS NULL"
               " AND EXISTS (SELECT 1 FROM scores s WHERE s.account_id = :a AND s.state = :l"
               " AND s.submitted_at >= c.starts_at AND s.submitted_at < c.ends_at)",
            soci::use(now), soci::use(accountId), soci::use(listed), soci::into(held);
    });
    return held > 0;
}

}  // namespace tankrusch::portal

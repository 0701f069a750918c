// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/competitions.h"

#include <set>

namespace tankrusch::portal {

namespace {

// Keeps the competitions and computes from the scores table who leads each one. A period includes
// its start and excludes its end, and every time test here follows that, so a score at the very
// end counts for the next competition if that one starts there. Which competition is current,
// running or next is not stored but worked out from the clock and the list on each call. Standings
// come in two steps within one read: a walk down the ranked scores picks one score id per account,
// then a second query fetches the details for those ids.
const char* const competitionColumns = "id, name, starts_at, ends_at, closed_at, winners";

// Fills a competition from a statement that selects competitionColumns.
struct CompetitionRow {
    Competition competition;
    long long closedAt = 0;
    // Tells an open competition from a closed one: a NULL closed_at sets this to i_null, and the
    // number in closedAt then means nothing.
    soci::indicator closed = soci::i_null;
    long long winners = defaultWinners;

    // The order of the targets must be that of competitionColumns. They refer to this object's own
    // members, so the row has to stay in place until the statement has finished fetching.
    template <class Statement>
    Statement& bind(Statement&& statement) {
        return statement, soci::into(competition.id), soci::into(competition.name),
               soci::into(competition.startsAt), soci::into(competition.endsAt),
               soci::into(closedAt, closed), soci::into(winners);
    }
    Competition done() {
        // The row is reused from fetch to fetch. Without the reset, an open competition listed
        // after a closed one would take over its closing time.
        competition.closedAt.reset();
        if (closed == soci::i_ok) competition.closedAt = closedAt;
        competition.winners = static_cast<int>(winners);
        return competition;
    }
};

}  // namespace

CompetitionService::CompetitionService(Database& database, WallClock& clock)
    : database(database), clock(clock) {}

std::optional<long long> CompetitionService::create(const std::string& name, long long startsAt,
                                                    long long endsAt, int winners) {
    // An empty name and one made only of spaces both give npos here. A period needs at least one
    // unit of time: start 100 with end 100 is refused, end 101 passes.
    if (name.find_first_not_of(' ') == std::string::npos || endsAt <= startsAt || winners < 1 ||
        winners > winnersLargest) {
        return std::nullopt;
    }
    long long count = winners;
    return database.write([&](soci::session& sql) {
        long long id = 0;
        sql << "INSERT INTO competitions (name, starts_at, ends_at, winners)"
               " VALUES (:n, :s, :e, :w) RETURNING id",
            soci::use(name), soci::use(startsAt), soci::use(endsAt), soci::use(count),
            soci::into(id);
        return std::optional<long long>(id);
    });
}

// The fields are checked before the id is looked up, so a bad name is reported even for a
// competition that does not exist.
CompetitionChange CompetitionService::change(long long id, const std::string& name,
                                             long long startsAt, long long endsAt, int winners) {
    if (name.find_first_not_of(' ') == std::string::npos) return CompetitionChange::badName;
    if (endsAt <= startsAt) return CompetitionChange::badPeriod;
    if (winners < 1 || winners > winnersLargest) return CompetitionChange::badWinners;
    std::optional<Competition> competition = find(id);
    if (!competition) return CompetitionChange::unknown;
    long long now = clock.now();
    // The number of winners counts as part of the period here, since changing it would change who
    // wins just as moving an end would.
    bool periodMoved = startsAt != competition->startsAt || endsAt != competition->endsAt ||
                       winners != competition->winners;
    // Once it has ended, who won is the rules' business: only its name may change.
    if (periodMoved && (now >= competition->endsAt || competition->closedAt)) {
        return CompetitionChange::ended;
    }
    // The new end must still lie ahead: at time 500 an end of 500 would finish the competition at
    // once, while 501 is accepted. An unchanged period skips this test, so a finished competition
    // can be renamed.
    if (periodMoved && endsAt <= now) return CompetitionChange::badPeriod;
    long long count = winners;
    database.write([&](soci::session& sql) {
        sql << "UPDATE competitions SET name = :n, starts_at = :s, ends_at = :e, winners = :w"
               " WHERE id = :i",
            soci::use(name), soci::use(startsAt), soci::use(endsAt), soci::use(count),
            soci::use(id);
    });
    return CompetitionChange::changed;
}

std::vector<Competition> CompetitionService::list() {
    std::vector<Competition> all;
    CompetitionRow row;
    database.read([&](soci::session& sql) {
        all.clear();
        soci::statement statement =
            row.bind((sql.prepare << "SELECT " + std::string(competitionColumns) +
                                         " FROM competitions ORDER BY starts_at DESC, id DESC"));
        statement.execute();
        while (statement.fetch()) all.push_back(row.done());
    });
    return all;
}

std::optional<Competition> CompetitionService::find(long long id) {
    CompetitionRow row;
    return database.read([&](soci::session& sql) -> std::optional<Competition> {
        // A one-off SOCI statement runs when its temporary object goes away at the end of this
        // expression; only after that does got_data tell whether a row was found.
        row.bind((
            sql << "SELECT " + std::string(competitionColumns) + " FROM competitions WHERE id = :i",
            soci::use(id)));
        if (!sql.got_data()) return std::nullopt;
        return row.done();
    });
}

std::optional<Competition> CompetitionService::current() {
    long long now = clock.now();
    std::optional<Competition> ended;
    for (const Competition& competition : list()) {
        // The list runs from the latest start to the earliest, so of two overlapping competitions
        // the one that started later wins. With periods 100 to 900 and 300 to 600, time 400 gives
        // the second and time 700 the first.
        if (competition.startsAt <= now && now < competition.endsAt) return competition;
        // Remembers the finished competition with the latest end, used only when the loop finds
        // none under way. Ones yet to start match neither test, so with nothing but those the
        // result is empty.
        if (competition.endsAt <= now && (!ended || competition.endsAt > ended->endsAt)) {
            ended = competition;
        }
    }
    return ended;
}

std::optional<Competition> CompetitionService::running() {
    std::optional<Competition> shown = current();
    long long now = clock.now();
    // The period is tested again because `current` falls back to a finished competition, which
    // must not pass for a running one.
    if (shown && shown->startsAt <= now && now < shown->endsAt) return shown;
    return std::nullopt;
}

std::optional<Competition> CompetitionService::next() {
    long long now = clock.now();
    std::optional<Competition> soonest;
    for (const Competition& competition : list()) {
        // Only a strictly earlier start replaces the choice, so of two competitions starting
        // together the one listed first, with the higher id, is kept.
        if (competition.startsAt > now && (!soonest || competition.startsAt < soonest->startsAt))
            soonest = competition;
    }
    return soonest;
}

namespace {

// The period's listed scores of accounts that are not disabled, highest first (the earlier
// first among equal ones): the order of the scores_by_rank index, which the walk reads from
// its start. The unary plus keeps the planner off the index by time, which would sort the
// whole period first.
const char* const rankedScores =
    "SELECT s.id, s.account_id FROM scores s JOIN accounts a ON a.id = s.account_id"
    " WHERE s.state = 'listed' AND +s.submitted_at >= :s AND +s.submitted_at < :e"
    " AND a.disabled = 0"
    " ORDER BY s.score DESC, s.submitted_at ASC, s.id ASC LIMIT :n";

// The scores that lead each account's list, `limit` accounts at most: the first score of
// each account in rank order is its best. A walk reads a few rows per account it keeps,
// however many scores the period holds; a batch that ran out before `limit` accounts is read
// again four times as long, so one account's many high scores cost at most a few rounds.
std::vector<long long> leadingScores(soci::session& sql, long long start, long long end,
                                     int limit) {
    std::vector<long long> chosen;
    // With a limit of 10 the rounds read up to 40, 160, 640 rows and so on. Each round starts
    // again from the top score, which is why the chosen ids and the accounts seen are emptied with
    // it.
    for (long long batch = 4LL * limit;; batch *= 4) {
        chosen.clear();
        std::set<long long> seen;
        long long scoreId = 0, accountId = 0, rows = 0;
        soci::statement statement = (sql.prepare << rankedScores, soci::use(start), soci::use(end),
                                     soci::use(batch), soci::into(scoreId), soci::into(accountId));
        statement.execute();
        // The size is tested before the fetch, so no further row is asked for once enough accounts
        // are found.
        while (static_cast<int>(chosen.size()) < limit && statement.fetch()) {
            ++rows;
            // Rows come best first, so an account's first appearance is its best score; insert
            // reports false for its later ones and they are passed over.
            if (seen.insert(accountId).second) chosen.push_back(scoreId);
        }
        // Fewer rows than asked for means the period has no more. With a limit of 10, a first
        // round of 25 rows from 7 accounts ends here with 7 ids, but a full 40 rows from 7
        // accounts calls for another round.
        if (static_cast<int>(chosen.size()) >= limit || rows < batch) return chosen;
    }
}

}  // namespace

std::vector<Standing> CompetitionService::standings(long long competitionId, int limit) {
    std::vector<Standing> table;
    std::optional<Competition> competition = find(competitionId);
    // An unknown competition and a limit of zero or less both give an empty table, so
    // leadingScores is only ever called with at least 1.
    if (!competition || limit <= 0) return table;
    long long start = competition->startsAt, end = competition->endsAt;
    Standing row;
    int verified = 0, video = 0;
    database.read([&](soci::session& sql) {
        table.clear();
        std::vector<long long> chosen = leadingScores(sql, start, end, limit);
        // Without this return the query below would contain an empty IN list, which standard SQL
        // does not allow.
        if (chosen.empty()) return;
        // Numbers the database gave, written into the statement: no text of anyone's.
        std::string ids;
        for (long long id : chosen) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        // An IN list promises no order, so the ranking is sorted again by the same three keys as
        // the walk. The referrer is the last change made before the end: with an end of 1000 and
        // changes at 400 and 1200, the one from 400 counts. If all the changes came later it is
        // empty, and an account without any gives its present referrer.
        soci::statement statement =
            (sql.prepare << "SELECT a.id, a.display_name, a.email,"
                            // the referrer as it stood when the period ended
                            " CASE WHEN EXISTS (SELECT 1 FROM referrer_changes x"
                            "  WHERE x.account_id = a.id) THEN COALESCE((SELECT x.referrer"
                            "  FROM referrer_changes x WHERE x.account_id = a.id"
                            "  AND x.changed_at < :ended ORDER BY x.changed_at DESC, x.id DESC"
                            "  LIMIT 1), '') ELSE a.referrer END,"
                            " b.id, b.score,"
                            " b.submitted_at,"
                            " CASE WHEN EXISTS (SELECT 1 FROM score_records r"
                            "  WHERE r.score_id = b.id AND r.replay_state = 'verified')"
                            "  THEN 1 ELSE 0 END,"
                            " CASE WHEN v.size IS NULL OR v.size = 0 THEN 0 ELSE 1 END"
                            " FROM scores b"
                            " JOIN accounts a ON a.id = b.account_id"
                            " LEFT JOIN score_videos v ON v.score_id = b.id"
                            " WHERE b.id IN (" +
                                ids +
                                ") AND b.state = 'listed' AND a.disabled = 0"
                                " ORDER BY b.score DESC, b.submitted_at ASC, b.id ASC",
             soci::use(end), soci::into(row.accountId), soci::into(row.displayName),
             soci::into(row.email), soci::into(row.referrer), soci::into(row.scoreId),
             soci::into(row.score), soci::into(row.submittedAt), soci::into(verified),
             soci::into(video));
        statement.execute();
        while (statement.fetch()) {
            // The rank is the place in the sorted table, so equal scores get different ranks, the
            // earlier one ahead, and there are no gaps.
            row.rank = static_cast<int>(table.size()) + 1;
            row.verified = verified != 0;
            row.hasVideo = video != 0;
            table.push_back(row);
        }
    });
    return table;
}

std::optional<long long> CompetitionService::bestScore(long long competitionId,
                                                       long long accountId) {
    std::optional<Competition> competition = find(competitionId);
    if (!competition) return std::nullopt;
    long long best = 0;
    // MAX over no rows still returns one row, holding NULL. The indicator is therefore what
    // separates an account without a listed score from one whose best is 0.
    soci::indicator found = soci::i_null;
    database.read([&](soci::session& sql) {
        sql << "SELECT MAX(score) FROM scores WHERE account_id = :a AND state = 'listed'"
               " AND submitted_at >= :s AND submitted_at < :e",
            soci::use(accountId), soci::use(competition->startsAt), soci::use(competition->endsAt),
            soci::into(best, found);
    });
    if (found != soci::i_ok) return std::nullopt;
    return best;
}

PeriodCounts CompetitionService::counts(const Competition& competition) {
    PeriodCounts counts;
    database.read([&](soci::session& sql) {
        // Starts from zero inside the callback, because the numbers below are added up and a
        // second run would otherwise count them twice.
        counts = PeriodCounts{};
        // Counts accounts, not scores, and whatever the state: a player with three scores, all
        // rejected, is still one player.
        sql << "SELECT COUNT(DISTINCT account_id) FROM scores"
               " WHERE submitted_at >= :s AND submitted_at < :e",
            soci::use(competition.startsAt), soci::use(competition.endsAt),
            soci::into(counts.players);
        std::string state, reason;
        long long number = 0;
        soci::statement statement =
            (sql.prepare << "SELECT state, flag_reason, COUNT(*) FROM scores"
                            " WHERE submitted_at >= :s AND submitted_at < :e"
                            " GROUP BY state, flag_reason ORDER BY COUNT(*) DESC, flag_reason",
             soci::use(competition.startsAt), soci::use(competition.endsAt), soci::into(state),
             soci::into(reason), soci::into(number));
        statement.execute();
        while (statement.fetch()) {
            if (state == "listed") {
                // Added up, not assigned, since the rows are grouped by reason as well: listed
                // scores with different flag_reason texts arrive as several rows.
                counts.listed += number;
            } else if (state == "rejected") {
                counts.rejected += number;
            } else {
                // Any state other than listed or rejected ends up here, one entry per group. The
                // query sorts by count, so the most frequent reason comes first.
                counts.flagged.emplace_back(reason.empty() ? "no reason given" : reason, number);
            }
        }
    });
    return counts;
}

}  // namespace tankrusch::portal

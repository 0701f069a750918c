// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/store/queue_claim.h"

#include <utility>

namespace tankrusch::portal {

namespace {

// Builds the SQL that tests, takes and clears a row's claim. `take` puts the test from `freeAt`
// into the UPDATE itself, so checking and claiming are one statement.
std::string column(const std::string& row) {
    return row.empty() ? "claimed_until" : row + ".claimed_until";
}

}  // namespace

QueueClaim::QueueClaim(std::string table, long long seconds)
    : table(std::move(table)), seconds(seconds) {}

std::string QueueClaim::freeAt(const std::string& row, const std::string& now) {
    return column(row) + " <= " + now;
}

std::string QueueClaim::heldAt(const std::string& row, const std::string& now) {
    return column(row) + " > " + now;
}

bool QueueClaim::take(soci::session& sql, long long id, long long now,
                      const std::string& assignments, const std::string& condition) const {
    // With `now` 1000 and `seconds` 60 the claim runs until 1060: a second take at 1059 changes no
    // row, one at 1060 succeeds.
    long long until = now + seconds;
    // The values bind by position, in the order :u, :i, :n. The parentheses keep an OR in
    // `condition` from bypassing the id and claim tests.
    soci::statement update =
        (sql.prepare << "UPDATE " + table + " SET claimed_until = :u" +
                            (assignments.empty() ? "" : ", " + assignments) +
                            " WHERE id = :i AND " + freeAt("", ":n") +
                            (condition.empty() ? "" : " AND (" + condition + ")"),
         soci::use(until), soci::use(id), soci::use(now));
    update.execute(true);
    return update.get_affected_rows() == 1;
}

void QueueClaim::release(soci::session& sql, long long id) const {
    sql << "UPDATE " + table + " SET claimed_until = 0 WHERE id = :i", soci::use(id);
}

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/portal_state.h"

#include "portal/service/verification.h"
#include "portal/store/migrations.h"

namespace tankrusch::portal {

// Gathers the portal's health in one pass: the engine's name, the schema's version and problem,
// then the counts of accounts, scores, mails and replays. A failure while reading does not reach
// the caller but becomes the problem text, with databaseAnswers left false.
PortalState readPortalState(Database& database) {
    PortalState state;
    // Set before the try, so the engine is named even when the reads fail.
    state.engine = database.engine() == Engine::sqlite ? "SQLite" : "PostgreSQL";
    try {
        state.schemaVersion = schemaVersion(database);
        state.problem = schemaProblem(database);
        std::string pending = replayStateName(ReplayState::pending);
        std::string running = replayStateName(ReplayState::running);
        database.read([&](soci::session& sql) {
            sql << "SELECT COUNT(*) FROM accounts WHERE deleted_at IS NULL",
                soci::into(state.accounts);
            sql << "SELECT COUNT(*) FROM scores", soci::into(state.scores);
            // An outbox row with an empty request counts as a written mail, one with a request as
            // a mail still to be written.
            sql << "SELECT COUNT(*) FROM outbox WHERE sent_at IS NULL AND request = ''",
                soci::into(state.mailsWaiting);
            sql << "SELECT COUNT(*) FROM outbox WHERE sent_at IS NULL AND request = ''"
                   " AND failure <> ''",
                soci::into(state.mailsFailed);
            sql << "SELECT COUNT(*) FROM outbox WHERE sent_at IS NULL AND request <> ''",
                soci::into(state.mailRequests);
            sql << "SELECT COUNT(*) FROM score_records WHERE replay_state = :p", soci::use(pending),
                soci::into(state.replaysWaiting);
            sql << "SELECT COUNT(*) FROM score_records WHERE replay_state = :r", soci::use(running),
                soci::into(state.replaysRunning);
        });
        // Reached only when every count was read; after a failure the remaining counts keep their
        // zeros.
        state.databaseAnswers = true;
    } catch (const std::exception& failure) {
        state.problem = failure.what();
    }
    return state;
}

}  // namespace tankrusch::portal

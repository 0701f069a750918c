// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/account_removal.h"

#include "portal/service/text.h"

namespace tankrusch::portal {

// Empties a player's account within one database write. The account row is blanked and marked as
// deleted first, which also decides whether there is anything to do; then go the scores that no
// competition result refers to, with the rows that hang on them, and last the rows tied to the
// account's number or address. The row itself stays, since kept scores still refer to it.
AccountRemoval::AccountRemoval(Database& database, WallClock& clock)
    : database(database), clock(clock) {}

bool AccountRemoval::remove(const Account& account) {
    long long id = account.id;
    long long now = clock.now();
    // Taken from the caller's copy, because the row loses its address in the first statement while
    // login_addresses is still searched by it.
    std::string key = foldCase(account.email);
    // The unique key of an emptied row: no address folds to it.
    std::string emptied = "deleted " + std::to_string(id);
    std::string name = deletedPlayerName;
    return database.write([&](soci::session& sql) {
        soci::statement mark =
            (sql.prepare << "UPDATE accounts SET email = '', email_key = :k, password_hash = '',"
                            " display_name = :n, referrer = '', disabled = 1, operator = 0, "
                            "totp_secret = '',"
                            " deleted_at = :t WHERE id = :i AND deleted_at IS NULL",
             soci::use(emptied), soci::use(name), soci::use(now), soci::use(id));
        mark.execute(true);
        // No row matched: the account is unknown or already has a deleted_at. Returning here
        // leaves the other tables untouched.
        if (mark.get_affected_rows() == 0) return false;
        // Scores that no fixed result holds, with what hangs on them.
        const std::string unheld =
            " IN (SELECT s.id FROM scores s WHERE s.account_id = :i AND NOT EXISTS"
            " (SELECT 1 FROM competition_winners w WHERE w.score_id = s.id))";
        // These rows must go before the scores, because the condition finds them through the
        // scores table.
        for (const char* table : {"score_decisions", "score_videos", "score_records"}) {
            // A table's name cannot be a bound parameter, so it is joined in from the fixed list
            // above.
            sql << "DELETE FROM " + std::string(table) + " WHERE score_id" + unheld, soci::use(id);
        }
        sql << "DELETE FROM scores WHERE id" + unheld, soci::use(id);
        // The scores left by now are those that a result holds.
        sql << "UPDATE scores SET address = '' WHERE account_id = :i", soci::use(id);
        sql << "DELETE FROM tokens WHERE account_id = :i", soci::use(id);
        sql << "DELETE FROM referrer_changes WHERE account_id = :i", soci::use(id);
        sql << "DELETE FROM login_addresses WHERE account_key = :k", soci::use(key);
        sql << "DELETE FROM outbox WHERE recipient = :r", soci::use(account.email);
        // What operators did to the account stays in their log, under its number.
        std::string number = "konto " + std::to_string(id);
        // For account 17, lines that named the address now name "konto 17".
        sql << "UPDATE audit_log SET subject = :n WHERE subject = :r", soci::use(number),
            soci::use(account.email);
        return true;
    });
}

}  // namespace tankrusch::portal

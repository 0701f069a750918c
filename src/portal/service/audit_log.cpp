// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/audit_log.h"

namespace tankrusch::portal {

// Appends operators' actions to the audit_log table and reads the latest ones back. The actor's id
// and address are copied into the line instead of being joined in on reading, so a line goes on
// showing the address as it was at that moment. The time comes from the clock just before the
// write begins.
AuditLog::AuditLog(Database& database, WallClock& clock) : database(database), clock(clock) {}

void AuditLog::add(const Account& actor, const std::string& action, const std::string& subject,
                   const std::string& detail) {
    long long now = clock.now();
    database.write([&](soci::session& sql) {
        sql << "INSERT INTO audit_log (at, actor_id, actor, action, subject, detail)"
               " VALUES (:t, :i, :a, :w, :s, :d)",
            soci::use(now), soci::use(actor.id), soci::use(actor.email), soci::use(action),
            soci::use(subject), soci::use(detail);
    });
}

// Newest means highest id, not latest `at`, so lines stamped with the same time still come in a
// fixed order.
std::vector<AuditEntry> AuditLog::latest(int limit) {
    std::vector<AuditEntry> entries;
    long long most = limit;
    database.read([&](soci::session& sql) {
        entries.clear();
        AuditEntry entry;
        soci::statement statement =
            (sql.prepare << "SELECT id, at, actor_id, actor, action, subject, detail"
                            " FROM audit_log ORDER BY id DESC LIMIT :n",
             soci::use(most), soci::into(entry.id), soci::into(entry.at), soci::into(entry.actorId),
             soci::into(entry.actor), soci::into(entry.action), soci::into(entry.subject),
             soci::into(entry.detail));
        statement.execute();
        while (statement.fetch()) entries.push_back(entry);
    });
    return entries;
}

}  // namespace tankrusch::portal

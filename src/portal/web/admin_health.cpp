// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/admin_health.h"

#include "portal/service/portal_state.h"
#include "portal/web/dates.h"

namespace tankrusch::portal::web {

namespace {

// Gathers the portal's state on one page for operators and changes nothing itself. page() takes
// the counts from a single readPortalState() call, adds the hash queue's load if there is a queue,
// and then lists mails from the outbox up to this limit. The counts and the list are read
// separately, so the number of waiting mails may differ from the rows below it.
constexpr std::size_t mailsShown = 50;

}  // namespace

AdminHealth::AdminHealth(Database& database, Outbox& outbox, const HashQueue* hashes,
                         const AdminWriter& writer)
    : database(database), outbox(outbox), hashes(hashes), writer(writer) {}

void AdminHealth::page(const HttpRequest& request, HttpResponse& response,
                       const Account& op) const {
    PortalState state = readPortalState(database);
    ctemplate::TemplateDictionary page("admin_health");
    page.SetValue("ENGINE", state.engine);
    page.SetValue("SCHEMA", std::to_string(state.schemaVersion));
    // Both conditions must hold for "svarar": a database that answers but reports a problem is
    // shown with that problem.
    page.SetValue("DATABASE", state.databaseAnswers && state.problem.empty()
                                  ? "svarar"
                                  : "problem: " + state.problem);
    page.SetValue("ACCOUNTS", std::to_string(state.accounts));
    page.SetValue("SCORES", std::to_string(state.scores));
    page.SetValue("MAILS_WAITING", std::to_string(state.mailsWaiting));
    page.SetValue("MAILS_FAILED", std::to_string(state.mailsFailed));
    page.SetValue("MAIL_REQUESTS", std::to_string(state.mailRequests));
    page.SetValue("REPLAYS_WAITING", std::to_string(state.replaysWaiting));
    page.SetValue("REPLAYS_RUNNING", std::to_string(state.replaysRunning));
    // The pointer may be null, and the page then shows a dash in place of the figures.
    if (hashes) {
        page.SetValue("HASHES", std::to_string(hashes->waiting()) + " av " +
                                    std::to_string(hashes->capacity()) + " platser, " +
                                    std::to_string(hashes->threads()) + " trådar");
    } else {
        page.SetValue("HASHES", "–");
    }
    std::size_t shown = 0;
    for (const OutboxEntry& entry : outbox.list()) {
        // Compares before it counts: entries 1 to 50 meet 0 to 49 and get a row, the 51st meets 50
        // and ends the loop. `shown` is then 51, so below it only tells an empty outbox from one
        // with mails.
        if (shown++ == mailsShown) break;
        auto* row = page.AddSectionDictionary("MAIL");
        row->SetValue("CREATED", minuteTime(entry.createdAt));
        row->SetValue("RECIPIENT", entry.mail.recipient);
        row->SetValue("SUBJECT", entry.mail.subject);
        row->SetValue("ATTEMPTS", std::to_string(entry.attempts));
        // An empty failure text is shown as waiting.
        row->SetValue("FAILURE", entry.failure.empty() ? "väntar" : entry.failure);
    }
    if (shown == 0) page.ShowSection("NO_MAILS");
    writer.write(request, response, op, "admin_health.tpl", "Drift", page);
}

}  // namespace tankrusch::portal::web

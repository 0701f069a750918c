// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/health_check.h"

namespace tankrusch::portal {
namespace {

// Answers a probe by running a one-row query, then comparing the hash queue and the open
// connections with their limits. The first check that fails supplies the reason, sent as the body
// and logged as the note, and the later ones are skipped. Database errors become a plain false, so
// they lead to a 503.
bool databaseAnswers(Database& database) {
    try {
        int one = 0;
        database.read([&one](soci::session& sql) { sql << "SELECT 1", soci::into(one); });
        return one == 1;
    } catch (const DatabaseUnavailable&) {
        return false;
    } catch (const soci::soci_error&) {
        return false;
    }
}

}  // namespace

// With a limit of 10, 9 open connections give 90 >= 90 and a 503, while 8 pass.
void HealthCheck::answer(const HttpRequest&, HttpResponse& response) const {
    std::string problem;
    if (!databaseAnswers(database))
        problem = "database unreachable";
    else if (hashes != nullptr && hashes->waiting() >= hashes->capacity())
        problem = "hash queue full";
    else if (unsigned open = connections ? connections->open() : 0;
             connections != nullptr && 10ULL * open >= 9ULL * connections->limit())
        problem = "connections near the limit: " + std::to_string(open) + " of " +
                  std::to_string(connections->limit());
    response.setHeader("Cache-Control", "no-store");
    if (problem.empty()) {
        response.setContent("ok\r\n", "text/plain; charset=utf-8");
        return;
    }
    response.status = 503;
    response.setHeader("Retry-After", "5");
    response.note = problem;
    response.setContent(problem + "\r\n", "text/plain; charset=utf-8");
}

}  // namespace tankrusch::portal

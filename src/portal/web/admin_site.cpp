// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/admin_site.h"

#include <string_view>

#include "portal/replay/reaction_times.h"
#include "portal/service/account_removal.h"
#include "portal/service/audit_log.h"
#include "portal/service/operator_sessions.h"
#include "portal/service/score_review.h"
#include "portal/web/admin_access.h"
#include "portal/web/admin_accounts.h"
#include "portal/web/admin_competitions.h"
#include "portal/web/admin_health.h"
#include "portal/web/admin_home.h"
#include "portal/web/admin_review.h"
#include "portal/web/admin_settings.h"
#include "portal/web/admin_writer.h"
#include "portal/web/form_fields.h"

namespace tankrusch::portal::web {

// Builds the objects behind the operators' pages and sends each request under "/admin" to one of
// them. AdminSite::handle looks path and method up in routes, calls an open route at once, and for
// the others first asks for the operator's session and, on a POST, the CSRF token. The row's
// handler then calls a method of one of the parts held here. The parts are handed to one another
// on construction and are initialised in the order they are declared, so a part must be declared
// after those its constructor is given.
struct AdminParts {
    AdminParts(Services& services, const CsrfGuard& csrf, const PageWriter& site, bool secure,
               const HashQueue* hashes)
        : csrf(csrf),
          site(site),
          sessions(services.tokens, services.accounts),
          audit(services.database, services.clock),
          access(sessions, secure),
          writer(site, csrf),
          second(services.database, services.clock),
          home(services.logins, second, services.limits, audit, access, writer),
          scoreReview(services.database, services.scores, services.records, services.competitions,
                      audit, services.clock,
                      [](std::string_view record) -> std::optional<long long> {
                          // A record that cannot be measured gives nothing rather than 0, which
                          // would pass for a very quick player.
                          std::optional<Reactions> measured = measureReactions(record);
                          if (!measured) return std::nullopt;
                          return measured->medianMillis;
                      }),
          review(scoreReview, services.scores, services.records, services.videos, writer),
          prizeMails(services.database, services.mailer, services.clock),
          competitions({services.competitions, services.results, prizeMails, audit, services.clock},
                       writer),
          removal(services.database, services.clock),
          accounts({services.accounts, services.registration, removal, audit}, writer),
          health(services.database, services.outbox, hashes, writer),
          texts(services.database, services.listChanges),
          settings(texts, audit, writer) {}

    // The guard and the page writer belong to the caller and must outlive the parts; the members
    // from sessions on are owned here.
    const CsrfGuard& csrf;
    const PageWriter& site;
    OperatorSessions sessions;
    AuditLog audit;
    AdminAccess access;
    AdminWriter writer;
    SecondFactor second;
    AdminHome home;
    ScoreReview scoreReview;
    AdminReview review;
    PrizeMails prizeMails;  // queued in the outbox: a page does not wait for the relay
    AdminCompetitions competitions;
    AccountRemoval removal;
    AdminAccounts accounts;
    AdminHealth health;
    SiteTexts texts;
    AdminSettings settings;
};

namespace {

using Handler = void (*)(AdminParts& parts, const HttpRequest& request, HttpResponse& response,
                         const Account* op);

// One row of the table. The two flags default to false, so a row that names neither needs a
// session and stays off the hash queue.
struct AdminRoute {
    std::string_view method;
    std::string_view path;
    Handler handle;
    bool open = false;    // no session needed
    bool hashes = false;  // runs on the hash queue
};

// Turns a part and one of its methods, both pointers to members fixed at compile time, into a
// plain function that fits Handler, so that parts of different classes share one table. The
// operator is dropped, since an open route has none.
template <auto part, auto member>
void open(AdminParts& parts, const HttpRequest& request, HttpResponse& response, const Account*) {
    ((parts.*part).*member)(request, response);
}

// The same for a method that takes the operator. It dereferences op unchecked, so a row using it
// must leave the open flag false: handle passes a null op to open routes.
template <auto part, auto member>
void closed(AdminParts& parts, const HttpRequest& request, HttpResponse& response,
            const Account* op) {
    ((parts.*part).*member)(request, response, *op);
}

const AdminRoute routes[] = {
    {"GET", "/admin/logga-in", open<&AdminParts::home, &AdminHome::loginForm>, true},
    {"POST", "/admin/logga-in", open<&AdminParts::home, &AdminHome::login>, true, true},
    {"POST", "/admin/logga-ut", closed<&AdminParts::home, &AdminHome::logout>},
    {"GET", "/admin", closed<&AdminParts::home, &AdminHome::overview>},
    {"GET", "/admin/logg", closed<&AdminParts::home, &AdminHome::log>},
    {"GET", "/admin/drift", closed<&AdminParts::health, &AdminHealth::page>},
    {"GET", "/admin/installningar", closed<&AdminParts::settings, &AdminSettings::form>},
    {"POST", "/admin/installningar", closed<&AdminParts::settings, &AdminSettings::save>},
    {"GET", "/admin/granska", closed<&AdminParts::review, &AdminReview::list>},
    {"GET", "/admin/granska/spel", closed<&AdminParts::review, &AdminReview::score>},
    // Rendering a game takes a while: off the server's own threads, like a password's hash.
    {"GET", "/admin/granska/video.webm", closed<&AdminParts::review, &AdminReview::video>, false,
     true},
    {"POST", "/admin/granska/beslut", closed<&AdminParts::review, &AdminReview::decide>},
    {"GET", "/admin/tavlingar", closed<&AdminParts::competitions, &AdminCompetitions::list>},
    {"POST", "/admin/tavlingar/ny", closed<&AdminParts::competitions, &AdminCompetitions::create>},
    {"GET", "/admin/tavling", closed<&AdminParts::competitions, &AdminCompetitions::show>},
    {"POST", "/admin/tavling/andra", closed<&AdminParts::competitions, &AdminCompetitions::change>},
    {"POST", "/admin/tavling/stang", closed<&AdminParts::competitions, &AdminCompetitions::close>},
    {"POST", "/admin/tavling/oppna", closed<&AdminParts::competitions, &AdminCompetitions::reopen>},
    {"GET", "/admin/konton", closed<&AdminParts::accounts, &AdminAccounts::find>},
    {"GET", "/admin/konto", closed<&AdminParts::accounts, &AdminAccounts::show>},
    {"POST", "/admin/konto/stang-av", closed<&AdminParts::accounts, &AdminAccounts::disable>},
    {"POST", "/admin/konto/aktivera", closed<&AdminParts::accounts, &AdminAccounts::enable>},
    {"POST", "/admin/konto/bekraftelse",
     closed<&AdminParts::accounts, &AdminAccounts::resendConfirmation>},
    {"POST", "/admin/konto/losenord", closed<&AdminParts::accounts, &AdminAccounts::sendReset>},
    {"POST", "/admin/konto/radera", closed<&AdminParts::accounts, &AdminAccounts::remove>},
};

// The prefix is compared with its slash: "/admin/logg" is taken, "/administration" is left to the
// caller.
bool adminPath(std::string_view path) {
    return path == "/admin" || path.starts_with("/admin/");
}

}  // namespace

std::vector<AdminRouteName> adminRouteNames() {
    std::vector<AdminRouteName> names;
    // data() can serve as a C string because the table's views are made from literals, which end
    // in a null character.
    for (const AdminRoute& route : routes)
        names.push_back({route.method.data(), route.path.data(), route.open});
    return names;
}

AdminSite::AdminSite(Services& services, const CsrfGuard& csrf, const PageWriter& writer,
                     bool secure, const HashQueue* hashes)
    : parts(std::make_unique<AdminParts>(services, csrf, writer, secure, hashes)) {}

// Defined here, where AdminParts is complete: the unique_ptr cannot delete a type that the header
// only declares.
AdminSite::~AdminSite() = default;

// Goes by the table alone, not the session: POST "/admin/logga-in" and GET of the video give true,
// GET "/admin/logga-in" and an unlisted path false.
bool AdminSite::hashes(const HttpRequest& request) const {
    for (const AdminRoute& route : routes) {
        if (route.path == request.path && route.method == request.method) return route.hashes;
    }
    return false;
}

bool AdminSite::handle(const HttpRequest& request, HttpResponse& response) {
    if (!adminPath(request.path)) return false;
    std::string_view method = request.method;
    // HEAD has no rows of its own; it finds the GET ones and is treated as a GET in the checks
    // below.
    if (method == "HEAD") method = "GET";
    std::string allowed;
    const AdminRoute* found = nullptr;
    // Walks the whole table instead of stopping at the match, since allowed collects the methods
    // of the path: "/admin/installningar" gives "GET, POST".
    for (const AdminRoute& route : routes) {
        if (route.path != request.path) continue;
        if (route.method == method) found = &route;
        allowed += (allowed.empty() ? "" : ", ") + std::string(route.method);
    }
    if (!found) {
        // An empty allowed means that no row has the path. Otherwise only the method is wrong: GET
        // on "/admin/logga-ut" gets 405 with "Allow: POST".
        if (allowed.empty()) {
            setPlainStatus(response, 404);
        } else {
            setPlainStatus(response, 405);
            response.setHeader("Allow", allowed);
        }
        return true;
    }
    // Must come before the session check, or the login form would redirect to itself.
    if (found->open) {
        found->handle(*parts, request, response, nullptr);
        return true;
    }
    std::optional<Account> op = parts->access.operatorOf(request);
    if (!op) {
        // A page can be asked for again after the login, but a redirect would lose a posted form's
        // fields, so a POST gets a notice with 403 instead.
        if (method == "GET") {
            redirect(response, "/admin/logga-in");
        } else {
            parts->site.notice(response, "Logga in som arrangör",
                               {"Den här sidan är bara för arrangörer. Logga in och försök igen."},
                               "Logga in", "/admin/logga-in", 403);
        }
        return true;
    }
    // Comes after the session check because the answer is an operators' page, whose menu names op.
    // Only a POST is checked, so a row that changes data on an operator's order belongs under
    // POST.
    if (method == "POST" && !parts->csrf.accepts(request)) {
        parts->writer.done(request, response, *op, "Formuläret hade gått ut", staleFormText,
                           "/admin", 400);
        return true;
    }
    found->handle(*parts, request, response, &*op);
    return true;
}

}  // namespace tankrusch::portal::web

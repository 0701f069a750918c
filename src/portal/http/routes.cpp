// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/routes.h"

#include <string_view>

#include "portal/http/health_check.h"
#include "portal/http/record_endpoint.h"
#include "portal/http/submission_endpoint.h"
#include "portal/service/portal_secrets.h"
#include "portal/web/account_pages.h"
#include "portal/web/admin_site.h"
#include "portal/web/challenge_page.h"
#include "portal/web/download_pages.h"
#include "portal/web/info_pages.h"
#include "portal/web/leave_page.h"
#include "portal/web/play_page.h"
#include "portal/web/referrer_page.h"
#include "portal/web/score_pages.h"
#include "portal/web/video_pages.h"

namespace tankrusch::portal {

// The visitor reaches the portal over TLS: its cookies are then sent only over TLS.
static bool overTls(const web::SiteSettings& settings) {
    return settings.tls || settings.publicUrl.starts_with("https://");
}

// Every handler object of the portal, built once; each gets only the services it uses.
struct Site {
    // Members are built in the order the struct declares them, whatever order this list has.
    // Several take a reference or pointer to an earlier one, so a new member must be declared
    // after all that it is built from.
    Site(Services& services, const web::SiteSettings& given, const HashQueue* hashes,
         VideoPoster* poster)
        : settings(given),
          csrf(overTls(settings), settings.publicUrl, portalSecret(services.database, csrfKeyName)),
          texts(services.database, services.listChanges),
          writer(settings, &texts),
          submission({services.logins, services.scores, services.limits, services.settings}),
          record({services.scores, services.records, services.limits, services.replaySignal,
                  services.settings}),
          listCache(services.listChanges, services.competitions, services.clock),
          scores(services.competitions, services.results, services.clock, writer, listCache),
          videos(services.scores, services.videos, services.records, services.listChanges, writer,
                 poster),
          accounts({services.registration, services.accounts, services.settings}, csrf, writer),
          challenge({services.logins, services.competitions, services.limits, services.mailLimits,
                     services.mailer, services.settings},
                    csrf, writer),
          info(settings, services.settings.gameVersion, writer),
          play(services.scores, services.records, writer),
          referrer({services.accounts, services.results, services.logins, services.scores,
                    services.database},
                   csrf, writer),
          health(services.database, hashes),
          removal(services.database, services.clock),
          leave({services.logins, removal}, csrf, writer),
          admin(services, csrf, writer, overTls(settings), hashes),
          kept(services.database, services.clock),
          downloads(kept, writer) {}
    // The cache's thread makes its lists with the score pages: it ends before they go.
    ~Site() { listCache.stop(); }

    // Our own copy, declared first because csrf, writer, info and admin are built from it rather
    // than from the constructor's argument.
    web::SiteSettings settings;
    // One guard shared by the accounts, challenge, referrer, leave and admin pages, so it has to
    // be declared before them all.
    web::CsrfGuard csrf;
    SiteTexts texts;  // the club's own, read by the pages
    web::PageWriter writer;
    SubmissionEndpoint submission;
    RecordEndpoint record;
    // Declared before scores, which takes it in its constructor. Destruction runs in reverse, so
    // scores goes first while this object still exists; that is why ~Site has to stop the thread
    // beforehand.
    web::PageCache listCache;
    web::ScorePages scores;
    web::VideoPages videos;
    web::AccountPages accounts;
    web::ChallengePage challenge;
    web::InfoPages info;
    web::PlayPage play;
    web::ReferrerPage referrer;
    HealthCheck health;
    // Handed to leave, so it stays declared ahead of it.
    AccountRemoval removal;
    web::LeavePage leave;
    web::AdminSite admin;  // every path under /admin
    // Handed to downloads, so it stays declared ahead of it.
    DownloadStore kept;
    web::DownloadPages downloads;  // the game, under /ladda-ner
};

namespace {

// Copies an endpoint's reply into the HTTP response. Both game endpoints answer through here,
// which keeps them free of HTTP types. A retryAfter of 0, the default when an endpoint gives none,
// sends no Retry-After field.
void reply(const SubmissionReply& reply, HttpResponse& response) {
    response.status = reply.httpStatus;
    response.note = reply.note;
    if (reply.retryAfter > 0) response.setHeader("Retry-After", std::to_string(reply.retryAfter));
    response.setContent(reply.body, "text/plain; charset=iso-8859-1");
}

// The body goes on undecoded, because the endpoint reads the form itself and stores the score with
// these bytes. The client's address is what its first rate limit counts by.
void submit(Site& site, const HttpRequest& request, HttpResponse& response) {
    reply(site.submission.handle(request.body, request.clientAddress), response);
}

// Passes the raw body, since the endpoint looks the submission up by the exact bytes before the
// separator.
void attachRecord(Site& site, const HttpRequest& request, HttpResponse& response) {
    reply(site.record.handle(request.body, request.clientAddress), response);
}

// The underscore is needed because inline is a C++ keyword.
enum class Work { inline_, hash };

// One row of the table. Method and path are views, so they must point at text that outlives the
// table, such as literals or constant arrays.
struct Route {
    std::string_view method;
    std::string_view path;
    // A plain function pointer: submit and attachRecord fit as they are, and call makes one such
    // function for each pair of page object and member.
    void (*handle)(Site& site, const HttpRequest& request, HttpResponse& response);
    // hash: the handler may hash a password or play a game again, so it runs on the hash
    // queue, off the threads that serve the connections.
    Work work = Work::inline_;
};

// A route's function: one member of one page object of the site.
template <auto part, auto member>
void call(Site& site, const HttpRequest& request, HttpResponse& response) {
    ((site.*part).*member)(request, response);
}

using web::AccountPages, web::ChallengePage, web::InfoPages, web::LeavePage, web::PlayPage,
    web::ReferrerPage, web::ScorePages, web::VideoPages;

// A path has one row for each method it takes, and the first row that matches both wins. The order
// of a path's rows is also the order of its Allow field. A row without a Work value runs inline,
// as the record route does: it checks no password and leaves the replay for later. A new handler
// that may hash needs Work::hash here, or it would hold up a connection thread.
const Route routes[] = {
    {"POST", submissionPath, submit, Work::hash},
    {"POST", recordPath, attachRecord},
    {"GET", "/", call<&Site::scores, &ScorePages::list>},
    {"GET", "/api/scores", call<&Site::scores, &ScorePages::json>},
    {"GET", "/spelet", call<&Site::videos, &VideoPages::page>},
    {"GET", "/spelet.webm", call<&Site::videos, &VideoPages::video>},
    {"GET", "/spelet.png", call<&Site::videos, &VideoPages::poster>, Work::hash},
    {"GET", "/reg3.htm", call<&Site::accounts, &AccountPages::signUpForm>},
    {"POST", "/reg3.htm", call<&Site::accounts, &AccountPages::signUp>, Work::hash},
    {"GET", "/reg2.htm", call<&Site::accounts, &AccountPages::unknownForm>},
    {"POST", "/reg2.htm", call<&Site::accounts, &AccountPages::resendConfirmation>},
    {"GET", "/getpass.htm", call<&Site::accounts, &AccountPages::forgotForm>},
    {"POST", "/getpass.htm", call<&Site::accounts, &AccountPages::requestReset>},
    {"GET", confirmPath, call<&Site::accounts, &AccountPages::confirmForm>},
    {"POST", confirmPath, call<&Site::accounts, &AccountPages::confirm>},
    {"GET", resetPath, call<&Site::accounts, &AccountPages::resetForm>},
    {"POST", resetPath, call<&Site::accounts, &AccountPages::reset>, Work::hash},
    {"GET", "/index2.htm", call<&Site::challenge, &ChallengePage::form>},
    {"POST", "/index2.htm", call<&Site::challenge, &ChallengePage::send>, Work::hash},
    {"GET", "/konto.htm", call<&Site::referrer, &ReferrerPage::form>},
    {"POST", "/konto.htm", call<&Site::referrer, &ReferrerPage::change>, Work::hash},
    {"POST", "/konto/radera", call<&Site::leave, &LeavePage::leave>, Work::hash},
    {"GET", "/version.htm", call<&Site::info, &InfoPages::version>},
    {"GET", "/regler.htm", call<&Site::info, &InfoPages::rules>},
    {"GET", "/personuppgifter.htm", call<&Site::info, &InfoPages::privacy>},
    {"GET", "/style.css", call<&Site::info, &InfoPages::stylesheet>},
    {"GET", "/favicon.ico", call<&Site::info, &InfoPages::icon>},
    {"GET", "/robots.txt", call<&Site::info, &InfoPages::robots>},
    {"GET", "/spela", call<&Site::play, &PlayPage::page>},
    {"GET", "/spela/tankrusch-web.js", call<&Site::play, &PlayPage::gameScript>},
    {"GET", "/spela/tankrusch-web.wasm", call<&Site::play, &PlayPage::gameWasm>},
    {"GET", "/spela/spela.js", call<&Site::play, &PlayPage::pageScript>},
    {"GET", "/spela/spela.css", call<&Site::play, &PlayPage::pageStyle>},
    {"GET", "/spela/spelet", call<&Site::play, &PlayPage::watchPage>},
    {"GET", "/spela/spelet.rec", call<&Site::play, &PlayPage::record>},
    {"GET", "/spela/tankrusch-watch.js", call<&Site::play, &PlayPage::watchScript>},
    {"GET", "/spela/tankrusch-watch.wasm", call<&Site::play, &PlayPage::watchWasm>},
    {"GET", "/spela/spela-spelet.js", call<&Site::play, &PlayPage::watchPageScript>},
    {"GET", healthPath, call<&Site::health, &HealthCheck::answer>},
};

}  // namespace

// The site keeps the address of the queue, so the queue must outlive this object. A null poster is
// allowed and goes on to the video pages as it is.
PortalRoutes::PortalRoutes(Services& services, const web::SiteSettings& settings,
                           const HashQueue& hashes, VideoPoster* poster)
    : site(std::make_unique<Site>(services, settings, &hashes, poster)) {}

// The null queue reaches both the health check and the admin site, so each has to cope without
// one.
PortalRoutes::PortalRoutes(Services& services, const web::SiteSettings& settings)
    : site(std::make_unique<Site>(services, settings, nullptr, nullptr)) {}

// Defined here and not in the header, where Site is only declared: unique_ptr needs the complete
// type to delete it.
PortalRoutes::~PortalRoutes() = default;

// The constructors take no ConnectionSlots, so the health check gets them through this separate
// call.
void PortalRoutes::watchConnections(const ConnectionSlots& connections) {
    site->health.watch(connections);
}

// The admin site is asked first because it decides for its own paths, which have no rows in the
// table.
bool PortalRoutes::hashes(const HttpRequest& request) const {
    if (site->admin.hashes(request)) return true;
    for (const Route& route : routes) {
        // Path and method must both match: GET /reg3.htm only shows the form and stays inline,
        // while POST /reg3.htm goes to the hash queue.
        if (route.path == request.path && route.method == request.method)
            return route.work == Work::hash;
    }
    // A request without a row, such as one for a download, is not sent to the queue.
    return false;
}

// Offers the request to the admin site, then to the downloads, and last to the table; the first
// that takes it ends the search. A true result from either of the first two means the response is
// already filled in, so nothing may write to it afterwards.
void PortalRoutes::handle(const HttpRequest& request, HttpResponse& response) {
    // HEAD is GET without the body, which the server leaves out.
    if (site->admin.handle(request, response)) return;
    if (site->downloads.handle(request, response)) return;
    std::string_view method = request.method;
    // Only this local view changes. The handler still gets the original request and can see that
    // it was HEAD.
    if (method == "HEAD") method = "GET";
    // Collects the methods of the rows whose path matches, and so also tells an unknown path from
    // a wrong method.
    std::string allowed;
    for (const Route& route : routes) {
        // The comparison is exact, so "/spela/" does not find the row of "/spela".
        if (route.path != request.path) continue;
        if (route.method == method) return route.handle(*site, request, response);
        // For DELETE /reg3.htm this grows from "GET" to "GET, POST"; for DELETE /spela it stays
        // "GET".
        allowed += (allowed.empty() ? "" : ", ") + std::string(route.method);
    }
    // Still empty means that no row had this path, hence not found; otherwise the path exists and
    // only the method was wrong.
    if (allowed.empty()) return site->info.notFound(request, response);
    site->info.notAllowed(response, allowed);
}

}  // namespace tankrusch::portal

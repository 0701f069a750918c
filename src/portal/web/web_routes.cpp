// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/web_routes.h"

#include <memory>

#include "portal/web/account_pages.h"
#include "portal/web/challenge_page.h"
#include "portal/web/info_pages.h"
#include "portal/web/score_pages.h"

namespace tankrusch::portal {

namespace {

// Every page object of the site, built once; the routes share it.
struct Site {
    Site(Services& services, const web::SiteSettings& given)
        : settings(given),
          csrf(settings.publicUrl.starts_with("https://")),
          writer(settings),
          scores(services.competitions, services.clock, writer),
          accounts(services, csrf, writer),
          challenge(services, csrf, writer),
          info(settings, services.settings.gameVersion, writer) {}

    // Order matters: members are built from top to bottom, and the later ones take what stands
    // above them. Moving settings down would have the guard's argument read a string not yet
    // built.
    web::SiteSettings settings;
    web::CsrfGuard csrf;
    web::PageWriter writer;
    web::ScorePages scores;
    web::AccountPages accounts;
    web::ChallengePage challenge;
    web::InfoPages info;
};

}  // namespace

// services is used by reference and must outlive the server's serving, while settings is copied
// and may go once this returns.
void registerWebRoutes(httplib::Server& server, Services& services,
                       const web::SiteSettings& settings) {
    auto site = std::make_shared<Site>(services, settings);
    // Each route calls one member of one page object; the routes keep the site alive.
    auto route = [site](auto part, auto member) {
        // Each handler copies the shared pointer, so the Site lives until the last handler is gone
        // and nothing has to be returned to the caller. part picks the page object, member the
        // method called on it.
        return [site, part, member](const httplib::Request& request, httplib::Response& response) {
            ((*site.*part).*member)(request, response);
        };
    };
    using web::AccountPages, web::ChallengePage, web::InfoPages, web::ScorePages;
    server.Get("/", route(&Site::scores, &ScorePages::list));
    server.Get("/api/scores", route(&Site::scores, &ScorePages::json));
    server.Get("/reg3.htm", route(&Site::accounts, &AccountPages::signUpForm));
    server.Post("/reg3.htm", route(&Site::accounts, &AccountPages::signUp));
    server.Get("/reg2.htm", route(&Site::accounts, &AccountPages::unknownForm));
    server.Post("/reg2.htm", route(&Site::accounts, &AccountPages::resendConfirmation));
    server.Get("/getpass.htm", route(&Site::accounts, &AccountPages::forgotForm));
    server.Post("/getpass.htm", route(&Site::accounts, &AccountPages::requestReset));
    // GET and POST on the same path are separate routes: here the first reaches confirmForm, the
    // second confirm.
    server.Get(confirmPath, route(&Site::accounts, &AccountPages::confirmForm));
    server.Post(confirmPath, route(&Site::accounts, &AccountPages::confirm));
    server.Get(resetPath, route(&Site::accounts, &AccountPages::resetForm));
    server.Post(resetPath, route(&Site::accounts, &AccountPages::reset));
    server.Get("/index2.htm", route(&Site::challenge, &ChallengePage::form));
    server.Post("/index2.htm", route(&Site::challenge, &ChallengePage::send));
    server.Get("/version.htm", route(&Site::info, &InfoPages::version));
    server.Get("/regler.htm", route(&Site::info, &InfoPages::rules));
    server.Get("/style.css", route(&Site::info, &InfoPages::stylesheet));
}

}  // namespace tankrusch::portal

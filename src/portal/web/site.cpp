/*
 * Builds the site's page objects once and connects them to the server's routes. registerSite
 * creates a Site, which owns a copy of the settings, the form guard, the page writer and the page
 * objects, then binds each path and HTTP method to a member function of one page object. The
 * handlers hold only a plain pointer to the Site, so the caller must keep the returned pointer
 * until the server has stopped serving.
 */
#include "portal/web/site.h"

#include "portal/web/account_pages.h"
#include "portal/web/challenge_page.h"
#include "portal/web/info_pages.h"
#include "portal/web/score_pages.h"

namespace tankrusch::portal::web {

class Site {
  public:
    Site(Services& services, const SiteSettings& settings)
        : settings(settings),
          csrf(settings.publicUrl.starts_with("https://")),
          writer(this->settings),
          scores(services.competitions, services.clock, writer),
          accounts(services, csrf, writer),
          challenge(services, csrf, writer),
          info(this->settings, services.settings.gameVersion, writer) {}

    // Members are built in this order: the settings come before the writer, and the guard and
    // writer before the pages that take them.
    SiteSettings settings;
    CsrfGuard csrf;
    PageWriter writer;
    ScorePages scores;
    AccountPages accounts;
    ChallengePage challenge;
    InfoPages info;
};

std::shared_ptr<Site> registerSite(httplib::Server& server, Services& services,
                                   const SiteSettings& settings) {
    auto site = std::make_shared<Site>(services, settings);
    using Request = const httplib::Request&;
    using Response = httplib::Response&;
    // Each route calls one member of one page object; the site outlives the server's use.
    auto route = [raw = site.get()](auto member, auto Site::*part) {
        // The two member pointers are resolved at call time: first the page object inside the
        // Site, then its method.
        return [raw, member, part](Request request, Response response) {
            ((raw->*part).*member)(request, response);
        };
    };
    server.Get("/", route(&ScorePages::list, &Site::scores));
    server.Get("/api/scores", route(&ScorePages::json, &Site::scores));
    server.Get("/reg3.htm", route(&AccountPages::signUpForm, &Site::accounts));
    server.Post("/reg3.htm", route(&AccountPages::signUp, &Site::accounts));
    server.Get("/reg2.htm", route(&AccountPages::unknownForm, &Site::accounts));
    server.Post("/reg2.htm", route(&AccountPages::resendConfirmation, &Site::accounts));
    server.Get("/getpass.htm", route(&AccountPages::forgotForm, &Site::accounts));
    server.Post("/getpass.htm", route(&AccountPages::requestReset, &Site::accounts));
    server.Get(confirmPath, route(&AccountPages::confirmForm, &Site::accounts));
    server.Post(confirmPath, route(&AccountPages::confirm, &Site::accounts));
    server.Get(resetPath, route(&AccountPages::resetForm, &Site::accounts));
    server.Post(resetPath, route(&AccountPages::reset, &Site::accounts));
    server.Get("/index2.htm", route(&ChallengePage::form, &Site::challenge));
    server.Post("/index2.htm", route(&ChallengePage::send, &Site::challenge));
    server.Get("/version.htm", route(&InfoPages::version, &Site::info));
    server.Get("/regler.htm", route(&InfoPages::rules, &Site::info));
    server.Get("/style.css", route(&InfoPages::stylesheet, &Site::info));
    return site;
}

}  // namespace tankrusch::portal::web

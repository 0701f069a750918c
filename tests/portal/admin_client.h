// SPDX-License-Identifier: GPL-3.0-or-later
// A browser's part for the operators' pages' tests, without a server: the portal's route
// table called directly, the cookies kept, forms posted with the token of the last page.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "portal/http/routes.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {

class AdminClient {
  public:
    explicit AdminClient(PortalRoutes& routes) : routes(routes) {}

    HttpResponse get(const std::string& target);
    // Posts the fields with the CSRF token of the last page fetched (none when `withToken`
    // is false).
    HttpResponse post(const std::string& path,
                      std::vector<std::pair<std::string, std::string>> fields,
                      bool withToken = true);
    // Logs in through the login form; true when the operators' overview follows.
    bool logIn(const std::string& email, const std::string& password);

    std::map<std::string, std::string> cookies;
    std::string token;  // the CSRF token of the last page that had a form

  private:
    HttpResponse send(HttpRequest request);

    PortalRoutes& routes;
};

// The portal as the operators' tests use it: an operator and a player with their passwords.
struct AdminPortal {
    explicit AdminPortal(Engine engine);

    TestPortal portal;
    PortalRoutes routes;
    Account organiser;
    Account player;
    static constexpr const char* password = "Rätt-lösen-42";
};

}  // namespace tankrusch::portal::testing

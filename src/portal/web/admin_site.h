// SPDX-License-Identifier: GPL-3.0-or-later
// The operators' pages: every path under "/admin", in one table of their own (admin_site.cpp).
//
// The table itself keeps them closed: apart from the login form, a route is called only for
// an operator's session, and a posted form only with the visitor's CSRF token. Anyone else
// is sent to the login form (a page) or refused with 403 (a form).
#pragma once

#include <memory>

#include "portal/http/hash_queue.h"
#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/services.h"
#include "portal/web/csrf_guard.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

struct AdminParts;

class AdminSite {
  public:
    // `hashes`: the server's hash queue, for the health page; none without a server.
    AdminSite(Services& services, const CsrfGuard& csrf, const PageWriter& writer, bool secure,
              const HashQueue* hashes);
    ~AdminSite();

    // False when the path is not one of the operators' pages: the caller answers it.
    bool handle(const HttpRequest& request, HttpResponse& response);
    // The route may hash a password (the login).
    bool hashes(const HttpRequest& request) const;

  private:
    std::unique_ptr<AdminParts> parts;
};

// Every path of the table, for the tests that walk them.
struct AdminRouteName {
    const char* method;
    const char* path;
    bool open;  // reached without a session: the login form
};
std::vector<AdminRouteName> adminRouteNames();

}  // namespace tankrusch::portal::web

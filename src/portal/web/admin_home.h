// SPDX-License-Identifier: GPL-3.0-or-later
// The operators' way in and their first page: the login form ("/admin/logga-in"), logging
// out ("/admin/logga-ut"), the overview ("/admin") and the audit log ("/admin/logg").
//
// The login takes the operator's own account through the site's login gate, so its limits
// on wrong passwords hold here too; a player's correct password is answered like a wrong one.
// An operator with a second factor also gives the app's current code (ten wrong codes an
// hour at most, per account).
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/audit_log.h"
#include "portal/service/login_gate.h"
#include "portal/service/rate_limiter.h"
#include "portal/service/second_factor.h"
#include "portal/web/admin_access.h"
#include "portal/web/admin_writer.h"

namespace tankrusch::portal::web {

class AdminHome {
  public:
    AdminHome(LoginGate& logins, SecondFactor& second, RateLimiter& limits, AuditLog& audit,
              const AdminAccess& access, const AdminWriter& writer);

    void loginForm(const HttpRequest& request, HttpResponse& response) const;
    void login(const HttpRequest& request, HttpResponse& response) const;
    void logout(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void overview(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void log(const HttpRequest& request, HttpResponse& response, const Account& op) const;

  private:
    LoginGate& logins;
    SecondFactor& second;
    RateLimiter& limits;
    AuditLog& audit;
    const AdminAccess& access;
    const AdminWriter& writer;
};

// Answers with a redirect to `path` on the site (303: the browser gets it).
void redirect(HttpResponse& response, const std::string& path);

}  // namespace tankrusch::portal::web

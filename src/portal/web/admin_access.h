// SPDX-License-Identifier: GPL-3.0-or-later
// Who may use the operators' pages ("/admin…"): the holder of an operator's session cookie.
// The cookie is HttpOnly and SameSite=Strict, over TLS `Secure` with the `__Host-` prefix,
// like the forms' own; the session behind it is checked against the account on every
// request (OperatorSessions).
#pragma once

#include <optional>
#include <string>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/operator_sessions.h"

namespace tankrusch::portal::web {

class AdminAccess {
  public:
    AdminAccess(OperatorSessions& sessions, bool secure);

    // The operator whose session the request carries; nothing for anyone else.
    std::optional<Account> operatorOf(const HttpRequest& request) const;
    // Logs the operator in: a new session, its cookie set on the response.
    void start(const Account& account, HttpResponse& response) const;
    // Ends the request's session and clears its cookie.
    void end(const HttpRequest& request, HttpResponse& response) const;

  private:
    void setCookie(HttpResponse& response, const std::string& value, bool clear) const;

    OperatorSessions& sessions;
    bool secure;
    std::string name;
};

}  // namespace tankrusch::portal::web

// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/admin_access.h"

namespace tankrusch::portal::web {

// Ties an operator's session to a browser cookie: the session service makes and checks the value,
// and this code carries it. Browsers accept the `__Host-` prefix only on a Secure cookie with
// Path=/ and no Domain, hence the plain name without TLS.
AdminAccess::AdminAccess(OperatorSessions& sessions, bool secure)
    : sessions(sessions), secure(secure), name(secure ? "__Host-arrangor" : "arrangor") {}

std::optional<Account> AdminAccess::operatorOf(const HttpRequest& request) const {
    return sessions.operatorOf(request.cookie(name));
}

void AdminAccess::start(const Account& account, HttpResponse& response) const {
    setCookie(response, sessions.start(account.id), false);
}

void AdminAccess::end(const HttpRequest& request, HttpResponse& response) const {
    sessions.end(request.cookie(name));
    // Clearing repeats the name and path the cookie was set with, since a browser replaces only a
    // cookie that matches them.
    setCookie(response, "", true);
}

void AdminAccess::setCookie(HttpResponse& response, const std::string& value, bool clear) const {
    // No Max-Age: the cookie ends with the browser, the session after its lifetime anyway.
    response.addHeader("Set-Cookie", name + "=" + value + "; Path=/; HttpOnly; SameSite=Strict" +
                                         (secure ? "; Secure" : "") + (clear ? "; Max-Age=0" : ""));
}

}  // namespace tankrusch::portal::web

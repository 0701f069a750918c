// SPDX-License-Identifier: GPL-3.0-or-later
// Cross-site request forgery: every form carries the visitor's token in a hidden field, and
// a form is taken only when that field equals the token in the visitor's cookie. Another
// site can make a browser send the cookie but cannot read it to fill in the field; the
// cookie is also SameSite=Strict, so it does not even travel with a cross-site form.
//
// The token is random and kept only by the browser: the portal stays without state of its
// own, whichever of its processes answers.
#pragma once

#include <httplib.h>

#include <string>

namespace tankrusch::portal::web {

class CsrfGuard {
  public:
    // secure: the portal is reached over https, so the cookie gets the Secure mark.
    explicit CsrfGuard(bool secure);

    // The visitor's token for a form: the one of the cookie, or a new one whose cookie is
    // set on the response.
    std::string token(const httplib::Request& request, httplib::Response& response) const;
    // The form's field "csrf" equals the cookie's token.
    bool accepts(const httplib::Request& request) const;

  private:
    bool secure;
};

// The value of the cookie `name` in the request; empty when there is none.
std::string cookieValue(const httplib::Request& request, const std::string& name);

}  // namespace tankrusch::portal::web

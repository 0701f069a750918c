// SPDX-License-Identifier: GPL-3.0-or-later
// Cross-site request forgery: every form carries the visitor's token in a hidden field, and
// a form is taken only when that field equals the token in the visitor's cookie. Another
// site can make a browser send the cookie but cannot read it to fill in the field; the
// cookie is also SameSite=Strict, so it does not even travel with a cross-site form.
//
// The token is random and kept only by the browser: the portal stays without state of its
// own, whichever of its processes answers.
#pragma once

#include <string>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"

namespace tankrusch::portal::web {

class CsrfGuard {
  public:
    // secure: the portal is reached over https, so the cookie gets the Secure mark.
    explicit CsrfGuard(bool secure);

    // The visitor's token for a form: the one of the cookie, or a new one whose cookie is
    // set on the response.
    std::string token(const HttpRequest& request, HttpResponse& response) const;
    // The form's field "csrf" equals the cookie's token.
    bool accepts(const HttpRequest& request) const;

  private:
    bool secure;
};

}  // namespace tankrusch::portal::web

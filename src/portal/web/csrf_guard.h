// SPDX-License-Identifier: GPL-3.0-or-later
// Cross-site request forgery. Each visitor's browser keeps a random secret in a cookie; every
// form carries a token made from it with the portal's key (HMAC-SHA-256), and a form is taken
// only when its token is the one of the visitor's secret. Another site can make a browser
// send the cookie, but can neither read it nor make a token for it, and a secret it planted
// in the browser itself (from a neighbouring host, say) is useless without the key. A posted
// form must also come from the portal's own pages as far as the browser says: a
// `Sec-Fetch-Site` other than "same-origin" (or "none", typed by the visitor) or an `Origin`
// other than the portal's is refused ("null", which the pages' no-referrer policy makes
// browsers send, leaves it to `Sec-Fetch-Site`). The cookie is SameSite=Strict and HttpOnly, and
// over TLS `Secure` with the `__Host-` prefix, so that no other host can set or overwrite it.
//
// The secret is kept only by the browser and the key in the database: the portal stays
// without state of its own per visitor, whichever of its processes answers.
#pragma once

#include <string>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"

namespace tankrusch::portal::web {

class CsrfGuard {
  public:
    // secure: the portal is reached over TLS (it serves it, or its public URL is https).
    // publicUrl: the portal as players reach it, whose origin a form's Origin may be.
    // key: the portal's key for the tokens (portalSecret).
    CsrfGuard(bool secure, std::string publicUrl, std::string key);

    // The token for a form of the visitor: of the cookie's secret, or of a new one whose
    // cookie is set on the response.
    std::string token(const HttpRequest& request, HttpResponse& response) const;
    // The form's field "csrf" is the token of the cookie's secret and the request came from
    // the portal's own page.
    bool accepts(const HttpRequest& request) const;

    const std::string& cookieName() const { return name; }

  private:
    std::string tokenOf(const std::string& secret) const;
    bool sameOrigin(const HttpRequest& request) const;

    bool secure;
    std::string name;
    std::string origin;  // of the public URL: scheme://host[:port]
    std::string key;
};

}  // namespace tankrusch::portal::web

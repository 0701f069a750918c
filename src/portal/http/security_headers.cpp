// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/security_headers.h"

namespace tankrusch::portal {

void addSecurityHeaders(HttpResponse& response, bool tls) {
    auto add = [&response](const char* name, const char* value) {
        if (!response.hasHeader(name)) response.addHeader(name, value);
    };
    add("X-Content-Type-Options", "nosniff");
    // What is no page needs nothing at all; the pages set their own, wider policy.
    add("Content-Security-Policy", "default-src 'none'; frame-ancestors 'none'");
    add("X-Frame-Options", "DENY");
    add("Referrer-Policy", "no-referrer");
    if (tls) add("Strict-Transport-Security", "max-age=31536000");
}

}  // namespace tankrusch::portal

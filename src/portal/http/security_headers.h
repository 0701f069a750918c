// SPDX-License-Identifier: GPL-3.0-or-later
// The header fields every answer of the portal carries, errors and the game's endpoint
// included: no type sniffing, no framing by other sites, no referrer leaking a token, and
// over TLS the browser's promise to come back only over TLS.
#pragma once

#include "portal/http/http_response.h"

namespace tankrusch::portal {

// Adds each field the response does not have yet (a page may set a policy of its own).
void addSecurityHeaders(HttpResponse& response, bool tls);

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// What the HTTP server hands each complete request to: the portal's routes, or a test's own.
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"

namespace tankrusch::portal {

class RequestHandler {
  public:
    virtual ~RequestHandler() = default;
    // Called on the server's threads, several requests at once.
    virtual void handle(const HttpRequest& request, HttpResponse& response) = 0;
    // True when handling the request may hash a password: it then runs on the hash queue.
    virtual bool hashes(const HttpRequest&) const { return false; }
};

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// A request handed to the portal's handler, with what it throws turned into an answer.
#pragma once

#include "portal/http/request_handler.h"

namespace tankrusch::portal {

// Runs the handler; a lost database becomes 503 with Retry-After, any other exception 500,
// with only the error's message in the log note.
void dispatchRequest(RequestHandler& handler, const HttpRequest& request, HttpResponse& response);

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// The portal's web pages: the competition list, sign-up, confirmation, password reset, the
// version page and the challenge form, registered on the portal's HTTP server.
//
// Called once by `serve` after the submission endpoint is in place and before the server
// runs; the handlers run on the server's worker threads and reach everything through the
// services.
#pragma once

#include <httplib.h>

#include "portal/service/services.h"
#include "portal/web/site_settings.h"

namespace tankrusch::portal {

void registerWebRoutes(httplib::Server& server, Services& services,
                       const web::SiteSettings& settings);

}  // namespace tankrusch::portal

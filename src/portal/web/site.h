// The portal's web site: every page a player's browser opens, registered on the server.
#pragma once

#include <httplib.h>

#include <memory>

#include "portal/service/services.h"
#include "portal/web/site_settings.h"

namespace tankrusch::portal::web {

class Site;

// Registers the pages on the server. The result holds the pages' state and must outlive
// the server's serving.
std::shared_ptr<Site> registerSite(httplib::Server& server, Services& services,
                                   const SiteSettings& settings);

}  // namespace tankrusch::portal::web

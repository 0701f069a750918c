// SPDX-License-Identifier: GPL-3.0-or-later
// Every route of the portal in one table (routes.cpp): the game's submission endpoint, the
// list, the account pages, the challenge form, the information pages, the stylesheet and the
// health check.
//
// To add a route, add one line to the table: the method, the exact path and a function that
// calls the handler on the page object of `Site` that serves it. A path in the table answers
// any other method with 405 and an Allow field; a path not in it gets 404.
#pragma once

#include <memory>

#include "portal/http/connection_slots.h"
#include "portal/http/hash_queue.h"
#include "portal/http/request_handler.h"
#include "portal/service/services.h"
#include "portal/service/video_poster.h"
#include "portal/web/site_settings.h"

namespace tankrusch::portal {

struct Site;

class PortalRoutes final : public RequestHandler {
  public:
    // `hashes` is the queue the server runs the hashing routes on, for the health check;
    // `poster` draws the pictures the video pages show before their videos play.
    PortalRoutes(Services& services, const web::SiteSettings& settings, const HashQueue& hashes,
                 VideoPoster* poster = nullptr);
    // Without the server's queue (tests, benchmarks): /healthz asks only the database; the
    // videos have no posters.
    PortalRoutes(Services& services, const web::SiteSettings& settings);
    ~PortalRoutes() override;

    void handle(const HttpRequest& request, HttpResponse& response) override;
    bool hashes(const HttpRequest& request) const override;
    // The server's connections, which /healthz reports once they near their limit.
    void watchConnections(const ConnectionSlots& connections);

  private:
    std::unique_ptr<Site> site;
};

}  // namespace tankrusch::portal

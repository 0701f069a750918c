// SPDX-License-Identifier: GPL-3.0-or-later
// The portal's HTTP(S) server: the submission endpoint, the routes of the web pages, the
// limits every request is held to, and the access log.
//
// Limits: a body of at most `bodyLimit` bytes, at most `headerLimit` header fields, each
// read waiting at most `readTimeout`, and a request taking at most `requestTimeout` from the
// opening of its connection (or the previous response on it) until its headers are in and,
// for a submission, until its body is in; a request beyond any of them gets 400. The
// library reads a header line of at most 8 KB. Connections are handled by `threads`
// workers; a worker handles one connection at a time.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "portal/http/access_log.h"
#include "portal/http/client_address.h"
#include "portal/http/request_handler.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

struct ServerSettings {
    std::string address = "127.0.0.1";
    int port = 8080;       // 0: a free port, see bind()
    unsigned threads = 0;  // 0: four per processor
    std::string tlsCert;   // both set: HTTPS
    std::string tlsKey;
    std::size_t bodyLimit = 4096;
    std::size_t headerLimit = 32;
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds requestTimeout{20};
    ProxySettings proxies;  // whose forwarding header names the client
};

class PortalServer {
  public:
    // Throws std::runtime_error when the TLS certificate or key cannot be loaded.
    // Every request goes to `handler` (the portal's routes).
    PortalServer(RequestHandler& handler, ServerSettings settings, std::ostream& log);
    ~PortalServer();

    // Binds the address and returns the port; throws std::runtime_error with the reason.
    int bind();
    // Serves until stop(); false when it stopped because of an error.
    bool run();
    void stop();
    bool tls() const { return !settings.tlsCert.empty(); }

  private:
    void installLimits();
    void installRoutes();

    RequestHandler& handler;
    ServerSettings settings;
    AccessLog log;
    std::unique_ptr<httplib::Server> server;
    int listeningSocket = -1;
    static constexpr int listenBacklog = 1024;
};

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// One connection of the portal's server, from its accept to its close: requests read one at
// a time within their limits, each answered by the server itself. Included only by the
// server's own files, as it brings in the network library.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "portal/http/access_log.h"
#include "portal/http/connection_slots.h"
#include "portal/http/hash_queue.h"
#include "portal/http/portal_server.h"
#include "portal/http/request_handler.h"

namespace tankrusch::portal {

// What every connection shares with its server; outlives them all.
struct SessionServices {
    const ServerSettings& settings;
    RequestHandler& handler;
    HashQueue& hashes;
    AccessLog& log;
    boost::asio::ssl::context* tls;  // null: plain HTTP
};

// Serves the accepted `socket` (on a strand of its own) until it closes; `slot` is its
// place among the server's connections, given back when it is gone.
void serveConnection(SessionServices& services, boost::asio::ip::tcp::socket socket,
                     std::string peer, ConnectionSlots::Slot slot);

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// The portal's HTTP(S) server: event-driven, so that slow or idle connections hold no
// thread, with every request handed to one RequestHandler (the portal's routes) and logged.
//
// Limits: at most `connectionLimit` connections (when full, the idlest is closed for a new one),
// `connectionsPerAddress` from one address (an IPv6 network by its /64) and
// `connectionsPerNetwork` from one IPv4 /24 or IPv6 /48; a request's header fields within
// `headerBytes` bytes and `headerLimit` fields, in by `headerTimeout` from the opening of the
// connection (or the previous answer on it); its body within `bodyLimit` bytes and in by
// `bodyTimeout` after the headers; no pause of more than `readTimeout` while reading or
// writing; an answer taken by the client within `writeTimeout` and a second per `writeRate`
// bytes of its body. Header fields over `headerBytes` get 431, an HTTP version other than 1.0
// and 1.1 505, any other size limit, unreadable or ambiguous framing 400, and the connection is
// closed after the answer; one over a time limit is closed and logged. Every answer is the server's
// own, with the security header fields. Requests that hash a password wait on the hash queue,
// nothing read from their connection meanwhile; a full queue answers 503 with Retry-After.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "portal/http/access_log.h"
#include "portal/http/client_address.h"
#include "portal/http/connection_slots.h"
#include "portal/http/hash_queue.h"
#include "portal/http/request_handler.h"

namespace tankrusch::portal {

struct ServerSettings {
    std::string address = "127.0.0.1";
    int port = 8080;  // 0: a free port, see bind()
    unsigned threads =
        0;  // threads reading and answering requests; 0: a quarter of the processors, 2 at least
    std::string tlsCert;  // both set: HTTPS
    std::string tlsKey;
    std::size_t bodyLimit = 4096;
    // One path may take larger bodies (the game's input records).
    std::string largeBodyPath;
    std::size_t largeBodyLimit = 0;
    std::size_t headerLimit = 32;
    std::size_t headerBytes = 16 * 1024;
    unsigned connectionLimit = 10000;
    unsigned connectionsPerAddress = 64;   // 0: no limit (behind a proxy every one is its)
    unsigned connectionsPerNetwork = 256;  // 0: no limit
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds headerTimeout{10};
    std::chrono::seconds bodyTimeout{10};
    // An answer is written within writeTimeout and a second for every writeRate bytes of
    // its body.
    std::chrono::seconds writeTimeout{10};
    std::size_t writeRate = 32 * 1024;
    ProxySettings proxies;  // whose forwarding header names the client
};

// A socket bound to an address and listening, not yet served: `serve --port 0` learns its
// port before it makes the pages and mails that link to it, and only then the server.
class ListeningSocket {
  public:
    // Throws std::runtime_error with the reason (an address in use among them: the socket is
    // never shared with another process).
    ListeningSocket(const std::string& address, int port);
    ~ListeningSocket();
    ListeningSocket(ListeningSocket&& other) noexcept;
    ListeningSocket& operator=(ListeningSocket&&) = delete;
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    int port() const { return boundPort; }
    bool ipv6() const { return v6; }
    // The descriptor, which the caller closes from now on.
    int release();

  private:
    int fd = -1;
    int boundPort = 0;
    bool v6 = false;
};

class PortalServer {
  public:
    // Every request goes to `handler`; those it says hash go through `hashes`. Throws
    // std::runtime_error when the TLS certificate or key cannot be read.
    PortalServer(RequestHandler& handler, HashQueue& hashes, ServerSettings settings,
                 std::ostream& log);
    ~PortalServer();

    PortalServer(const PortalServer&) = delete;
    PortalServer& operator=(const PortalServer&) = delete;

    // Binds the address, starts serving and returns the port; throws std::runtime_error with
    // the reason (an address in use among them: the socket is never shared).
    int bind();
    // Starts serving a socket bound before; returns its port.
    int bind(ListeningSocket socket);
    // Serves until stop(); false when it could not serve.
    bool run();
    // Stops accepting connections and ends run(); the destructor closes the open ones.
    void stop();
    bool tls() const { return !settings.tlsCert.empty(); }
    // The open connections, for the health check.
    const ConnectionSlots& connections() const;

  private:
    struct Impl;  // the network library stays out of this header

    HashQueue& hashes;
    ServerSettings settings;
    std::unique_ptr<Impl> impl;
};

}  // namespace tankrusch::portal

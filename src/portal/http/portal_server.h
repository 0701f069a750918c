// SPDX-License-Identifier: GPL-3.0-or-later
// The portal's HTTP(S) server: event-driven, so that slow or idle connections hold no
// thread, with every request handed to one RequestHandler (the portal's routes) and logged.
//
// Limits: at most `connectionLimit` connections, `connectionsPerAddress` from one address;
// a request's header fields within `headerBytes` bytes and `headerLimit` fields, in by
// `headerTimeout` from the opening of the connection (or the previous answer on it); its
// body within `bodyLimit` bytes and in by `bodyTimeout` after the headers; and no pause of
// more than `readTimeout` while reading or writing. A request over a size limit or with
// ambiguous framing gets 400 and its connection is closed; one over a time limit is closed
// and logged. Requests that hash a password wait on the hash queue with their connection
// suspended; a full queue answers 503 with Retry-After.
#pragma once

#include <microhttpd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <unordered_set>

#include "portal/http/access_log.h"
#include "portal/http/client_address.h"
#include "portal/http/hash_queue.h"
#include "portal/http/request_handler.h"

namespace tankrusch::portal {

struct ServerSettings {
    std::string address = "127.0.0.1";
    int port = 8080;       // 0: a free port, see bind()
    unsigned threads = 0;  // threads reading and answering requests; 0: one per processor
    std::string tlsCert;   // both set: HTTPS
    std::string tlsKey;
    std::size_t bodyLimit = 4096;
    // One path may take larger bodies (the game's input records).
    std::string largeBodyPath;
    std::size_t largeBodyLimit = 0;
    std::size_t headerLimit = 32;
    std::size_t headerBytes = 16 * 1024;
    unsigned connectionLimit = 10000;
    unsigned connectionsPerAddress = 64;  // 0: no limit (behind a proxy every one is its)
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds headerTimeout{10};
    std::chrono::seconds bodyTimeout{10};
    ProxySettings proxies;  // whose forwarding header names the client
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
    // Serves until stop(); false when it could not serve.
    bool run();
    void stop();
    bool tls() const { return !settings.tlsCert.empty(); }

    struct Connection;
    struct Exchange;

  private:
    std::size_t bodyLimit(const std::string& path) const;
    static MHD_Result onAccess(void* self, MHD_Connection* connection, const char* url,
                               const char* method, const char* version, const char* data,
                               std::size_t* size, void** exchange);
    static void* onRequestLine(void* self, const char* uri, MHD_Connection* connection);
    static void onCompleted(void* self, MHD_Connection* connection, void** exchange,
                            MHD_RequestTerminationCode reason);
    static void onConnection(void* self, MHD_Connection* connection, void** context,
                             MHD_ConnectionNotificationCode code);
    static void onLibraryError(void* self, const char* format, va_list arguments);

    MHD_Result begin(MHD_Connection* connection, Exchange& exchange, const char* url,
                     const char* method, const char* version);
    MHD_Result complete(MHD_Connection* connection, Exchange& exchange);
    void queueHash(MHD_Connection* connection, Exchange& exchange);
    // Runs the handler; its exceptions become 503 (database unavailable) or 500.
    void dispatch(const HttpRequest& request, HttpResponse& response);
    MHD_Result send(MHD_Connection* connection, Exchange& exchange, HttpResponse response,
                    bool close = false);
    MHD_Result refuse(MHD_Connection* connection, Exchange& exchange, int status,
                      std::string reason);
    void sweep();
    void logClosed(const Connection& connection, const std::string& reason);

    RequestHandler& handler;
    HashQueue& hashes;
    ServerSettings settings;
    AccessLog log;
    std::ostream& out;
    std::string certificate;
    std::string key;
    int listeningSocket = -1;
    MHD_Daemon* daemon = nullptr;

    std::mutex connectionsLock;
    std::unordered_set<Connection*> connections;

    std::mutex libraryLogLock;
    std::chrono::steady_clock::time_point lastLibraryLine{};
    std::size_t libraryLinesLeftOut = 0;

    std::mutex stateLock;
    std::condition_variable stateChanged;
    bool stopping = false;
    std::thread sweeper;
};

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/portal_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "portal/http/framing.h"
#include "portal/http/security_headers.h"
#include "portal/service/network_address.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

using SteadyClock = std::chrono::steady_clock;
using SteadyTime = SteadyClock::time_point;

// One TCP connection. `readyAt` is when its next request began: the opening of the
// connection or the previous answer on it; the deadlines run from there.
struct PortalServer::Connection {
    enum class Phase { headers, body, handling, closing };

    int fd = -1;
    std::string peer;
    sockaddr_storage peerAddress{};
    socklen_t peerLength = 0;
    Phase phase = Phase::headers;
    SteadyTime readyAt;
    SteadyTime headersAt;
    bool requestLineSeen = false;  // of the current request
    bool answeredBefore = false;
    std::unique_ptr<Exchange> current;
};

// One request and its answer.
struct PortalServer::Exchange {
    enum class Hash { none, waiting, done, dropped, displaced };

    Connection* connection = nullptr;
    std::string uri;  // as sent, with the query
    SteadyTime start;
    bool started = false;
    HttpRequest request;
    std::string refusal;  // why the body is refused, once it is in
    Hash hash = Hash::none;
    std::atomic<bool> suspended{false};  // the job waits for it before it may resume
    HttpResponse response;
};

namespace {

std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text.substr(0, 300);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Event-driven threads need no more than a few cores; the rest are the hash queue's, so that a
// flood of refused requests cannot take the processors the hashes need.
unsigned threadCount(unsigned wanted) {
    if (wanted != 0) return wanted;
    unsigned processors = std::thread::hardware_concurrency();
    return std::max(2u, processors / 4);
}

std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

PortalServer::Connection* connectionOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info == nullptr ? nullptr : static_cast<PortalServer::Connection*>(info->socket_context);
}

MHD_Result collectHeader(void* into, MHD_ValueKind, const char* name, const char* value) {
    static_cast<HttpRequest*>(into)->headers.emplace_back(name, value == nullptr ? "" : value);
    return MHD_YES;
}

// The client has closed its end (or the connection broke) while its request waited.
bool peerGone(int fd) {
    pollfd probe{fd, POLLRDHUP, 0};
    return ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

HttpResponse busy(std::string note) {
    HttpResponse response;
    setPlainStatus(response, 503);
    response.setHeader("Retry-After", "2");
    response.note = std::move(note);
    return response;
}

bool formBody(const HttpRequest& request) {
    std::string type = request.header("Content-Type");
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

}  // namespace

PortalServer::PortalServer(RequestHandler& handler, HashQueue& hashes, ServerSettings given,
                           std::ostream& out)
    : handler(handler), hashes(hashes), settings(std::move(given)), log(out), out(out) {
    if (settings.tlsCert.empty() != settings.tlsKey.empty()) {
        throw std::runtime_error("--tls-cert and --tls-key go together");
    }
    if (tls()) {
        certificate = readFile(settings.tlsCert);
        key = readFile(settings.tlsKey);
        if (certificate.empty() || key.empty()) {
            throw std::runtime_error("cannot load the TLS certificate " + settings.tlsCert +
                                     " or key " + settings.tlsKey);
        }
    }
}

PortalServer::~PortalServer() {
    stop();
    if (sweeper.joinable()) sweeper.join();
    hashes.stop();
    if (daemon != nullptr) MHD_stop_daemon(daemon);
    if (listeningSocket >= 0) ::close(listeningSocket);
}

int PortalServer::bind() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string where =
        "cannot listen on " + settings.address + " port " + std::to_string(settings.port);
    if (getaddrinfo(settings.address.c_str(), std::to_string(settings.port).c_str(), &hints,
                    &found) != 0 ||
        found == nullptr) {
        throw std::runtime_error(where + ": not a numeric address");
    }
    int family = found->ai_family;
    int sock = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // SO_REUSEADDR only, never SO_REUSEPORT: a second portal on the same port must fail
    // rather than take half of the connections.
    int on = 1;
    bool bound = sock >= 0 && ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                 ::bind(sock, found->ai_addr, found->ai_addrlen) == 0 &&
                 ::listen(sock, SOMAXCONN) == 0;
    int error = errno;
    freeaddrinfo(found);
    if (!bound) {
        if (sock >= 0) ::close(sock);
        throw std::runtime_error(where + ": " + std::strerror(error));
    }
    listeningSocket = sock;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length);
    int port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                        : reinterpret_cast<sockaddr_in*>(&local)->sin_port);

    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (family == AF_INET6) flags |= MHD_USE_IPv6;
    if (tls()) flags |= MHD_USE_TLS;
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&onLibraryError), this},
        {MHD_OPTION_LISTEN_SOCKET, listeningSocket, nullptr},
        {MHD_OPTION_THREAD_POOL_SIZE, threadCount(settings.threads), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, settings.connectionLimit, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, settings.connectionsPerAddress, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(settings.headerBytes), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(settings.readTimeout.count()),
         nullptr},
        {MHD_OPTION_STRICT_FOR_CLIENT, 1, nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&onRequestLine), this},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&onCompleted), this},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&onConnection), this},
    };
    if (tls()) {
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, certificate.data()});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, key.data()});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &onAccess, this, MHD_OPTION_ARRAY,
                              options.data(), MHD_OPTION_END);
    if (daemon == nullptr) {
        if (tls()) {
            throw std::runtime_error("cannot load the TLS certificate " + settings.tlsCert +
                                     " or key " + settings.tlsKey);
        }
        throw std::runtime_error(where + ": the HTTP server does not start");
    }
    sweeper = std::thread([this] { sweep(); });
    return port;
}

bool PortalServer::run() {
    if (daemon == nullptr) return false;
    std::unique_lock<std::mutex> guard(stateLock);
    stateChanged.wait(guard, [this] { return stopping; });
    return true;
}

void PortalServer::stop() {
    {
        std::lock_guard<std::mutex> guard(stateLock);
        stopping = true;
    }
    stateChanged.notify_all();
}

void* PortalServer::onRequestLine(void* self, const char* uri, MHD_Connection* mhd) {
    Connection* connection = connectionOf(mhd);
    if (connection == nullptr) return nullptr;
    connection->current = std::make_unique<Exchange>();
    Exchange& exchange = *connection->current;
    exchange.connection = connection;
    exchange.uri = uri == nullptr ? "" : uri;
    auto& server = *static_cast<PortalServer*>(self);
    std::lock_guard<std::mutex> guard(server.connectionsLock);
    exchange.start = connection->readyAt;
    connection->requestLineSeen = true;
    return &exchange;
}

MHD_Result PortalServer::onAccess(void* self, MHD_Connection* mhd, const char* url,
                                  const char* method, const char* version, const char* data,
                                  std::size_t* size, void** context) {
    auto& server = *static_cast<PortalServer*>(self);
    auto* exchange = static_cast<Exchange*>(*context);
    if (exchange == nullptr) return MHD_NO;
    if (!exchange->started) return server.begin(mhd, *exchange, url, method, version);
    if (*size != 0) {
        if (exchange->refusal.empty()) {
            if (exchange->request.body.size() + *size > server.bodyLimit(exchange->request.path))
                exchange->refusal = "body too large";
            else
                exchange->request.body.append(data, *size);
        }
        *size = 0;
        return MHD_YES;
    }
    return server.complete(mhd, *exchange);
}

std::size_t PortalServer::bodyLimit(const std::string& path) const {
    return path == settings.largeBodyPath ? settings.largeBodyLimit : settings.bodyLimit;
}

MHD_Result PortalServer::begin(MHD_Connection* mhd, Exchange& exchange, const char* url,
                               const char* method, const char* version) {
    exchange.started = true;
    Connection& connection = *exchange.connection;
    {
        std::lock_guard<std::mutex> guard(connectionsLock);
        connection.phase = Connection::Phase::body;
        connection.headersAt = SteadyClock::now();
    }
    HttpRequest& request = exchange.request;
    request.method = method;
    request.path = url;
    std::size_t question = exchange.uri.find('?');
    if (question != std::string::npos) request.query = exchange.uri.substr(question + 1);
    MHD_get_connection_values(mhd, MHD_HEADER_KIND, &collectHeader, &request);
    std::vector<std::string> forwarded;
    for (const auto& [name, value] : request.headers) {
        if (sameFieldName(name, settings.proxies.headerName())) forwarded.push_back(value);
    }
    request.clientAddress = clientAddress(connection.peer, forwarded, settings.proxies);
    request.addParams(request.query);

    if (request.headers.size() > settings.headerLimit)
        return refuse(mhd, exchange, 400, "too many header fields");
    std::string problem = framingProblem(request.headers, std::strcmp(version, "HTTP/1.1") == 0);
    if (!problem.empty()) return refuse(mhd, exchange, 400, problem);
    std::string length = request.header("Content-Length");
    std::size_t bytes = 0;
    auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), bytes);
    if (!length.empty() && (error != std::errc() || end != length.data() + length.size() ||
                            bytes > bodyLimit(request.path)))
        return refuse(mhd, exchange, 400, "body too large");
    return MHD_YES;
}

MHD_Result PortalServer::complete(MHD_Connection* mhd, Exchange& exchange) {
    switch (exchange.hash) {
        case Exchange::Hash::waiting:
            return MHD_YES;  // woken before its turn; it stays suspended
        case Exchange::Hash::done:
            return send(mhd, exchange, exchange.response);
        case Exchange::Hash::dropped:
            exchange.response.note = "client gone before its hash";
            logClosed(*exchange.connection, "client gone before its hash");
            return MHD_NO;
        case Exchange::Hash::displaced:
            return send(mhd, exchange, busy("hash queue full: its place went to another client"),
                        true);
        case Exchange::Hash::none:
            break;
    }
    Connection& connection = *exchange.connection;
    {
        std::lock_guard<std::mutex> guard(connectionsLock);
        connection.phase = Connection::Phase::handling;
    }
    if (!exchange.refusal.empty()) return refuse(mhd, exchange, 400, exchange.refusal);
    if (SteadyClock::now() - connection.headersAt > settings.bodyTimeout)
        return refuse(mhd, exchange, 400, "body too slow");
    HttpRequest& request = exchange.request;
    if (formBody(request)) request.addParams(request.body);
    if (handler.hashes(request)) {
        queueHash(mhd, exchange);
        if (exchange.hash == Exchange::Hash::waiting) return MHD_YES;
        // Closed too: a client that retries at once must at least connect again.
        return send(mhd, exchange, busy("hash queue full"), true);
    }
    HttpResponse response;
    dispatch(request, response);
    return send(mhd, exchange, response);
}

void PortalServer::queueHash(MHD_Connection* mhd, Exchange& exchange) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD);
    int fd = info == nullptr ? -1 : info->connect_fd;
    Exchange* waiting = &exchange;
    // A job resumes its connection only once this thread has suspended it.
    auto resume = [mhd, waiting](Exchange::Hash outcome) {
        waiting->suspended.wait(false);
        waiting->hash = outcome;
        MHD_resume_connection(mhd);
    };
    exchange.hash = Exchange::Hash::waiting;
    bool queued = hashes.submit({limitSubject(exchange.request.clientAddress),
                                 [fd] { return fd < 0 || peerGone(fd); },
                                 [this, waiting, resume] {
                                     waiting->suspended.wait(false);
                                     dispatch(waiting->request, waiting->response);
                                     resume(Exchange::Hash::done);
                                 },
                                 [resume](Dropped why) {
                                     resume(why == Dropped::displaced ? Exchange::Hash::displaced
                                                                      : Exchange::Hash::dropped);
                                 }});
    if (!queued) {
        exchange.hash = Exchange::Hash::none;
        return;
    }
    MHD_suspend_connection(mhd);
    exchange.suspended = true;
    exchange.suspended.notify_all();
}

void PortalServer::dispatch(const HttpRequest& request, HttpResponse& response) {
    try {
        handler.handle(request, response);
    } catch (const DatabaseUnavailable& e) {
        response = HttpResponse{};
        setPlainStatus(response, 503);
        response.setHeader("Retry-After", "5");
        response.note = oneLine(std::string("database unavailable: ") + e.what());
    } catch (const soci::soci_error& e) {
        // The message alone: its context would quote the statement's bound values.
        std::string message = e.get_error_message();
        response = HttpResponse{};
        setPlainStatus(response, 500);
        response.note = "server error: database error: " + message.substr(0, message.find('\n'));
    } catch (const std::exception& e) {
        response = HttpResponse{};
        setPlainStatus(response, 500);
        response.note = oneLine(std::string("server error: ") + e.what());
    } catch (...) {
        response = HttpResponse{};
        setPlainStatus(response, 500);
        response.note = "server error: unknown exception";
    }
}

MHD_Result PortalServer::refuse(MHD_Connection* mhd, Exchange& exchange, int status,
                                std::string reason) {
    HttpResponse response;
    setPlainStatus(response, status);
    response.note = std::move(reason);
    return send(mhd, exchange, response, true);
}

MHD_Result PortalServer::send(MHD_Connection* mhd, Exchange& exchange, HttpResponse response,
                              bool close) {
    addSecurityHeaders(response, tls());
    MHD_Response* answer = MHD_create_response_from_buffer(
        response.body.size(), response.body.data(), MHD_RESPMEM_MUST_COPY);
    if (answer == nullptr) return MHD_NO;
    for (const auto& [name, value] : response.headers) {
        MHD_add_response_header(answer, name.c_str(), value.c_str());
    }
    if (close) MHD_add_response_header(answer, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_Result queued = MHD_queue_response(mhd, static_cast<unsigned>(response.status), answer);
    MHD_destroy_response(answer);

    AccessRecord record;
    record.address = exchange.request.clientAddress;
    record.method = exchange.request.method;
    record.path = exchange.request.path;
    record.status = response.status;
    record.duration = SteadyClock::now() - exchange.start;
    record.note = oneLine(response.note);
    log.write(record);
    return queued;
}

void PortalServer::onCompleted(void* self, MHD_Connection* mhd, void** context,
                               MHD_RequestTerminationCode reason) {
    auto& server = *static_cast<PortalServer*>(self);
    auto* exchange = static_cast<Exchange*>(*context);
    Connection* connection = connectionOf(mhd);
    if (connection == nullptr) return;
    // A request that ended before its headers were read is logged here, with its client.
    if (exchange != nullptr && !exchange->started &&
        reason != MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN) {
        const char* why = reason == MHD_REQUEST_TERMINATED_TIMEOUT_REACHED
                              ? "closed: no bytes within the read timeout while the headers "
                                "were read"
                              : "closed: error while the headers were read";
        server.logClosed(*connection, why);
    }
    std::lock_guard<std::mutex> guard(server.connectionsLock);
    connection->phase = Connection::Phase::headers;
    connection->readyAt = SteadyClock::now();
    connection->requestLineSeen = false;
    connection->answeredBefore = true;
    connection->current.reset();
    *context = nullptr;
}

void PortalServer::onConnection(void* self, MHD_Connection* mhd, void** context,
                                MHD_ConnectionNotificationCode code) {
    auto& server = *static_cast<PortalServer*>(self);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto connection = std::make_unique<Connection>();
        connection->readyAt = SteadyClock::now();
        const MHD_ConnectionInfo* fd =
            MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (fd != nullptr) connection->fd = fd->connect_fd;
        const MHD_ConnectionInfo* peer =
            MHD_get_connection_info(mhd, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        if (peer != nullptr && peer->client_addr != nullptr) {
            connection->peer = addressText(peer->client_addr);
            connection->peerLength = peer->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6)
                                                                              : sizeof(sockaddr_in);
            std::memcpy(&connection->peerAddress, peer->client_addr, connection->peerLength);
        }
        std::lock_guard<std::mutex> guard(server.connectionsLock);
        server.connections.insert(connection.get());
        *context = connection.release();
        return;
    }
    auto* connection = static_cast<Connection*>(*context);
    if (connection == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(server.connectionsLock);
        server.connections.erase(connection);
    }
    delete connection;
    *context = nullptr;
}

void PortalServer::onLibraryError(void* self, const char* format, va_list arguments) {
    auto& server = *static_cast<PortalServer*>(self);
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string line = oneLine(text);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // The library speaks of single connections too; a flood of them must not flood the log.
    SteadyTime now = SteadyClock::now();
    {
        std::lock_guard<std::mutex> guard(server.libraryLogLock);
        if (now - server.lastLibraryLine < std::chrono::seconds(1)) {
            ++server.libraryLinesLeftOut;
            return;
        }
        if (server.libraryLinesLeftOut > 0) {
            line += " (" + std::to_string(server.libraryLinesLeftOut) +
                    " messages of the last second left out)";
        }
        server.lastLibraryLine = now;
        server.libraryLinesLeftOut = 0;
    }
    server.log.writeLine("tankrusch-portal: http: " + line);
}

void PortalServer::logClosed(const Connection& connection, const std::string& reason) {
    AccessRecord record;
    record.address = connection.peer;
    record.method = "-";
    record.path = "-";
    record.status = 0;
    record.duration = SteadyClock::now() - connection.readyAt;
    record.note = reason;
    log.write(record);
}

// Closes every connection past its header or body deadline. Reading is the library's, so
// the socket is shut down under it: its next read ends the connection.
void PortalServer::sweep() {
    std::unique_lock<std::mutex> state(stateLock);
    while (!stateChanged.wait_for(state, std::chrono::milliseconds(200),
                                  [this] { return stopping; })) {
        SteadyTime now = SteadyClock::now();
        std::lock_guard<std::mutex> guard(connectionsLock);
        for (Connection* connection : connections) {
            std::string reason;
            if (connection->phase == Connection::Phase::headers &&
                now - connection->readyAt > settings.headerTimeout) {
                // An idle connection between requests is simply let go.
                if (connection->requestLineSeen || !connection->answeredBefore)
                    reason = "closed: headers not in within " +
                             std::to_string(settings.headerTimeout.count()) + " s";
            } else if (connection->phase == Connection::Phase::body &&
                       now - connection->headersAt > settings.bodyTimeout) {
                reason = "closed: body not in within " +
                         std::to_string(settings.bodyTimeout.count()) + " s";
            } else {
                continue;
            }
            // Should the library have let the descriptor go already and the system given it to
            // a new connection, the peer tells them apart.
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            if (connection->fd < 0 ||
                ::getpeername(connection->fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
                length != connection->peerLength ||
                std::memcmp(&peer, &connection->peerAddress, length) != 0)
                continue;
            connection->phase = Connection::Phase::closing;
            if (!reason.empty()) logClosed(*connection, reason);
            ::shutdown(connection->fd, SHUT_RDWR);
        }
    }
}

}  // namespace tankrusch::portal

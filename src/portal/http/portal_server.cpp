// SPDX-License-Identifier: GPL-3.0-or-later
// The server runs on Boost.Beast over Boost.Asio: its parser reports every fault of a request
// and leaves the answer to us, so every answer the portal gives (431, 505 and the 400s of
// unreadable framing included) is written here, with the security header fields, one header
// block and an access-log line; its header and body limits are the parser's own, and the
// deadlines are the stream's expiry, set before every read and write, so that no thread of
// ours has to watch the connections.
#include "portal/http/portal_server.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "portal/http/connection_slots.h"
#include "portal/http/http_session.h"
#include "portal/service/network_address.h"

namespace tankrusch::portal {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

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

// How often, and after how many connections at once, the server returns freed memory.
constexpr auto trimInterval = std::chrono::seconds(5);
constexpr unsigned trimAfterPeak = 256;

}  // namespace

struct PortalServer::Impl {
    Impl(RequestHandler& handler, HashQueue& hashes, const ServerSettings& settings,
         std::ostream& out)
        : log(out),
          slots(ConnectionLimits{settings.connectionLimit, settings.connectionsPerAddress,
                                 settings.connectionsPerNetwork}),
          services{settings, handler, hashes, log, nullptr},
          threadsWanted(threadCount(settings.threads)),
          events(static_cast<int>(threadsWanted)) {}

    void accept();
    void admit(tcp::socket socket);
    void acceptFailed(const boost::system::error_code& error);
    void trimLater();
    void serve();

    AccessLog log;
    // What the connections use outlives the event loop, whose end destroys the last of them.
    std::optional<net::ssl::context> tlsContext;
    ConnectionSlots slots;
    SessionServices services;
    unsigned threadsWanted;
    net::io_context events;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
    std::optional<tcp::acceptor> acceptor;  // on a strand of its own
    std::optional<net::steady_timer> retry;
    std::optional<net::steady_timer> trim;
    std::vector<std::thread> threads;

    std::chrono::steady_clock::time_point lastAcceptError{};
    std::size_t acceptErrorsLeftOut = 0;

    std::mutex stateLock;
    std::condition_variable stateChanged;
    bool stopping = false;
};

void PortalServer::Impl::accept() {
    acceptor->async_accept(net::make_strand(events),
                           [this](boost::system::error_code error, tcp::socket socket) {
                               if (error == net::error::operation_aborted || !acceptor->is_open())
                                   return;
                               if (error) {
                                   acceptFailed(error);
                                   return;
                               }
                               admit(std::move(socket));
                               accept();
                           });
}

// A connection over a limit is closed at once, unanswered. Addresses are counted as the rate
// limits count them, an IPv6 network by its /64: one host holds all of those; networks by
// their /24 or /48.
void PortalServer::Impl::admit(tcp::socket socket) {
    boost::system::error_code error;
    tcp::endpoint remote = socket.remote_endpoint(error);
    if (error) return;
    std::string peer = remote.address().to_string();
    std::optional<ConnectionSlots::Slot> slot = slots.take(peer);
    if (!slot) return;
    socket.set_option(tcp::no_delay(true), error);
    serveConnection(services, std::move(socket), std::move(peer), std::move(*slot));
}

// Out of descriptors, most likely: the waiting connection stays in the backlog, so accepting
// again at once would only spin. A flood of such errors must not flood the log either.
void PortalServer::Impl::acceptFailed(const boost::system::error_code& error) {
    auto now = std::chrono::steady_clock::now();
    if (now - lastAcceptError >= std::chrono::seconds(1)) {
        std::string line = "tankrusch-portal: http: cannot accept a connection: " + error.message();
        if (acceptErrorsLeftOut > 0)
            line +=
                " (" + std::to_string(acceptErrorsLeftOut) + " more of the last second left out)";
        log.writeLine(line);
        lastAcceptError = now;
        acceptErrorsLeftOut = 0;
    } else {
        ++acceptErrorsLeftOut;
    }
    retry->expires_after(std::chrono::milliseconds(50));
    retry->async_wait([this](boost::system::error_code waited) {
        if (!waited && acceptor->is_open()) accept();
    });
}

// A burst of connections leaves the allocator holding the memory their buffers and headers
// took; once most of them are gone it goes back to the system.
void PortalServer::Impl::trimLater() {
    trim->expires_after(trimInterval);
    trim->async_wait([this](boost::system::error_code waited) {
        if (waited) return;
        unsigned peak = slots.takePeak();
        if (peak >= trimAfterPeak && slots.open() <= peak / 2) malloc_trim(0);
        trimLater();
    });
}

void PortalServer::Impl::serve() {
    for (;;) {
        try {
            events.run();
            return;
        } catch (const std::exception& e) {
            log.writeLine(std::string("tankrusch-portal: http: ") + e.what());
        }
    }
}

PortalServer::PortalServer(RequestHandler& handler, HashQueue& hashes, ServerSettings given,
                           std::ostream& out)
    : hashes(hashes), settings(std::move(given)) {
    if (settings.tlsCert.empty() != settings.tlsKey.empty()) {
        throw std::runtime_error("--tls-cert and --tls-key go together");
    }
    impl = std::make_unique<Impl>(handler, hashes, settings, out);
    if (!tls()) return;
    std::string certificate = readFile(settings.tlsCert);
    std::string key = readFile(settings.tlsKey);
    boost::system::error_code error;
    if (!certificate.empty() && !key.empty()) {
        net::ssl::context& context = impl->tlsContext.emplace(net::ssl::context::tls_server);
        context.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                                net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                                net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use,
                            error);
        if (!error && SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION) != 1)
            error = net::error::invalid_argument;
        if (!error) context.use_certificate_chain(net::buffer(certificate), error);
        if (!error) context.use_private_key(net::buffer(key), net::ssl::context::pem, error);
    }
    if (certificate.empty() || key.empty() || error) {
        throw std::runtime_error("cannot load the TLS certificate " + settings.tlsCert +
                                 " or key " + settings.tlsKey);
    }
    impl->services.tls = &*impl->tlsContext;
}

PortalServer::~PortalServer() {
    stop();
    // The waiting hash jobs are dropped and the running ones finish while the connections
    // can still take their answers; then the event loop ends and takes the connections.
    hashes.stop();
    impl->work.reset();
    impl->events.stop();
    for (std::thread& thread : impl->threads) thread.join();
}

ListeningSocket::ListeningSocket(const std::string& address, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string where = "cannot listen on " + address + " port " + std::to_string(port);
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        throw std::runtime_error(where + ": not a numeric address");
    }
    v6 = found->ai_family == AF_INET6;
    int sock = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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
    fd = sock;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length);
    boundPort = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                         : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
}

ListeningSocket::~ListeningSocket() {
    if (fd >= 0) ::close(fd);
}

ListeningSocket::ListeningSocket(ListeningSocket&& other) noexcept
    : fd(other.fd), boundPort(other.boundPort), v6(other.v6) {
    other.fd = -1;
}

int ListeningSocket::release() {
    int released = fd;
    fd = -1;
    return released;
}

int PortalServer::bind() {
    return bind(ListeningSocket(settings.address, settings.port));
}

int PortalServer::bind(ListeningSocket socket) {
    int port = socket.port();
    bool v6 = socket.ipv6();
    std::string where = "cannot serve " + settings.address + " port " + std::to_string(port);
    int sock = socket.release();
    boost::system::error_code assigned;
    impl->acceptor.emplace(net::make_strand(impl->events));
    impl->acceptor->assign(v6 ? tcp::v6() : tcp::v4(), sock, assigned);
    if (assigned) {
        ::close(sock);
        impl->acceptor.reset();
        throw std::runtime_error(where + ": " + assigned.message());
    }
    impl->retry.emplace(impl->acceptor->get_executor());
    impl->trim.emplace(impl->acceptor->get_executor());
    impl->trimLater();
    impl->work.emplace(impl->events.get_executor());
    impl->accept();
    for (unsigned i = 0; i < impl->threadsWanted; ++i)
        impl->threads.emplace_back([this] { impl->serve(); });
    return port;
}

const ConnectionSlots& PortalServer::connections() const {
    return impl->slots;
}

bool PortalServer::run() {
    if (!impl->acceptor) return false;
    std::unique_lock<std::mutex> guard(impl->stateLock);
    impl->stateChanged.wait(guard, [this] { return impl->stopping; });
    return true;
}

void PortalServer::stop() {
    {
        std::lock_guard<std::mutex> guard(impl->stateLock);
        if (impl->stopping) return;
        impl->stopping = true;
    }
    impl->stateChanged.notify_all();
    if (impl->acceptor) {
        net::post(impl->acceptor->get_executor(), [this] {
            boost::system::error_code ignored;
            impl->acceptor->close(ignored);
            impl->retry->cancel();
            impl->trim->cancel();
        });
    }
}

}  // namespace tankrusch::portal

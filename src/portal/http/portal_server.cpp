// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/portal_server.h"

#include <sys/socket.h>

#include <optional>
#include <stdexcept>
#include <thread>

namespace tankrusch::portal {

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// What the handlers of one request on this worker thread know about it. A worker handles
// one connection at a time, and the requests of a connection one after another.
struct RequestTiming {
    SteadyTime connectionStart{};
    std::optional<SteadyTime> previousEnd;  // the last response on this connection
    std::optional<SteadyTime> requestStart;
    std::string note;
};
thread_local RequestTiming timing;

// A request begins when its connection opened or when the previous response was written.
SteadyTime requestBegin() {
    return timing.previousEnd.value_or(timing.connectionStart);
}

// httplib's pool, with each connection's start noted for the request timeout.
class TimedPool final : public httplib::ThreadPool {
  public:
    explicit TimedPool(std::size_t threads) : ThreadPool(threads) {}
    void enqueue(std::function<void()> connection) override {
        ThreadPool::enqueue([connection = std::move(connection)] {
            timing = RequestTiming{std::chrono::steady_clock::now(), {}, {}, {}};
            connection();
        });
    }
};

unsigned threadCount(unsigned wanted) {
    if (wanted != 0) return wanted;
    unsigned processors = std::thread::hardware_concurrency();
    return 4 * (processors == 0 ? 1 : processors);
}

std::unique_ptr<httplib::Server> makeServer(const ServerSettings& settings) {
    if (settings.tlsCert.empty() != settings.tlsKey.empty()) {
        throw std::runtime_error("--tls-cert and --tls-key go together");
    }
    if (settings.tlsCert.empty()) return std::make_unique<httplib::Server>();
    auto server =
        std::make_unique<httplib::SSLServer>(settings.tlsCert.c_str(), settings.tlsKey.c_str());
    if (!server->is_valid()) {
        throw std::runtime_error("cannot load the TLS certificate " + settings.tlsCert +
                                 " or key " + settings.tlsKey);
    }
    return server;
}

std::vector<std::string> fieldValues(const httplib::Request& request, const char* name) {
    std::vector<std::string> values;
    auto [first, last] = request.headers.equal_range(name);
    for (auto field = first; field != last; ++field) values.push_back(field->second);
    return values;
}

std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text.substr(0, 300);
}

void noteForAccessLog(std::string note) {
    if (!timing.note.empty()) timing.note += "; ";
    timing.note += oneLine(std::move(note));
}

// What the handlers see of httplib's request.
HttpRequest portalRequest(const httplib::Request& request) {
    HttpRequest portal;
    portal.method = request.method;
    portal.path = request.path;
    std::size_t question = request.target.find('?');
    if (question != std::string::npos) portal.query = request.target.substr(question + 1);
    for (const auto& [name, value] : request.headers) portal.headers.emplace_back(name, value);
    portal.body = request.body;
    portal.clientAddress = request.remote_addr;
    for (const auto& [name, value] : request.params) portal.params.emplace(name, value);
    return portal;
}

void setLibraryResponse(const HttpResponse& answer, httplib::Response& response) {
    response.status = answer.status;
    std::string type = "text/plain";
    for (const auto& [name, value] : answer.headers) {
        if (sameFieldName(name, "Content-Type"))
            type = value;
        else
            response.headers.emplace(name, value);
    }
    response.set_content(answer.body, type.c_str());
}

}  // namespace

PortalServer::PortalServer(RequestHandler& handler, ServerSettings settings, std::ostream& out)
    : handler(handler),
      settings(std::move(settings)),
      log(out),
      server(makeServer(this->settings)) {
    installLimits();
    installRoutes();
}

PortalServer::~PortalServer() = default;

void PortalServer::installLimits() {
    httplib::Server& http = *server;
    std::size_t threads = threadCount(settings.threads);
    http.new_task_queue = [threads] { return new TimedPool(threads); };
    http.set_payload_max_length(settings.bodyLimit);
    http.set_read_timeout(settings.readTimeout);
    http.set_write_timeout(settings.readTimeout);
    http.set_keep_alive_timeout(5);
    // The library listens with a backlog of 5, so a burst of game clients would find their
    // connections dropped and retried a second later. The listening socket passes through
    // here before it listens; bind() lets it queue more.
    http.set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        listeningSocket = sock;
    });

    http.set_pre_routing_handler([this](const httplib::Request& request,
                                        httplib::Response& response) {
        timing.requestStart = requestBegin();
        timing.note.clear();
        // From here on the request's address is its client's, for every handler and
        // the log (the library made the request and hands it on as const).
        const_cast<httplib::Request&>(request).remote_addr =
            clientAddress(request.remote_addr, fieldValues(request, settings.proxies.headerName()),
                          settings.proxies);
        if (request.headers.size() > settings.headerLimit) {
            response.status = 400;
            noteForAccessLog("too many header fields");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (std::chrono::steady_clock::now() - *timing.requestStart > settings.requestTimeout) {
            response.status = 400;
            noteForAccessLog("request too slow");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            // Too large a body is a malformed request like any other.
            if (response.status == 413) {
                response.status = 400;
                noteForAccessLog("body too large");
            }
            if (response.body.empty()) {
                HttpResponse plain;
                setPlainStatus(plain, response.status);
                setLibraryResponse(plain, response);
            }
            return httplib::Server::HandlerResponse::Handled;
        }));

    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
            std::string what = "unknown exception";
            try {
                std::rethrow_exception(failure);
            } catch (const DatabaseUnavailable& e) {
                noteForAccessLog(std::string("database unavailable: ") + e.what());
                response.status = 503;
                response.set_header("Retry-After", "5");
                response.set_content("service unavailable\r\n", "text/plain; charset=iso-8859-1");
                return;
            } catch (const soci::soci_error& e) {
                // The message alone: its context would quote the statement's bound values.
                std::string message = e.get_error_message();
                what = "database error: " + message.substr(0, message.find('\n'));
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            noteForAccessLog("server error: " + what);
            response.status = 500;
            response.set_content("server error\r\n", "text/plain; charset=iso-8859-1");
        });

    http.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        SteadyTime now = std::chrono::steady_clock::now();
        AccessRecord record;
        record.address = request.remote_addr;
        record.method = request.method;
        record.path = request.path;
        record.status = response.status;
        record.timed = timing.requestStart.has_value();
        if (record.timed) record.duration = now - *timing.requestStart;
        record.note = std::move(timing.note);
        log.write(record);
        timing.previousEnd = now;
        timing.requestStart.reset();
        timing.note.clear();
    });
}

void PortalServer::installRoutes() {
    auto route = [this](const httplib::Request& request, httplib::Response& response) {
        // The body is in now: it too had to come within the request's time.
        if (std::chrono::steady_clock::now() - requestBegin() > settings.requestTimeout) {
            response.status = 400;
            noteForAccessLog("request too slow");
            return;
        }
        HttpResponse answer;
        handler.handle(portalRequest(request), answer);
        if (!answer.note.empty()) noteForAccessLog(answer.note);
        setLibraryResponse(answer, response);
    };
    const char* any = ".*";
    server->Get(any, route);
    server->Post(any, route);
    server->Put(any, route);
    server->Delete(any, route);
    server->Options(any, route);
    server->Patch(any, route);
}

int PortalServer::bind() {
    int port = settings.port;
    if (port == 0) {
        port = server->bind_to_any_port(settings.address);
        if (port < 0) port = 0;
    } else if (!server->bind_to_port(settings.address, port)) {
        port = 0;
    }
    if (port == 0) {
        throw std::runtime_error("cannot listen on " + settings.address + " port " +
                                 std::to_string(settings.port));
    }
    if (listeningSocket >= 0) ::listen(listeningSocket, listenBacklog);
    return port;
}

bool PortalServer::run() {
    return server->listen_after_bind();
}

void PortalServer::stop() {
    server->stop();
}

}  // namespace tankrusch::portal

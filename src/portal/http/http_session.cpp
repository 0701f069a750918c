// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/http_session.h"

#include <poll.h>

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "portal/http/client_address.h"
#include "portal/http/framing.h"
#include "portal/http/http_date.h"
#include "portal/http/request_dispatch.h"
#include "portal/http/request_target.h"
#include "portal/http/security_headers.h"
#include "portal/service/held_back.h"
#include "portal/service/network_address.h"

namespace tankrusch::portal {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using SteadyClock = std::chrono::steady_clock;
using SteadyTime = SteadyClock::time_point;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// Bytes asked of the socket at a time; the buffer holds the header limit and one such read.
constexpr std::size_t readChunk = 8192;
// After an answer that closes the connection, what the client still sends is read and thrown
// away for so long (and so much), so that it reads the answer rather than a reset.
constexpr auto drainTime = std::chrono::seconds(1);
constexpr std::size_t drainBytes = 1 << 20;
// A refused hashing request closes its connection too: a client that retries at once must
// at least connect again.
constexpr bool closeWhenQueueFull = true;
// Bytes of a body source read at a time.
constexpr std::size_t sourcePiece = 64 * 1024;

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

std::string_view view(beast::string_view text) {
    return {text.data(), text.size()};
}

// The parser refuses every version but 1.0 and 1.1 alike: a request line that is well formed
// but for its version (HTTP/2.0) is answered 505, anything else is unreadable.
// A line ended by a bare LF is no well-formed request line at all.
bool onlyTheVersionIsUnknown(std::string_view bytes) {
    std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos || end == 0 || bytes[end - 1] != '\r') return false;
    std::string_view line = bytes.substr(0, end - 1);
    std::size_t blank = line.rfind(' ');
    if (blank == std::string_view::npos || line.find(' ') == blank) return false;
    std::string_view version = line.substr(blank + 1);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return version.size() == 8 && version.substr(0, 5) == "HTTP/" && digit(version[5]) &&
           version[6] == '.' && digit(version[7]);
}

std::string secondsText(std::chrono::seconds duration) {
    return std::to_string(duration.count()) + " s";
}

template <class Stream>
class Session final : public std::enable_shared_from_this<Session<Stream>> {
  public:
    Session(SessionServices& services, net::ip::tcp::socket socket, std::string peer,
            ConnectionSlots::Slot slot)
        : services(services),
          settings(services.settings),
          stream(makeStream(std::move(socket), services)),
          peer(std::move(peer)),
          slot(std::move(slot)),
          holdTimer(stream.get_executor()),
          writeTimer(stream.get_executor()),
          buffer(services.settings.headerBytes + readChunk),
          readyAt(SteadyClock::now()) {}

    // Called on the accepting thread: nothing else can touch the connection before its first
    // operation is started, and from then on every handler runs on its strand. Starting here
    // rather than on the strand spares a new connection a hop to another thread.
    void start() {
        slot.onEviction([weak = this->weak_from_this()] {
            if (auto self = weak.lock())
                net::post(self->stream.get_executor(), [self] {
                    self->logClosed(
                        "closed: the connection table was full and this connection "
                        "the idlest");
                    self->closeNow();
                });
        });
        open();
    }

  private:
    static constexpr bool tls = std::is_same_v<Stream, TlsStream>;

    static Stream makeStream(net::ip::tcp::socket socket, SessionServices& services) {
        if constexpr (tls)
            return Stream(std::move(socket), *services.tls);
        else
            return Stream(std::move(socket));
    }

    beast::tcp_stream& tcp() { return beast::get_lowest_layer(stream); }

    void open() {
        if constexpr (tls) {
            // The handshake counts to the first request's header time.
            tcp().expires_at(readyAt + settings.headerTimeout);
            stream.async_handshake(net::ssl::stream_base::server,
                                   [self = this->shared_from_this()](beast::error_code error) {
                                       self->handshaken(error);
                                   });
        } else {
            beginRequest();
        }
    }

    void handshaken(const beast::error_code& error) {
        if (error) {
            logClosed(error == beast::error::timeout
                          ? "closed: TLS handshake not done within " +
                                secondsText(settings.headerTimeout)
                          : "closed: TLS handshake failed: " + error.message());
            closeNow();
            return;
        }
        beginRequest();
    }

    void beginRequest() {
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(settings.headerBytes));
        // The path's own limit is set once the path is known; the length of the body is
        // checked against it there too, as the parser checks it with the header.
        parser->body_limit(std::max(settings.bodyLimit, settings.largeBodyLimit));
        request = HttpRequest{};
        headerChecked = false;
        headerScanned = headerLines = lineLength = 0;
        requestBegun = false;
        headerEnded = false;
        keepAlive = false;
        headOnly = false;
        advance();
    }

    // Parses what the buffer holds, and reads when that is not enough.
    void advance() {
        if (!requestBegun && buffer.size() > 0) {
            requestBegun = true;
            begunAt = SteadyClock::now();
        }
        for (;;) {
            if (!headerChecked && parser->is_header_done()) {
                headerChecked = true;
                if (!checkHeader()) return;
            }
            if (parser->is_done()) {
                complete();
                return;
            }
            if (buffer.size() == 0) {
                read();
                return;
            }
            if (!parser->is_header_done() && !countFields()) return;
            beast::error_code error;
            std::size_t used = parser->put(buffer.data(), error);
            buffer.consume(used);
            headerScanned -= std::min(headerScanned, used);
            if (error == http::error::need_more || (!error && used == 0)) {
                read();
                return;
            }
            if (error) {
                refuseUnreadable(error);
                return;
            }
        }
    }

    // The header's lines counted as they arrive, so that a block of many tiny fields is
    // refused before the parser makes an entry of each: the parser keeps the block until its
    // end is in, and only then parses it all. False when the request was refused.
    bool countFields() {
        std::string_view bytes(static_cast<const char*>(buffer.data().data()), buffer.size());
        for (; headerScanned < bytes.size() && !headerEnded; ++headerScanned) {
            char c = bytes[headerScanned];
            if (c == '\r') continue;
            if (c != '\n') {
                ++lineLength;
                continue;
            }
            headerEnded = lineLength == 0;  // the empty line after the fields
            if (!headerEnded) ++headerLines;
            lineLength = 0;
        }
        // The request line and the fields.
        if (headerLines <= settings.headerLimit + 1) return true;
        refuse(400, "too many header fields");
        return false;
    }

    // Each read may wait until the deadline of its part of the request, and no longer than
    // the read timeout, so a client must both keep sending and be done in time. Before the
    // first byte of a request (on a new connection, or one kept alive after an answer) only
    // the header time counts.
    void read() {
        SteadyTime now = SteadyClock::now();
        bool idle = !parser->got_some() && buffer.size() == 0;
        SteadyTime phaseEnd =
            headerChecked ? headersAt + settings.bodyTimeout : readyAt + settings.headerTimeout;
        pausing = !idle && now + settings.readTimeout < phaseEnd;
        tcp().expires_at(pausing ? now + settings.readTimeout : phaseEnd);
        std::size_t room = buffer.max_size() - buffer.size();
        if (room == 0) {
            refuse(400, "unreadable request: a line too long");
            return;
        }
        stream.async_read_some(
            buffer.prepare(std::min(room, readChunk)),
            [self = this->shared_from_this()](beast::error_code error, std::size_t bytes) {
                self->received(error, bytes);
            });
    }

    void received(const beast::error_code& error, std::size_t bytes) {
        buffer.commit(bytes);
        if (!error) {
            advance();
            return;
        }
        bool begun = parser->got_some() || buffer.size() > 0;
        if (error == beast::error::timeout) {
            if (headerChecked) {
                logClosed(pausing
                              ? "closed: no bytes within the read timeout while the body "
                                "was read"
                              : "closed: body not in within " + secondsText(settings.bodyTimeout));
            } else if (begun || !answeredBefore) {
                logClosed(pausing ? "closed: no bytes within the read timeout while the "
                                    "headers were read"
                                  : "closed: headers not in within " +
                                        secondsText(settings.headerTimeout));
            }
        } else if (headerChecked) {
            logClosed("closed: error while the body was read");
        } else if (begun) {
            logClosed("closed: error while the headers were read");
        }
        closeNow();
    }

    // False when the request has been answered already or goes on once a write is done.
    bool checkHeader() {
        headersAt = SteadyClock::now();
        const auto& head = parser->get();
        request.method = view(head.method_string());
        std::optional<RequestTarget> target = splitTarget(view(head.target()));
        if (target) {
            request.path = std::move(target->path);
            request.query = std::move(target->query);
        }
        std::vector<std::string> forwarded;
        for (const auto& field : head) {
            request.headers.emplace_back(view(field.name_string()), view(field.value()));
            if (sameFieldName(view(field.name_string()), settings.proxies.headerName()))
                forwarded.emplace_back(view(field.value()));
        }
        request.clientAddress = clientAddress(peer, forwarded, settings.proxies);
        request.addParams(request.query);
        keepAlive = head.keep_alive();
        http10 = head.version() == 10;
        headOnly = head.method() == http::verb::head;

        if (!target) {
            refuse(400, "control character in the path");
            return false;
        }
        if (request.headers.size() > settings.headerLimit) {
            refuse(400, "too many header fields");
            return false;
        }
        std::string problem = framingProblem(request.headers, head.version() == 11);
        if (!problem.empty()) {
            refuse(400, problem);
            return false;
        }
        std::size_t limit =
            !settings.largeBodyPath.empty() && request.path == settings.largeBodyPath
                ? settings.largeBodyLimit
                : settings.bodyLimit;
        boost::optional<std::uint64_t> length = parser->content_length();
        if (length && *length > limit) {
            refuse(400, "body too large");
            return false;
        }
        parser->body_limit(limit);
        parser->eager(true);
        bool body = parser->chunked() || (length && *length > 0);
        if (body && !http10 && sameFieldName(request.header("Expect"), "100-continue")) {
            sendContinue();
            return false;
        }
        return true;
    }

    void sendContinue() {
        static constexpr char line[] = "HTTP/1.1 100 Continue\r\n\r\n";
        tcp().expires_after(settings.readTimeout);
        net::async_write(stream, net::buffer(line, sizeof line - 1),
                         [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                             if (error)
                                 self->closeNow();
                             else
                                 self->advance();
                         });
    }

    void refuseUnreadable(const beast::error_code& error) {
        if (error == http::error::header_limit)
            refuse(431, "header fields too large");
        else if (error == http::error::body_limit)
            refuse(400, "body too large");
        else if (error == http::error::bad_version &&
                 onlyTheVersionIsUnknown(
                     {static_cast<const char*>(buffer.data().data()), buffer.size()}))
            refuse(505, "HTTP version not supported");
        else
            refuse(400, "unreadable request: " + error.message());
    }

    void refuse(int status, std::string note) {
        HttpResponse response;
        setPlainStatus(response, status);
        response.note = std::move(note);
        answer(std::move(response), true);
    }

    void complete() {
        slot.requestDone();
        request.body = std::move(parser->get().body());
        if (formBody(request)) request.addParams(request.body);
        route();
    }

    void route() {
        if (services.handler.hashes(request)) {
            queueHash();
            return;
        }
        HttpResponse response;
        try {
            dispatchRequest(services.handler, request, response);
        } catch (const HeldBack& held) {
            holdBack(held.pause);
            return;
        }
        answer(std::move(response), false);
    }

    // The request goes in again after its pause; meanwhile the connection holds no thread.
    void holdBack(std::chrono::milliseconds pause) {
        holdTimer.expires_after(pause);
        holdTimer.async_wait([self = this->shared_from_this()](beast::error_code error) {
            if (error)
                self->closeNow();
            else
                self->route();
        });
    }

    // The request waits for a hash thread; nothing is read from the connection meanwhile, so
    // that a client that has gone is seen by its closed end.
    void queueHash() {
        auto self = this->shared_from_this();
        HashJob job{limitSubject(request.clientAddress), [self] { return self->clientGone(); },
                    [self] {
                        HttpResponse response;
                        try {
                            dispatchRequest(self->services.handler, self->request, response);
                        } catch (const HeldBack& held) {
                            net::post(self->stream.get_executor(),
                                      [self, pause = held.pause] { self->holdBack(pause); });
                            return;
                        }
                        net::post(self->stream.get_executor(),
                                  [self, response = std::move(response)]() mutable {
                                      self->answer(std::move(response), false);
                                  });
                    },
                    [self](Dropped why) {
                        net::post(self->stream.get_executor(),
                                  [self, why] { self->hashDropped(why); });
                    }};
        if (!services.hashes.submit(std::move(job)))
            answer(busy("hash queue full"), closeWhenQueueFull);
    }

    // Asked on a hash thread while the connection waits and nothing else touches its socket.
    bool clientGone() {
        pollfd probe{tcp().socket().native_handle(), POLLRDHUP, 0};
        return ::poll(&probe, 1, 0) > 0 &&
               (probe.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    void hashDropped(Dropped why) {
        switch (why) {
            case Dropped::displaced:
                answer(busy("hash queue full: its place went to another client"), true);
                return;
            case Dropped::clientGone:
                logClosed("client gone before its hash");
                closeNow();
                return;
            case Dropped::stopped:
                answer(busy("server stopping"), true);
                return;
        }
    }

    void answer(HttpResponse given, bool close) {
        addSecurityHeaders(given, tls);
        AccessRecord record;
        record.address = request.clientAddress.empty() ? peer : request.clientAddress;
        record.method = request.method;
        record.path = request.path;
        record.status = given.status;
        // From its first byte: a request kept alive waited for nothing of ours before.
        record.duration = SteadyClock::now() - (requestBegun ? begunAt : readyAt);
        record.note = logNote(given.note);
        services.log.write(record);

        closeAfter = close || !keepAlive;
        reply.emplace();
        reply->version(11);
        reply->result(static_cast<unsigned>(given.status));
        for (const auto& [name, value] : given.headers) {
            // A line break in a field would end the header block early: such a field is left
            // out rather than let text a client chose become fields or a body of its own.
            if (name.find_first_of("\r\n") == std::string::npos &&
                value.find_first_of("\r\n") == std::string::npos)
                reply->insert(name, value);
        }
        if (!given.hasHeader("Date"))
            reply->set(http::field::date, httpDate(static_cast<long long>(std::time(nullptr))));
        if (closeAfter)
            reply->set(http::field::connection, "close");
        else if (http10)
            reply->set(http::field::connection, "Keep-Alive");
        bool bodiless = given.status / 100 == 1 || given.status == 204 || given.status == 304;
        if (!bodiless) {
            // HEAD: the length of the body GET would have, and no body.
            reply->content_length(given.source ? given.source->size() : given.body.size());
            if (!headOnly) {
                if (given.source)
                    source = std::move(given.source);  // written after the header
                else
                    reply->body() = std::move(given.body);
            }
        }
        serializer.emplace(*reply);
        // The whole answer within its time: a base, and its length at the slowest rate a
        // reader is given. A reader that takes a few bytes now and then is closed by it.
        std::size_t length = headOnly ? 0 : source ? source->size() : reply->body().size();
        writeTimer.expires_after(
            settings.writeTimeout +
            std::chrono::seconds(length / std::max<std::size_t>(1, settings.writeRate)));
        writeTimer.async_wait([self = this->shared_from_this()](beast::error_code error) {
            if (!error) self->answerTimedOut();
        });
        write();
    }

    // Reset, not closed: what the socket still holds for the reader is dropped, not sent on
    // at its pace by a socket that outlives the connection.
    void answerTimedOut() {
        logClosed("closed: the answer not taken within its time");
        beast::error_code ignored;
        tcp().socket().set_option(net::socket_base::linger(true, 0), ignored);
        tcp().socket().close(ignored);
    }

    void write() {
        tcp().expires_after(settings.readTimeout);
        http::async_write_some(stream, *serializer,
                               [self = this->shared_from_this()](
                                   beast::error_code error, std::size_t) { self->written(error); });
    }

    void written(const beast::error_code& error) {
        if (error) {
            writeTimer.cancel();
            if (error == beast::error::timeout)
                logClosed(
                    "closed: no bytes taken within the read timeout while the answer was "
                    "written");
            closeNow();
            return;
        }
        if (!serializer->is_done()) {
            write();
            return;
        }
        if (source && sent < source->size()) {
            writePiece();
            return;
        }
        source.reset();
        sent = 0;
        std::string().swap(piece);
        writeTimer.cancel();
        serializer.reset();
        reply.reset();
        if (closeAfter) {
            closeGracefully();
            return;
        }
        answeredBefore = true;
        readyAt = SteadyClock::now();
        beginRequest();  // a pipelined request may be in the buffer already
    }

    // The next piece of a body read as it is written: one piece in memory at a time.
    void writePiece() {
        piece = source->read(sent, sourcePiece);
        if (piece.empty()) {
            logClosed("closed: the body could not be read any more");
            closeNow();
            return;
        }
        tcp().expires_after(settings.readTimeout);
        net::async_write(
            stream, net::buffer(piece),
            [self = this->shared_from_this()](beast::error_code error, std::size_t bytes) {
                self->sent += bytes;
                self->written(error);
            });
    }

    void closeGracefully() {
        if constexpr (tls) {
            tcp().expires_after(drainTime);
            stream.async_shutdown(
                [self = this->shared_from_this()](beast::error_code) { self->drain(); });
        } else {
            drain();
        }
    }

    void drain() {
        beast::error_code ignored;
        tcp().socket().shutdown(net::socket_base::shutdown_send, ignored);
        tcp().expires_after(drainTime);
        buffer.consume(buffer.size());
        drainMore();
    }

    void drainMore() {
        tcp().async_read_some(
            buffer.prepare(readChunk),
            [self = this->shared_from_this()](beast::error_code error, std::size_t bytes) {
                self->drained += bytes;
                if (error || self->drained > drainBytes)
                    self->closeNow();
                else
                    self->drainMore();
            });
    }

    void closeNow() {
        beast::error_code ignored;
        tcp().socket().shutdown(net::socket_base::shutdown_both, ignored);
        tcp().close();
    }

    void logClosed(const std::string& reason) {
        AccessRecord record;
        record.address = peer;
        record.method = "-";
        record.path = "-";
        record.status = 0;
        record.duration = SteadyClock::now() - readyAt;
        record.note = reason;
        services.log.write(record);
    }

    SessionServices& services;
    const ServerSettings& settings;
    Stream stream;
    std::string peer;
    ConnectionSlots::Slot slot;
    net::steady_timer holdTimer;
    net::steady_timer writeTimer;  // the answer's whole time
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    HttpRequest request;
    std::optional<http::response<http::string_body>> reply;
    std::optional<http::response_serializer<http::string_body>> serializer;
    std::shared_ptr<BodySource> source;
    std::uint64_t sent = 0;  // bytes of the source written
    std::string piece;
    // When the current request began: the opening of the connection or the previous answer.
    SteadyTime readyAt;
    SteadyTime headersAt;
    SteadyTime begunAt;  // the first byte of the current request came
    bool requestBegun = false;
    bool answeredBefore = false;
    bool headerChecked = false;
    // What countFields has read of the header block so far.
    std::size_t headerScanned = 0;
    std::size_t headerLines = 0;
    std::size_t lineLength = 0;
    bool headerEnded = false;
    bool pausing = false;  // the pending read ends at the read timeout, not at a deadline
    bool keepAlive = false;
    bool http10 = false;
    bool headOnly = false;
    bool closeAfter = false;
    std::size_t drained = 0;
};

}  // namespace

void serveConnection(SessionServices& services, net::ip::tcp::socket socket, std::string peer,
                     ConnectionSlots::Slot slot) {
    if (services.tls != nullptr)
        std::make_shared<Session<TlsStream>>(services, std::move(socket), std::move(peer),
                                             std::move(slot))
            ->start();
    else
        std::make_shared<Session<PlainStream>>(services, std::move(socket), std::move(peer),
                                               std::move(slot))
            ->start();
}

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP server against raw sockets: framing it must refuse, pipelining, the size and time
// limits, the connection limit per address, the hash queue that no page waits behind, and
// the header fields on every answer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "portal/http/portal_server.h"
#include "portal/service/held_back.h"
#include "portal/store/database.h"
#include "raw_client.h"

namespace tankrusch::portal::testing {
namespace {

using namespace std::chrono_literals;

// "/hash" hashes (and waits until the test opens the gate), "/unavailable" finds the database
// gone, everything else answers its path at once ("?echo=" also in a field).
class ScriptedHandler final : public RequestHandler {
  public:
    void handle(const HttpRequest& request, HttpResponse& response) override {
        if (request.path == "/hash") {
            std::unique_lock<std::mutex> guard(lock);
            ++hashesStarted;
            changed.notify_all();
            changed.wait(guard, [this] { return open; });
        }
        if (request.path == "/held") {
            std::lock_guard<std::mutex> guard(lock);
            if (heldOnce++ == 0) throw HeldBack{2000ms};
        }
        if (request.path == "/unavailable") throw DatabaseUnavailable("connection lost");
        if (request.path == "/large") {
            response.setContent(std::string(32 << 20, 'l'), "text/plain");
            return;
        }
        if (request.hasParam("echo")) response.setHeader("X-Echo", request.param("echo"));
        response.setContent("ok " + request.path + " " + request.body, "text/plain");
    }
    bool hashes(const HttpRequest& request) const override {
        return request.path == "/hash" || request.path == "/held";
    }

    void waitForHashes(int count) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, 5s, [&] { return hashesStarted >= count; });
    }
    void release() {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }
    int started() {
        std::lock_guard<std::mutex> guard(lock);
        return hashesStarted;
    }
    int held() {
        std::lock_guard<std::mutex> guard(lock);
        return heldOnce;
    }

  private:
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int hashesStarted = 0;
    int heldOnce = 0;  // "/held" is held back the first time it is asked
};

class HttpFrontTest : public ::testing::Test {
  protected:
    HttpFrontTest() { start(); }
    ~HttpFrontTest() override {
        // The gate opens first, because a hash still waiting at it could hold up the stop.
        handler.release();
        stopServer();
    }

    // `adjust` changes the test's settings before the server starts.
    void start(const std::function<void(ServerSettings&)>& adjust = {}) {
        ServerSettings settings;
        settings.port = 0;
        settings.threads = 2;
        settings.headerTimeout = 1s;
        settings.bodyTimeout = 1s;
        settings.connectionsPerAddress = 8;
        if (adjust) adjust(settings);
        server = std::make_unique<PortalServer>(handler, hashes, settings, log);
        port = server->bind();
        serving = std::thread([this] { server->run(); });
    }
    // After this the log is complete and no thread writes it any more.
    void stopServer() {
        if (!serving.joinable()) return;
        server->stop();
        serving.join();
        server.reset();
    }
    std::string logText() {
        stopServer();
        return log.str();
    }

    // Lines in `extra` must bring their own line ends, because the blank line that closes the
    // header follows at once.
    static std::string post(const std::string& path, const std::string& body,
                            const std::string& extra = "") {
        return "POST " + path +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n" + extra + "\r\n" + body;
    }

    // A request that hashes `body`, sent from the loopback address `source`.
    std::unique_ptr<RawClient> sendHash(const char* source, const std::string& body) {
        // A null `source` leaves the choice of address to the system. The caller has to keep the
        // returned client, as dropping it closes the connection.
        auto client = std::make_unique<RawClient>(port, source);
        client->send(post("/hash", body));
        return client;
    }

    ScriptedHandler handler;
    // One hash thread and one waiting place, so a second waiting request already meets a full
    // queue.
    HashQueue hashes{1, 1};

    // Until `count` jobs wait in the queue: a loaded machine may take its time to read them.
    void waitUntilQueued(std::size_t count) {
        for (int i = 0; i < 1000 && hashes.waiting() < count; ++i)
            std::this_thread::sleep_for(10ms);
        // Demands the exact count, so a job too many fails as well as one too few.
        ASSERT_EQ(hashes.waiting(), count);
    }
    std::ostringstream log;
    std::unique_ptr<PortalServer> server;
    int port = 0;
    std::thread serving;
};

TEST_F(HttpFrontTest, AmbiguousFramingIs400AndTheConnectionCloses) {
    struct Case {
        const char* name;
        std::string request;
    };
    // Each request can be read in more than one way. With lengths 3 and 4 and the body "abcd", one
    // reader ends at "abc" and takes "d" for the start of the next request, while another takes
    // all four.
    const Case cases[] = {
        {"length and chunked",
         "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
         "0\r\n\r\n"},
        {"two lengths",
         "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nContent-Length: 4\r\n"
         "\r\nabcd"},
        {"a list of lengths", "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 3, 4\r\n\r\nabcd"},
        {"no host", "GET /a HTTP/1.1\r\n\r\n"},
        {"two hosts", "GET /a HTTP/1.1\r\nHost: h\r\nHost: i\r\n\r\n"},
    };
    for (const Case& c : cases) {
        RawClient client(port);
        client.send(c.request);
        std::string answer = client.read();
        EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << c.name << ": " << answer;
        EXPECT_TRUE(client.closed()) << c.name;
    }
    RawClient same(port);
    // Both fields say 3, so there is one way to read it and the body "abc" is delivered.
    same.send("POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_NE(same.readAnswers(1).find("ok /a abc"), std::string::npos)
        << "repeating one length is no ambiguity";
}

// Whatever the parser or our framing check refuses, the answer is the server's own: its
// status, the security fields, one header block and nothing after it, a closed connection,
// and a log line naming the client. Each case comes from an address of its own.
TEST_F(HttpFrontTest, EveryMalformedRequestGetsOurOwnAnswerAndTheConnectionCloses) {
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    };
    auto withLength = [](const char* length) {
        return "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::string(length) +
               "\r\n\r\nabc";
    };
    // The body after a refused header is a request of its own, which must not be answered.
    const std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: h\r\n\r\n";
    const Case cases[] = {
        {"header fields over 16 KB",
         "GET /a HTTP/1.1\r\nHost: h\r\nX-Filler: " + std::string(17000, 'x') + "\r\n\r\n", "431"},
        {"a 20 KB target", "GET /" + std::string(20000, 't') + " HTTP/1.1\r\nHost: h\r\n\r\n",
         "431"},
        {"HTTP/1.2", "GET /a HTTP/1.2\r\nHost: h\r\n\r\n", "505"},
        {"HTTP/2.0", "GET /a HTTP/2.0\r\nHost: h\r\n\r\n", "505"},
        {"bare line feeds", "GET /a HTTP/1.1\nHost: h\n\n", "400"},
        {"bare line feeds, HTTP/1.1 later", "GET /a HTTP/1.1\nX: HTTP/1.1\r\n\r\n", "400"},
        {"a signed length", withLength("+3"), "400"},
        {"a hex length", withLength("0x3"), "400"},
        {"a list of two lengths", withLength("3, 5"), "400"},
        {"a blank before the colon", "GET /a HTTP/1.1\r\nHost : h\r\n\r\n", "400"},
        {"no blank after the method", "GET/a HTTP/1.1\r\nHost: h\r\n\r\n", "400"},
        {"no version", "GET /a\r\nHost: h\r\n\r\n", "400"},
        {"gzip, chunked",
         "POST /a HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n"
         "0\r\n\r\n",
         "400"},
        {"identity",
         "POST /a HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: identity\r\nContent-Type: x\r\n\r\n" +
             smuggled,
         "400"},
        {"a bad chunk size",
         "POST /a HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n" +
             smuggled,
         "400"},
        {"a NUL in the path", "GET /a%00b HTTP/1.1\r\nHost: h\r\n\r\n", "400"},
        {"a line break in the path", "GET /a%0D%0Ab HTTP/1.1\r\nHost: h\r\n\r\n", "400"},
    };
    int n = 0;
    std::vector<std::string> sources;
    for (const Case& c : cases) {
        sources.push_back("127.0.1." + std::to_string(++n));
        RawClient client(port, sources.back().c_str());
        client.send(c.request);
        std::string answer = client.read();
        EXPECT_EQ(answer.rfind(std::string("HTTP/1.1 ") + c.status + " ", 0), 0u)
            << c.name << ": " << answer.substr(0, 300);
        EXPECT_EQ(answer.find("HTTP/1.", 1), std::string::npos) << c.name << ": " << answer;
        std::string head = answer.substr(0, answer.find("\r\n\r\n"));
        for (const char* field : {"X-Content-Type-Options: nosniff", "frame-ancestors 'none'",
                                  "Referrer-Policy: ", "Connection: close"})
            EXPECT_NE(head.find(field), std::string::npos) << c.name << ": " << field;
        EXPECT_TRUE(client.closed()) << c.name;
    }
    std::string lines = logText();
    n = 0;
    for (const Case& c : cases) {
        std::string logged = " " + sources[static_cast<std::size_t>(n++)] + " ";
        std::size_t at = lines.find(logged);
        ASSERT_NE(at, std::string::npos) << c.name << " is not logged: " << lines;
        std::string line = lines.substr(at, lines.find('\n', at) - at);
        EXPECT_NE(line.find(std::string(" ") + c.status + " "), std::string::npos)
            << c.name << ": " << line;
    }
    EXPECT_EQ(lines.find("/smuggled"), std::string::npos) << lines;
}

// HEAD gets the length GET would have and no body, so a kept-alive connection stays in step;
// a client that waits for leave to send its body gets it before the answer.
TEST_F(HttpFrontTest, HeadAndExpectContinueKeepTheConnectionInStep) {
    RawClient head(port);
    // Both requests go out at once. Were a body sent for HEAD, its 9 bytes would stand where the
    // next answer's status line belongs.
    head.send("HEAD /page HTTP/1.1\r\nHost: h\r\n\r\n" + getRequest("/next"));
    std::string answers = head.readAnswers(2);
    EXPECT_NE(answers.find("Content-Length: 9\r\n"), std::string::npos) << answers;  // "ok /page "
    EXPECT_EQ(answers.find("ok /page"), std::string::npos) << answers;
    EXPECT_NE(answers.find("ok /next"), std::string::npos) << answers;

    RawClient waiting(port);
    waiting.send(
        "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n");
    // The body is still unsent here, so the server must give leave on the header alone.
    EXPECT_EQ(waiting.readAnswers(1).rfind("HTTP/1.1 100 Continue\r\n\r\n", 0), 0u);
    waiting.send("body");
    // Asks for two because the 100 Continue counts as the first answer.
    EXPECT_NE(waiting.readAnswers(2).find("ok /a body"), std::string::npos);
}

// A connection kept alive after an answer is let go at its header time without a word; one
// that never sent a byte is as suspect as one that stopped half way.
TEST_F(HttpFrontTest, AnIdleKeptAliveConnectionIsClosedQuietlyAndASilentNewOneIsLogged) {
    // Separate addresses, so that the log can be searched for each connection.
    RawClient kept(port, "127.0.0.9");
    kept.send(getRequest("/once"));
    EXPECT_NE(kept.readAnswers(1).find("ok /once"), std::string::npos);
    RawClient silent(port, "127.0.0.10");
    ASSERT_TRUE(silent.connected());
    // 3 s is well past the 1 s header deadline. Both connections age during this read, so the
    // second read has little left to wait for.
    kept.read(3000ms);
    silent.read(3000ms);
    EXPECT_TRUE(kept.closed());
    EXPECT_TRUE(silent.closed());
    std::string lines = logText();
    // A dash after the address stands where a request would be named. The "/once" request may be
    // logged; the idle end of its connection may not.
    EXPECT_EQ(lines.find(" 127.0.0.9 - "), std::string::npos) << lines;
    EXPECT_NE(lines.find(" 127.0.0.10 - - - "), std::string::npos) << lines;
    EXPECT_NE(lines.find("headers not in within 1 s"), std::string::npos) << lines;
}

TEST_F(HttpFrontTest, PipelinedRequestsAreAllAnsweredInOrder) {
    RawClient client(port);
    client.send(getRequest("/first") + post("/second", "body") + getRequest("/third"));
    std::string answers = client.readAnswers(3);
    std::size_t first = answers.find("ok /first");
    std::size_t second = answers.find("ok /second body");
    std::size_t third = answers.find("ok /third");
    // Checking the third is enough: npos is the largest value, so a missing first or second answer
    // fails one of the comparisons below.
    ASSERT_NE(third, std::string::npos) << answers;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // Answering several requests sent together does not end the connection.
    EXPECT_FALSE(client.closed());
}

TEST_F(HttpFrontTest, OversizedHeadersAndBodiesAreRefusedAndClosed) {
    RawClient header(port);
    header.send("GET /a HTTP/1.1\r\nHost: h\r\nX-Filler: " + std::string(20000, 'x') + "\r\n\r\n");
    std::string answer = header.read();
    EXPECT_EQ(answer.rfind("HTTP/1.1 4", 0), 0u) << answer.substr(0, 200);
    EXPECT_TRUE(header.closed());

    std::string many = "GET /a HTTP/1.1\r\nHost: h\r\n";
    for (int i = 0; i < 40; ++i) many += "X-" + std::to_string(i) + ": 1\r\n";
    RawClient fields(port);
    fields.send(many + "\r\n");
    EXPECT_EQ(fields.read().rfind("HTTP/1.1 400", 0), 0u);
    EXPECT_TRUE(fields.closed());

    // Counted as they come: refused before the block is even complete.
    std::string tiny = "GET /a HTTP/1.1\r\n";
    for (int i = 0; i < 40; ++i) tiny += "a:b\r\n";
    RawClient unfinished(port);
    unfinished.send(tiny);
    EXPECT_EQ(unfinished.read().rfind("HTTP/1.1 400", 0), 0u);
    EXPECT_TRUE(unfinished.closed());

    std::string most = "GET /most HTTP/1.1\r\nHost: h\r\n";
    for (int i = 0; i < 31; ++i) most += "X-" + std::to_string(i) + ": 1\r\n";
    RawClient allowed(port);
    allowed.send(most + "\r\n" + getRequest("/next"));
    std::string both = allowed.readAnswers(2);
    EXPECT_NE(both.find("ok /most"), std::string::npos) << "32 fields are allowed";
    EXPECT_NE(both.find("ok /next"), std::string::npos) << "and the count starts again";

    RawClient body(port);
    body.send(post("/a", std::string(5000, 'b')));
    EXPECT_EQ(body.read().rfind("HTTP/1.1 400", 0), 0u);
    EXPECT_TRUE(body.closed());

    RawClient chunked(port);
    std::string chunk(3000, 'c');
    chunked.send("POST /a HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\nBB8\r\n" +
                 chunk + "\r\nBB8\r\n" + chunk + "\r\n0\r\n\r\n");
    EXPECT_EQ(chunked.read().rfind("HTTP/1.1 400", 0), 0u) << "a chunked body counts alike";
    std::string lines = logText();
    EXPECT_NE(lines.find("too many header fields"), std::string::npos) << lines;
    EXPECT_NE(lines.find("body too large"), std::string::npos) << lines;
}

TEST_F(HttpFrontTest, TricklingHeadersOrBodyAreCutOffAtTheirDeadlineAndLogged) {
    RawClient headers(port, "127.0.0.7");
    RawClient body(port, "127.0.0.8");
    ASSERT_TRUE(headers.connected() && body.connected());
    // More body than the loop below sends, however long a loaded machine takes to cut it off.
    body.send("POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\nab");
    std::string head = "GET /a HTTP/1.1\r\nHost: h\r\nX-Slow: ";
    // A byte every 300 ms: never idle long enough for the read timeout, and never done.
    for (int i = 0; i < 12 && !headers.closed(); ++i) {
        headers.send(std::string(1, i < static_cast<int>(head.size()) ? head[i] : 'x'));
        body.send("c");
        headers.read(300ms);
    }
    EXPECT_TRUE(headers.closed());
    body.read(500ms);
    EXPECT_TRUE(body.closed());
    RawClient quick(port);
    quick.send(getRequest("/after"));
    EXPECT_NE(quick.readAnswers(1).find("ok /after"), std::string::npos);
    std::string lines = logText();
    EXPECT_NE(lines.find(" 127.0.0.7 - - - "), std::string::npos) << lines;
    EXPECT_NE(lines.find("headers not in within 1 s"), std::string::npos) << lines;
    EXPECT_NE(lines.find(" 127.0.0.8 - - - "), std::string::npos) << lines;
    EXPECT_NE(lines.find("body not in within 1 s"), std::string::npos) << lines;
}

TEST_F(HttpFrontTest, OneAddressGetsItsShareOfConnectionsAndOthersStillGetIn) {
    std::vector<std::unique_ptr<RawClient>> hogs;
    for (int i = 0; i < 8; ++i) hogs.push_back(std::make_unique<RawClient>(port, "127.0.0.2"));
    // An unfinished request keeps its connection open until the header deadline.
    for (auto& hog : hogs) hog->send("GET /a");  // the start of a request, and no more
    RawClient ninth(port, "127.0.0.2");
    ninth.send(getRequest("/ninth"));
    // Checks just that the request is not served, and leaves open how the server turns the
    // connection away.
    EXPECT_EQ(ninth.read(1000ms).find("ok /ninth"), std::string::npos);
    RawClient other(port, "127.0.0.3");
    other.send(getRequest("/other"));
    EXPECT_NE(other.readAnswers(1).find("ok /other"), std::string::npos);
}

TEST_F(HttpFrontTest, AFullTableClosesTheIdlestConnectionForANewOne) {
    stopServer();
    start([](ServerSettings& settings) { settings.connectionLimit = 4; });
    std::vector<std::unique_ptr<RawClient>> silent;
    for (const char* source : {"127.0.0.3", "127.0.1.4", "127.0.2.5"}) {
        silent.push_back(std::make_unique<RawClient>(port, source));
        silent.back()->send("GET /a");  // the start of a request, and no more
    }
    // Connected after them (the server takes connections in the order they came), so that
    // however slowly a loaded machine accepts, its answered request is the newest activity.
    RawClient busy(port, "127.0.0.2");
    busy.send(getRequest("/busy"));
    EXPECT_NE(busy.readAnswers(1).find("ok /busy"), std::string::npos);

    RawClient player(port, "127.0.3.6");
    player.send(getRequest("/player"));
    EXPECT_NE(player.readAnswers(1).find("ok /player"), std::string::npos);
    silent.front()->read(1000ms);
    EXPECT_TRUE(silent.front()->closed()) << "the one silent the longest";
    busy.send(getRequest("/again"));
    EXPECT_NE(busy.readAnswers(2).find("ok /again"), std::string::npos);
    EXPECT_NE(logText().find("the idlest"), std::string::npos);
}

// A reader that takes a few bytes now and then, never pausing long enough for the read
// timeout, is closed once its answer's time is up.
TEST_F(HttpFrontTest, ASlowReaderIsClosedAtItsAnswersDeadline) {
    stopServer();
    start([](ServerSettings& settings) {
        settings.writeTimeout = 1s;
        settings.writeRate = 1 << 30;
    });
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    std::string request = getRequest("/large");
    ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    bool closed = false;
    std::size_t taken = 0;
    auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!closed && std::chrono::steady_clock::now() < giveUp) {
        char some[64];
        ssize_t got = ::recv(fd, some, sizeof some, 0);
        if (got <= 0) {
            closed = true;
        } else {
            taken += static_cast<std::size_t>(got);
            std::this_thread::sleep_for(100ms);
        }
    }
    ::close(fd);
    EXPECT_TRUE(closed) << "still open after " << taken << " bytes";
    EXPECT_LT(taken, 32u << 20);
    EXPECT_NE(logText().find("the answer not taken within its time"), std::string::npos);
}

TEST_F(HttpFrontTest, AKeptAliveRequestIsLoggedWithItsOwnDuration) {
    RawClient client(port);
    client.send(getRequest("/first"));
    client.readAnswers(1);
    std::this_thread::sleep_for(800ms);  // the connection idles between its requests
    client.send(getRequest("/second"));
    EXPECT_NE(client.readAnswers(2).find("ok /second"), std::string::npos);
    std::string lines = logText();
    std::smatch found;
    ASSERT_TRUE(std::regex_search(lines, found, std::regex("GET /second 200 ([0-9.]+)ms")))
        << lines;
    EXPECT_LT(std::stod(found[1]), 400.0) << "not the idle time before it: " << lines;
}

TEST_F(HttpFrontTest, AnAddressInUseIsNotShared) {
    ServerSettings settings;
    // The port the fixture's server already listens on. This second server is bound but never run,
    // so it can borrow the same handler, queue and log.
    settings.port = port;
    PortalServer second(handler, hashes, settings, log);
    try {
        // Must throw. If both servers could bind, as SO_REUSEPORT would allow, the system would
        // divide new connections between them.
        second.bind();
        FAIL() << "a second server bound the port";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
    }
}

TEST_F(HttpFrontTest, EveryAnswerCarriesTheSecurityHeaders) {
    // Four ways to an answer: the handler's own, an exception from the handler, refused framing
    // and a body over the limit. The fields must not depend on which one it was.
    const std::string requests[] = {
        getRequest("/page"),
        getRequest("/unavailable"),
        "GET /a HTTP/1.1\r\nHost: h\r\nHost: i\r\n\r\n",
        post("/a", std::string(5000, 'b')),
    };
    for (const std::string& request : requests) {
        RawClient client(port);
        client.send(request);
        std::string answer = client.readAnswers(1);
        // Looks at the header block alone, so text in a body cannot satisfy the check.
        std::string head = answer.substr(0, answer.find("\r\n\r\n"));
        for (const char* field :
             {"X-Content-Type-Options: nosniff", "frame-ancestors 'none'", "Referrer-Policy: "})
            EXPECT_NE(head.find(field), std::string::npos) << field << " in " << head;
        EXPECT_EQ(head.find("Strict-Transport-Security"), std::string::npos) << "not without TLS";
    }
}

// A handler that puts what a client sent into a field cannot let it split the answer.
TEST_F(HttpFrontTest, AFieldWithALineBreakIsLeftOut) {
    RawClient client(port);
    // Decoded, the first value is "x", a line break and "Set-Cookie: taken=1", which would become
    // a field of its own. The second request shows that an ordinary value still gets through.
    client.send(getRequest("/a?echo=x%0D%0ASet-Cookie:+taken=1") + getRequest("/b?echo=plain"));
    std::string answers = client.readAnswers(2);
    EXPECT_EQ(answers.find("Set-Cookie"), std::string::npos) << answers;
    // Just the field is dropped; the request itself is still answered.
    EXPECT_NE(answers.find("ok /a"), std::string::npos) << answers;
    EXPECT_NE(answers.find("X-Echo: plain\r\n"), std::string::npos) << answers;
}

TEST_F(HttpFrontTest, DatabaseUnavailableIs503WithRetryAfter) {
    RawClient client(port);
    // The handler throws DatabaseUnavailable here, and the server has to turn that into an answer
    // instead of losing the connection.
    client.send(getRequest("/unavailable"));
    std::string answer = client.readAnswers(1);
    EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer;
    EXPECT_NE(answer.find("Retry-After: 5\r\n"), std::string::npos) << answer;
}

TEST_F(HttpFrontTest, PagesAreAnsweredWhileTheHashQueueIsFullAndAFullQueueIs503) {
    // One thread hashes, one request may wait.
    auto running = sendHash("127.0.0.4", "1");
    // The first job must have left the queue for the thread before the second is sent, or it would
    // still hold the one waiting place.
    handler.waitForHashes(1);
    auto waiting = sendHash("127.0.0.5", "2");
    waitUntilQueued(1);
    // The third client has nothing waiting and the second has one job, which is too small a
    // difference to displace it, so the newcomer is refused. The temporary client lives to the end
    // of the statement, long enough to read the answer.
    std::string busy = sendHash("127.0.0.6", "3")->readAnswers(1);
    EXPECT_EQ(busy.rfind("HTTP/1.1 503", 0), 0u) << busy;
    EXPECT_NE(busy.find("Retry-After: "), std::string::npos) << busy;

    RawClient page(port);
    // Sent while the hash thread is still blocked and the queue is full.
    page.send(getRequest("/page"));
    EXPECT_NE(page.readAnswers(1).find("ok /page"), std::string::npos)
        << "a page does not wait behind the hash";

    handler.release();
    EXPECT_NE(running->readAnswers(1).find("ok /hash 1"), std::string::npos);
    EXPECT_NE(waiting->readAnswers(1).find("ok /hash 2"), std::string::npos);
    // The refused third request never reached the handler.
    EXPECT_EQ(handler.started(), 2);
}

TEST_F(HttpFrontTest, ARequestWhoseClientHasGoneIsNotHashed) {
    auto running = sendHash("127.0.0.4", "1");
    handler.waitForHashes(1);
    auto gone = sendHash("127.0.0.5", "2");
    waitUntilQueued(1);  // it waits for the hash thread
    // Destroying the client closes its connection while its request is still in the queue.
    gone.reset();
    // Gives the server time to notice the close before the hash thread is freed and comes to this
    // job.
    std::this_thread::sleep_for(100ms);
    handler.release();
    EXPECT_NE(running->readAnswers(1).find("ok /hash 1"), std::string::npos);
    // Its answer shows that the queue has got past the abandoned job, so the count below is final:
    // requests 1 and 3 ran, 2 did not.
    EXPECT_NE(sendHash(nullptr, "3")->readAnswers(1).find("ok /hash 3"), std::string::npos);
    EXPECT_EQ(handler.started(), 2) << "the abandoned request was not run";
    EXPECT_EQ(hashes.abandoned(), 1u);
}

// A request held back waits on a timer: the one hash thread serves others meanwhile, and the
// request is answered once its pause is over.
TEST_F(HttpFrontTest, AHeldBackRequestWaitsWithoutItsHashThread) {
    handler.release();
    auto held = std::make_unique<RawClient>(port, "127.0.0.4");
    held->send(post("/held", "1"));
    for (int i = 0; i < 500 && handler.held() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(handler.held(), 1);
    EXPECT_NE(sendHash("127.0.0.5", "2")->readAnswers(1).find("ok /hash 2"), std::string::npos);
    EXPECT_EQ(held->read(50ms), "") << "answered only after its pause";
    EXPECT_NE(held->readAnswers(1).find("ok /held 1"), std::string::npos);
    EXPECT_EQ(handler.held(), 2) << "asked again after the pause";
}

}  // namespace
}  // namespace tankrusch::portal::testing

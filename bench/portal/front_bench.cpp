// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-bench-front: the portal's HTTP front under hostile load, on loopback, the portal
// in this process on a SQLite file with the interactive hash cost:
//
//   - the list page's latency with 1 000 connections trickling header bytes;
//   - the growth of the process's memory while 16 connections send 95 MB of header fields,
//     and while 9 000 connections send 16 KB of tiny ones each, and what is left after;
//   - submissions per second and their p99 at 64 game clients, and the stylesheet's p99
//     meanwhile;
//   - honest players' submissions, with the default rate limits, with and without 3 000
//     connections flooding the endpoint with wrong passwords on kept-alive connections.
//
// Not a test: `make bench-portal`. Clients come from many loopback addresses (127.x.y.z), as
// an attack from one address (or one /24) would meet the connection limits at once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/curl/curl_transport.h"
#include "backends/headless/fixed_system_facts.h"
#include "bench_clients.h"
#include "portal/http/portal_server.h"
#include "portal/http/routes.h"
#include "portal/store/migrations.h"
#include "protocol/submission.h"

namespace tankrusch::portal {
namespace {

using namespace std::chrono_literals;
using bench::Clock, bench::connectFrom, bench::exchange, bench::percentile,
    bench::residentMegabytes, bench::since;

// Given both to the portal's settings and to each Submission built here, so the two sides work
// with the same field key.
constexpr char keyHex[] = "0123456789ABCDEF";
// Each portal creates players 0 to 63. submit() logs client c in as player(c), the flood uses
// player 0 and the honest players 1 to 16, so a run with more clients than this would name
// accounts that do not exist.
constexpr int accounts = 64;
std::string logPath;  // --log FILE: the portals' access log, else none

std::string player(int n) {
    return "spelare" + std::to_string(n) + "@example.se";
}

// One GET on a fresh connection: its milliseconds, or -1 when it got no 200.
double timedGet(int port, const std::string& path) {
    Clock::time_point start = Clock::now();
    std::string answer = exchange(
        port, 0, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // The time covers connecting, the request and the reading up to the close. A refused
    // connection gives an empty answer, which fails this test as any other status does.
    return answer.rfind("HTTP/1.1 200", 0) == 0 ? since(start) : -1;
}

// `close` must be true for exchange(), which reads until the connection ends, and false for Flood,
// which sends its next request on the same connection.
std::string submissionRequest(const std::string& body, bool close) {
    return "POST /r0002.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + (close ? "\r\nConnection: close" : "") + "\r\n\r\n" + body;
}

// A portal on its own database, served from this process.
struct Portal {
    // perAddress: the connections one address may have (0: no limit); limited: the default
    // rate limits, else none.
    Portal(const std::string& file, unsigned perAddress, bool limited)
        : database(parseDatabaseUrl("sqlite:" + file).value(), defaultDatabaseConnections) {
        migrate(database, 0);
        settings.fieldKey = fieldKeyFromHex(keyHex).value();
        if (!limited) {
            for (RateRule* rule : {&settings.submissionsPerAccount, &settings.submissionsPerAddress,
                                   &settings.logins.perAddress, &settings.logins.perAccountAddress,
                                   &settings.logins.perAccount})
                rule->limit = 1'000'000'000;
        }
        services = std::make_unique<Services>(database, clock, settings);
        for (int c = 0; c < accounts; ++c)
            services->accounts.create(
                {player(c), "GurkaTraktor47", "Spelare " + std::to_string(c), "", true});
        routes = std::make_unique<PortalRoutes>(*services, web::SiteSettings{}, hashes);
        ServerSettings server;
        server.port = 0;
        server.connectionsPerAddress = perAddress;
        http = std::make_unique<PortalServer>(*routes, hashes, server, accessLog);
        port = http->bind();
        serving = std::thread([this] { http->run(); });
    }
    ~Portal() {
        http->stop();
        serving.join();
        http.reset();
    }

    // The members stand in order of dependence. They are destroyed in reverse, so the services go
    // before the database, clock and settings they were built from, and the server before its
    // routes, hash queue and log.
    Database database;
    SystemWallClock clock;
    PortalSettings settings;
    std::unique_ptr<Services> services;
    HashQueue hashes{0, 0};
    std::unique_ptr<PortalRoutes> routes;
    // Opened when a Portal is constructed, so main() has to read --log before the first one.
    // Appending lets the portals, which run one after another, share one file.
    std::ofstream accessLog{logPath.empty() ? "/dev/null" : logPath, std::ios::app};
    std::unique_ptr<PortalServer> http;
    int port = 0;
    std::thread serving;
};

// Keeps `count` connections open that send one header byte per second; one the portal
// closes is opened again at once.
class Tricklers {
  public:
    // All connections are opened before the worker starts and closed after it is joined, so
    // `sockets` needs no lock. With a count of 0 the worker only sleeps, which gives the run
    // without load.
    Tricklers(int port, int count) : port(port) {
        for (int i = 0; i < count; ++i) sockets.push_back(open(i));
        worker = std::thread([this] { run(); });
    }
    ~Tricklers() {
        stop = true;
        // The worker may be in its one-second sleep, so this can wait about that long.
        worker.join();
        for (int fd : sockets)
            if (fd >= 0) ::close(fd);
    }
    // Counts attempts: a slot whose connection is refused is tried again in each round and adds
    // one each time.
    long reopened() const { return reopens; }

  private:
    int open(int i) {
        // 50 addresses, each in a /24 of its own, as 50 hosts of an attack would be.
        int fd = connectFrom(port, 0x20000u + (static_cast<unsigned>(i % 50) << 8) + 1u);
        const char head[] = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        if (fd >= 0) (void)::send(fd, head, sizeof head - 1, MSG_NOSIGNAL);
        return fd;
    }
    void run() {
        while (!stop) {
            for (std::size_t i = 0; i < sockets.size() && !stop; ++i) {
                char byte = 'x';
                pollfd closed{sockets[i], POLLIN, 0};
                if (sockets[i] < 0 || ::poll(&closed, 1, 0) > 0 ||
                    ::send(sockets[i], &byte, 1, MSG_NOSIGNAL) != 1) {
                    if (sockets[i] >= 0) ::close(sockets[i]);
                    sockets[i] = open(static_cast<int>(i));
                    ++reopens;
                }
            }
            std::this_thread::sleep_for(1s);
        }
    }

    int port;
    std::vector<int> sockets;
    std::atomic<bool> stop{false};
    std::atomic<long> reopens{0};
    std::thread worker;
};

// `count` kept-alive connections that post a wrong password again as soon as each answer
// comes; closed ones are opened again.
class Flood {
  public:
    Flood(int port, int count, std::string body) : port(port) {
        // The request and the poller must be ready before the first add(), which uses both.
        request = submissionRequest(body, false);
        poller = ::epoll_create1(EPOLL_CLOEXEC);
        for (int i = 0; i < count; ++i) add(i);
        worker = std::thread([this] { run(); });
    }
    ~Flood() {
        stop = true;
        worker.join();
        for (int fd : sockets)
            if (fd >= 0) ::close(fd);
        ::close(poller);
    }
    long answers() const { return answered; }

  private:
    void add(int i) {
        // 60 addresses, each in a /24 of its own.
        int fd = connectFrom(port, 0x30000u + (static_cast<unsigned>(i % 60) << 8) + 1u);
        if (static_cast<std::size_t>(i) >= sockets.size())
            sockets.resize(static_cast<std::size_t>(i) + 1, -1);
        sockets[static_cast<std::size_t>(i)] = fd;
        if (fd < 0) return;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u32 = static_cast<std::uint32_t>(i);
        ::epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event);
        (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    }
    void run() {
        std::vector<epoll_event> events(512);
        char buffer[65536];
        Clock::time_point lastRetry = Clock::now();
        while (!stop) {
            int n = ::epoll_wait(poller, events.data(), static_cast<int>(events.size()), 100);
            for (int e = 0; e < n; ++e) {
                int i = static_cast<int>(events[static_cast<std::size_t>(e)].data.u32);
                int fd = sockets[static_cast<std::size_t>(i)];
                ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    ::close(fd);
                    add(i);
                    continue;
                }
                std::string_view text(buffer, static_cast<std::size_t>(got));
                for (std::size_t at = text.find("HTTP/1.1 "); at != std::string_view::npos;
                     at = text.find("HTTP/1.1 ", at + 1)) {
                    ++answered;
                    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
                }
            }
            // Connections refused by the limits are tried again now and then.
            if (Clock::now() - lastRetry > 1s) {
                for (std::size_t i = 0; i < sockets.size(); ++i)
                    if (sockets[i] < 0) add(static_cast<int>(i));
                lastRetry = Clock::now();
            }
        }
    }

    int port;
    std::string request;
    int poller = -1;
    std::vector<int> sockets;
    std::atomic<bool> stop{false};
    std::atomic<long> answered{0};
    std::thread worker;
};

// Game clients submitting one after another for `seconds`: each submission's milliseconds,
// and how many were not accepted.
struct Submissions {
    // Holds the times of submissions that were not accepted too, so its size is the number sent
    // and `failed` is a part of it.
    std::vector<double> milliseconds;
    long failed = 0;
};

// Lets the clients' threads run for `seconds`, stops them and puts their figures together.
Submissions gather(double seconds, std::atomic<bool>& stop, std::vector<std::thread>& threads,
                   const std::vector<Submissions>& each) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    // The threads look at `stop` only between submissions, so the joins can outlast `seconds`.
    // Only after them may `each` be read, as every thread writes its own element without a lock.
    for (std::thread& thread : threads) thread.join();
    Submissions all;
    for (const Submissions& some : each) {
        all.milliseconds.insert(all.milliseconds.end(), some.milliseconds.begin(),
                                some.milliseconds.end());
        all.failed += some.failed;
    }
    return all;
}

Submissions submit(int port, int clients, double seconds) {
    std::vector<Submissions> each(static_cast<std::size_t>(clients));
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            FixedSystemFacts system;
            system.stepMillis = 400;
            ClientFacts facts(system);
            CurlTransport transport;
            Submission submission(transport, facts, {"http", "127.0.0.1", port},
                                  fieldKeyFromHex(keyHex).value());
            HighScoreRecord record;
            record.userName = player(c);
            record.password = "GurkaTraktor47";
            record.playTime = 600'000;
            for (std::int32_t score = 1; !stop; ++score) {
                record.highScore = score;
                Clock::time_point sent = Clock::now();
                submission.submit(record);
                each[static_cast<std::size_t>(c)].milliseconds.push_back(since(sent));
                if (record.status != 0) ++each[static_cast<std::size_t>(c)].failed;
            }
        });
    }
    return gather(seconds, stop, threads, each);
}

// GETs of `path` one after another until `stop`.
std::vector<double> probe(int port, const std::string& path, std::atomic<bool>& stop,
                          long& failed) {
    std::vector<double> latencies;
    while (!stop) {
        // Failed GETs are counted but their times left out, so the percentiles speak of 200
        // answers only. `failed` is a plain long: the caller reads it after joining the probing
        // thread.
        double ms = timedGet(port, path);
        if (ms < 0)
            ++failed;
        else
            latencies.push_back(ms);
        std::this_thread::sleep_for(10ms);
    }
    return latencies;
}

std::string gameBody(int account, const char* password) {
    FixedSystemFacts system;
    ClientFacts facts(system);
    CurlTransport transport;
    // The address serves only to construct the Submission; the caller takes the finished body and
    // sends it over its own socket.
    Submission submission(transport, facts, {"http", "127.0.0.1", 80},
                          fieldKeyFromHex(keyHex).value());
    HighScoreRecord record;
    record.userName = player(account);
    record.password = password;
    record.highScore = 1;
    record.playTime = 600'000;
    return submission.buildBody(record);
}

void pagesUnderTricklers(Portal& portal, double seconds) {
    // The run with 0 connections comes first, as the figure to compare the loaded one with.
    for (int slow : {0, 1000}) {
        Tricklers tricklers(portal.port, slow);
        std::this_thread::sleep_for(1s);
        std::atomic<bool> stop{false};
        long failed = 0;
        std::vector<double> pages;
        std::thread prober([&] { pages = probe(portal.port, "/", stop, failed); });
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        stop = true;
        prober.join();
        std::printf(
            "list page with %4d trickling connections: %zu answered, %ld failed, p50 %.1f ms, "
            "p99 %.1f ms (tricklers reopened %ld times)\n",
            slow, pages.size(), failed, percentile(pages, 0.5), percentile(pages, 0.99),
            tricklers.reopened());
        std::fflush(stdout);
    }
}

void headerFlood(Portal& portal) {
    // The portal and the senders live in the same process, so the figures include the senders' own
    // buffers and whatever earlier measurements left resident.
    double before = residentMegabytes();
    std::atomic<double> peak{before};
    std::atomic<bool> stop{false};
    std::thread sampler([&] {
        while (!stop) {
            double now = residentMegabytes();
            // Only this thread writes `peak`, so a separate compare and store is enough. A rise
            // that comes and goes between two samples is not seen.
            if (now > peak) peak = now;
            std::this_thread::sleep_for(5ms);
        }
    });
    std::atomic<long long> sent{0};
    std::vector<std::thread> senders;
    for (int c = 0; c < 16; ++c) {
        senders.emplace_back([&, c] {
            // Each sender sends its 95 MB, opening a new connection whenever one is closed.
            long long left = 95LL * 1000 * 1000;
            // One line is 8 + 1000 + 2 = 1010 bytes, so the block below ends up as 65 whole lines,
            // 65 650 bytes.
            std::string line = "X-Fill: " + std::string(1000, 'x') + "\r\n";
            std::string block;
            while (block.size() < 64 * 1024) block += line;
            while (left > 0) {
                int fd = connectFrom(portal.port, 0x300u + static_cast<unsigned>(c));
                // A refused connection ends this sender early, which is why the report prints the
                // bytes really sent and not 16 times 95 MB.
                if (fd < 0) break;
                std::string head = "GET / HTTP/1.1\r\nHost: x\r\n";
                (void)::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
                while (left > 0) {
                    ssize_t n = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
                    // When the portal has closed the connection, MSG_NOSIGNAL turns the broken
                    // pipe into an error return instead of a signal that would end the benchmark.
                    // The outer loop then connects again.
                    if (n <= 0) break;
                    left -= n;
                    sent += n;
                }
                ::close(fd);
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    // The sampler runs on for a moment, so that a peak reached just after the last send still
    // counts.
    std::this_thread::sleep_for(200ms);
    stop = true;
    sampler.join();
    std::printf(
        "header flood: 16 connections sent %.0f MB of header fields; resident memory %.1f MB "
        "before, %.1f MB at the peak (+%.1f MB), %.1f MB after\n",
        static_cast<double>(sent) / 1e6, before, peak.load(), peak.load() - before,
        residentMegabytes());
    std::fflush(stdout);
}

// Many connections, each sending a header of tiny fields ("a:b") and never its end: the
// memory at the peak and once they are gone (the server gives it back within seconds).
void tinyFields(Portal& portal, int connections) {
    double before = residentMegabytes(), peak = before;
    std::string head = "GET / HTTP/1.1\r\n";
    while (head.size() < 16000) head += "a:b\r\n";
    std::vector<int> sockets;
    long refused = 0;
    for (int i = 0; i < connections; ++i) {
        // 40 from each address, every address in a /24 of its own.
        int fd = connectFrom(portal.port, 0x10000u + (static_cast<unsigned>(i / 40) << 8) + 1u);
        if (fd < 0) {
            ++refused;
            continue;
        }
        (void)::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        sockets.push_back(fd);
        if (i % 500 == 0) peak = std::max(peak, residentMegabytes());
    }
    std::this_thread::sleep_for(1s);
    peak = std::max(peak, residentMegabytes());
    for (int fd : sockets) ::close(fd);
    std::this_thread::sleep_for(7s);  // the server's memory trim runs every 5 s
    std::printf(
        "%d connections of tiny header fields (%zu bytes each, %ld not connected): resident "
        "memory %.1f MB before, %.1f MB at the peak (+%.1f MB), %.1f MB after (load %.1f)\n",
        connections, head.size(), refused, before, peak, peak - before, residentMegabytes(),
        bench::loadAverage());
    std::fflush(stdout);
}

void gameClientsAndStylesheet(Portal& portal, double seconds) {
    std::atomic<bool> stop{false};
    long failed = 0;
    std::vector<double> styles;
    std::thread prober([&] { styles = probe(portal.port, "/style.css", stop, failed); });
    Clock::time_point start = Clock::now();
    Submissions load = submit(portal.port, 64, seconds);
    // Measured rather than taken from `seconds`, because the clients finish the submission they
    // are in after the stop; those are counted as well.
    double elapsed = since(start) / 1000.0;
    stop = true;
    prober.join();
    std::printf(
        "64 game clients: %.1f submissions/s, p50 %.1f ms, p99 %.1f ms, %ld not accepted; "
        "/style.css meanwhile p50 %.1f ms, p99 %.1f ms (%ld failed)\n",
        static_cast<double>(load.milliseconds.size()) / elapsed, percentile(load.milliseconds, 0.5),
        percentile(load.milliseconds, 0.99), load.failed, percentile(styles, 0.5),
        percentile(styles, 0.99), failed);
    std::fflush(stdout);
}

// Players sending the game's submission, each from an address of its own, one after another
// on fresh connections as the game does.
Submissions honestSubmissions(int port, int players, double seconds) {
    std::vector<Submissions> each(static_cast<std::size_t>(players));
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int p = 0; p < players; ++p) {
        threads.emplace_back([&, p] {
            std::string request = submissionRequest(gameBody(p + 1, "GurkaTraktor47"), true);
            Submissions& mine = each[static_cast<std::size_t>(p)];
            while (!stop) {
                Clock::time_point sent = Clock::now();
                std::string answer = exchange(port, 0x400u + static_cast<unsigned>(p), request);
                mine.milliseconds.push_back(since(sent));
                if (answer.find("\r\n\r\n0\r\n") == std::string::npos) ++mine.failed;
                std::this_thread::sleep_for(1s);
            }
        });
    }
    return gather(seconds, stop, threads, each);
}

void honestUnderFlood(Portal& portal, double seconds) {
    for (int flooding : {0, 3000}) {
        std::unique_ptr<Flood> flood;
        if (flooding > 0) {
            flood = std::make_unique<Flood>(portal.port, flooding, gameBody(0, "felgissat1"));
            // Gives the flood time to get going before the honest players are timed; its answers
            // up to then are subtracted through `before`.
            std::this_thread::sleep_for(2s);
        }
        long before = flood ? flood->answers() : 0;
        Submissions honest = honestSubmissions(portal.port, 16, seconds);
        long floodAnswers = flood ? flood->answers() - before : 0;
        std::printf(
            "honest submissions (16 players, an address each, one a second) with %4d flooding "
            "connections: %zu "
            "sent, "
            "%ld not accepted, p50 %.1f ms, p99 %.1f ms; the flood got %.0f answers/s\n",
            flooding, honest.milliseconds.size(), honest.failed,
            percentile(honest.milliseconds, 0.5), percentile(honest.milliseconds, 0.99),
            static_cast<double>(floodAnswers) / seconds);
        std::fflush(stdout);
    }
}

}  // namespace
}  // namespace tankrusch::portal

int main(int argc, char** argv) {
    using namespace tankrusch::portal;
    double seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--log") == 0) logPath = argv[i + 1];
    }
    for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"})
        unsetenv(proxy);
    std::string folder = std::filesystem::temp_directory_path().string() +
                         "/tankrusch-bench-front-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    double load[3] = {0, 0, 0};
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
        std::fclose(file);
    }
    std::printf("processors: %u, load average at the start: %.2f\n",
                std::thread::hardware_concurrency(), load[0]);
    {
        Portal portal(folder + "/front.db", ServerSettings{}.connectionsPerAddress, false);
        pagesUnderTricklers(portal, seconds);
        headerFlood(portal);
        tinyFields(portal, 9000);
    }
    {
        Portal portal(folder + "/flood.db", ServerSettings{}.connectionsPerAddress, true);
        honestUnderFlood(portal, seconds);
    }
    {
        // Here the 64 players share one address, where each would have their own.
        Portal portal(folder + "/clients.db", 0, false);
        gameClientsAndStylesheet(portal, seconds);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-bench-videos: what kept videos cost a serving portal, from one run per engine. A
// game of an hour is played by the autopilot and its video rendered as the portal renders
// one (the last three minutes: every video is that long at most, whatever the record's
// length, so the longest record the portal takes makes a video of the same size; only the
// replay before the rendered part grows with it, and is scaled to six hours). Ten accounts
// each get a verified best score with that video, and a portal with its replay workers and
// renderer serves them from this process:
//
//   - the process's CPU while idle, as a share of one core;
//   - the video page and a static page, each fetched in turn on one kept-alive connection:
//     the time of one against the other;
//   - the list's p99 alone, and with 6 loops of 1-byte range requests at random offsets;
//   - the process's memory while 2 000 slow readers each have a whole video coming.
//
//   tankrusch-bench-videos [--engine sqlite|postgresql|both] [--idle SECONDS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "autopilot.h"
#include "portal/http/portal_server.h"
#include "portal/http/routes.h"
#include "portal/replay/game_video.h"
#include "portal/replay/record_replayer.h"
#include "portal/store/migrations.h"
#include "postgres_server.h"

namespace tankrusch::portal {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int videoCount = 10;
constexpr int slowReaders = 2000;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double p99(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(0.99 * static_cast<double>(values.size() - 1))];
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// A connected socket to the portal on loopback; -1 when refused.
int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small receive buffer, as a slow reader's would fill: the answer waits in the portal.
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One kept-alive HTTP/1.1 connection to the portal on loopback.
class Connection {
  public:
    explicit Connection(int port) : fd(connectTo(port)) {}
    ~Connection() {
        if (fd >= 0) ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The status of a GET, its body read and dropped; 0 when the connection failed.
    int get(const std::string& path, const std::string& fields = "") {
        if (fd < 0) return 0;
        std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size()))
            return 0;
        std::size_t end;
        while ((end = held.find("\r\n\r\n")) == std::string::npos) {
            if (!receive()) return 0;
        }
        std::string head = held.substr(0, end);
        std::size_t length = 0;
        std::size_t field = head.find("Content-Length: ");
        if (field != std::string::npos) length = std::stoul(head.substr(field + 16));
        while (held.size() < end + 4 + length) {
            if (!receive()) return 0;
        }
        held.erase(0, end + 4 + length);
        return head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
    }

  private:
    bool receive() {
        char buffer[65536];
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) return false;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        held.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int fd = -1;
    std::string held;
};

// A portal on its own database, served from this process with its replay workers.
struct Portal {
    Portal(const DatabaseUrl& url, const std::string& video)
        : database(url, defaultDatabaseConnections) {
        migrate(database, 0);
        services = std::make_unique<Services>(database, clock, settings);
        long long now = clock.now();
        services->competitions.create("Nu", now - 3600, now + 30 * 24 * 3600);
        for (int n = 0; n < videoCount; ++n) {
            std::string email = "spelare" + std::to_string(n) + "@example.se";
            CreatedAccount created = services->accounts.create(
                {email, "kvarn-Sten-7491", "Spelare " + std::to_string(n), "", true});
            if (created.problem != AccountProblem::none)
                throw std::runtime_error("the account could not be made");
            long long account = created.id;
            long long score = 1000 + n, id = 0;
            database.write([&](soci::session& sql) {
                sql << "INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
                       " program_checksum, program_size, consistency_first, consistency_second,"
                       " address, submitted_at, state) VALUES (:a, :s, 3600000, 1, 'x', 1, 1, 1,"
                       " 1, '127.0.0.1', :t, 'listed')",
                    soci::use(account), soci::use(score), soci::use(now);
                sql << "SELECT id FROM scores WHERE account_id = :a", soci::use(account),
                    soci::into(id);
                sql << "INSERT INTO score_records (score_id, account_id, data, size, digest,"
                       " received_at, replay_state) VALUES (:s, :a, '', 0, '', :t, 'verified')",
                    soci::use(id), soci::use(account), soci::use(now);
            });
            services->videos.store(id, video);
            scoreIds.push_back(id);
        }
        routes = std::make_unique<PortalRoutes>(*services, web::SiteSettings{}, hashes);
        ServerSettings server;
        server.port = 0;
        server.connectionsPerAddress = 0;
        http = std::make_unique<PortalServer>(*routes, hashes, server, accessLog);
        port = http->bind();
        serving = std::thread([this] { http->run(); });
        workers = std::make_unique<ReplayWorkers>(*services, replayer, &renderer);
        workers->start(2, 1);
    }
    ~Portal() {
        workers->stop();
        http->stop();
        serving.join();
        http.reset();
    }

    Database database;
    SystemWallClock clock;
    PortalSettings settings;
    std::unique_ptr<Services> services;
    HashQueue hashes{0, 0};
    RecordReplayer replayer;
    WebmRenderer renderer;
    std::unique_ptr<ReplayWorkers> workers;
    std::unique_ptr<PortalRoutes> routes;
    std::ofstream accessLog{"/dev/null"};
    std::unique_ptr<PortalServer> http;
    std::vector<long long> scoreIds;
    int port = 0;
    std::thread serving;
};

// Milliseconds per request of `path`, fetched `count` times on one connection.
double perRequest(int port, const std::string& path, int count) {
    Connection connection(port);
    Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (connection.get(path) != 200) {
            std::printf("  %s failed\n", path.c_str());
            return -1;
        }
    }
    return millisecondsSince(start) / count;
}

// The list's latencies for `seconds`, one request after another on one connection.
std::vector<double> listLatencies(int port, double seconds) {
    Connection connection(port);
    std::vector<double> times;
    Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        Clock::time_point start = Clock::now();
        if (connection.get("/") == 200) times.push_back(millisecondsSince(start));
    }
    return times;
}

void measure(Engine engine, const std::string& video, double idleSeconds,
             const std::string& folder) {
    DatabaseUrl url =
        engine == Engine::postgresql
            ? parseDatabaseUrl(testing::PostgresServer::shared().createDatabase()).value()
            : parseDatabaseUrl("sqlite:" + folder + "/videos.db").value();
    std::printf("\n%s:\n", engine == Engine::sqlite ? "SQLite" : "PostgreSQL");
    double residentBefore = residentMegabytes();
    Portal portal(url, video);
    std::this_thread::sleep_for(3s);  // the workers' first looks
    double cpu = cpuSeconds();
    Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    double idle = (cpuSeconds() - cpu) / (millisecondsSince(start) / 1000);
    std::printf("  idle with %d videos of %zu bytes: %.3f %% of a core over %.0f s\n", videoCount,
                video.size(), idle * 100, idleSeconds);

    const std::string page = "/spelet?score=" + std::to_string(portal.scoreIds[0]);
    perRequest(portal.port, page, 200);  // warm
    double pageTime = perRequest(portal.port, page, 3000);
    double rulesTime = perRequest(portal.port, "/regler.htm", 3000);
    double iconTime = perRequest(portal.port, "/favicon.ico", 3000);
    std::printf(
        "  /spelet page %.3f ms, /regler.htm %.3f ms, /favicon.ico %.3f ms: "
        "page / static page %.2f, page / icon %.2f\n",
        pageTime, rulesTime, iconTime, pageTime / rulesTime, pageTime / iconTime);

    std::vector<double> alone = listLatencies(portal.port, 5);
    std::atomic<bool> running{true};
    std::atomic<long> ranges{0}, failures{0};
    std::vector<std::thread> loops;
    for (int loop = 0; loop < 6; ++loop) {
        loops.emplace_back([&, loop] {
            Connection connection(portal.port);
            std::mt19937 random(static_cast<unsigned>(loop));
            std::uniform_int_distribution<std::size_t> at(0, video.size() - 1);
            while (running) {
                long long id = portal.scoreIds[random() % portal.scoreIds.size()];
                std::size_t offset = at(random);
                std::string range = "Range: bytes=" + std::to_string(offset) + "-" +
                                    std::to_string(offset) + "\r\n";
                if (connection.get("/spelet.webm?score=" + std::to_string(id), range) == 206)
                    ++ranges;
                else
                    ++failures;
            }
        });
    }
    std::this_thread::sleep_for(1s);
    long rangesBefore = ranges;
    Clock::time_point loaded = Clock::now();
    std::vector<double> busy = listLatencies(portal.port, 10);
    double rangeRate =
        static_cast<double>(ranges - rangesBefore) / (millisecondsSince(loaded) / 1000);
    running = false;
    for (std::thread& loop : loops) loop.join();
    std::printf(
        "  list p99 alone %.2f ms (%zu requests); with 6 loops of 1-byte ranges "
        "(%.0f ranges/s, %ld failed) %.2f ms: %.2f of alone\n",
        p99(alone), alone.size(), rangeRate, failures.load(), p99(busy), p99(busy) / p99(alone));
    std::printf("  resident memory: %.0f MB before the portal, %.0f MB after\n", residentBefore,
                residentMegabytes());

    // Slow readers: each asks for a whole video and reads 64 bytes every 3 s, so the
    // answer waits in the portal (a piece at a time) and the kernel's buffers.
    double residentAtStart = residentMegabytes();
    std::vector<int> readers;
    for (int n = 0; n < slowReaders; ++n) {
        int fd = connectTo(portal.port);
        if (fd < 0) break;
        std::string request = "GET /spelet.webm?score=" +
                              std::to_string(portal.scoreIds[n % portal.scoreIds.size()]) +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        readers.push_back(fd);
    }
    double peak = residentMegabytes();
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(3s);
        for (int fd : readers) {
            char bytes[64];
            (void)::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        }
        peak = std::max(peak, residentMegabytes());
    }
    for (int fd : readers) ::close(fd);
    std::this_thread::sleep_for(2s);
    std::printf(
        "  %zu slow readers of whole videos: resident memory %.0f MB before, %.0f MB at "
        "the peak (+%.0f MB, %.1f KB a reader), %.0f MB after they left\n",
        readers.size(), residentAtStart, peak, peak - residentAtStart,
        (peak - residentAtStart) * 1024 / static_cast<double>(readers.size()), residentMegabytes());
}

}  // namespace
}  // namespace tankrusch::portal

int main(int argc, char** argv) {
    using namespace tankrusch;
    using namespace tankrusch::portal;
    std::string engines = "both";
    double idleSeconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--engine") == 0) engines = argv[i + 1];
        if (std::strcmp(argv[i], "--idle") == 0) idleSeconds = std::atof(argv[i + 1]);
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("processors: %u, load average at the start: %.2f\n",
                std::thread::hardware_concurrency(), load[0]);

    GameRecord game = sim::longestGame(3600 * 25, 7);
    std::vector<std::uint8_t> bytes = encodeGameRecord(game);
    std::string record(bytes.begin(), bytes.end());
    RecordReplayer replayer;
    auto start = std::chrono::steady_clock::now();
    ReplayFindings findings = replayer.replay(record, replayLongest);
    double replayMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    WebmRenderer renderer;
    std::string video = renderer.render(record, {});
    double renderMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    double hours = static_cast<double>(game.ticks()) / 25 / 3600;
    std::printf(
        "record: %.1f min of play, %zu bytes; its replay %.3f s for %lld updates (%s); its "
        "video (the last %llu s): %zu bytes in %.1f s, so a six-hour record's video about "
        "%.1f s\n",
        hours * 60, record.size(), replayMs / 1000, findings.updates,
        findings.problem.empty() ? "played" : findings.problem.c_str(),
        static_cast<unsigned long long>(videoSeconds), video.size(), renderMs / 1000,
        (renderMs + replayMs * (6 / hours - 1)) / 1000);

    std::string folder = std::filesystem::temp_directory_path().string() + "/tankrusch-videos-" +
                         std::to_string(getpid());
    std::filesystem::create_directories(folder);
    if (engines != "postgresql") measure(Engine::sqlite, video, idleSeconds, folder);
    if (engines != "sqlite") measure(Engine::postgresql, video, idleSeconds, folder);
    std::filesystem::remove_all(folder);
    getloadavg(load, 3);
    std::printf("load average at the end: %.2f\n", load[0]);
    return 0;
}

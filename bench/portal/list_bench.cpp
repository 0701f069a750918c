// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-bench-lists: the best-score lists while scores arrive, on SQLite and on a
// PostgreSQL server of its own, the portal in this process on loopback:
//
//   - at 100 000 listed scores, 64 game clients submitting (interactive hash) with no reader
//     and with 8 readers of the list page (each 100 times a second): the submission rate with
//     readers as a share of the rate without, and the list's p99 meanwhile;
//   - at 1 000 000 listed scores, 10 new best scores a second and 4 readers (each 100 times a
//     second): the list's p99,
//     and how long after its answer a new score shows in /api/scores;
//   - the list page from memory, plain and gzipped, on 8 kept-alive connections.
//
//     tankrusch-bench-lists [--seconds S] [--engine sqlite|postgresql|both] [--million N]
//
// Not a test: `make bench-portal`. The stored scores are written by one statement each, of
// 10 000 accounts, all in the running competition.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "postgres_server.h"
#include "protocol/submission.h"

namespace tankrusch::portal {
namespace {

using namespace std::chrono_literals;
using bench::Clock, bench::PageClient, bench::percentile, bench::since;

constexpr char keyHex[] = "0123456789ABCDEF";
constexpr int players = 64;
constexpr long long fillAccounts = 10000;
int made = 0;  // portals made so far, each on a database of its own

std::string player(int n) {
    return "spelare" + std::to_string(n) + "@example.se";
}

// Listed scores of accounts of their own, written straight into the database.
void fill(Database& database, long long scores, long long now) {
    database.write([&](soci::session& sql) {
        if (database.engine() == Engine::postgresql)
            sql << "ALTER TABLE scores DISABLE TRIGGER USER";  // the version once, below
        sql << "INSERT INTO accounts (email, email_key, password_hash, display_name, confirmed,"
               " created_at) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
               " WHERE i < :c) SELECT 'fyll' || i || '@example.se', 'fyll' || i || '@example.se',"
               " 'x', 'Fyll ' || i, 1, :t FROM n",
            soci::use(fillAccounts), soci::use(now);
        long long first = 0;
        sql << "SELECT MIN(id) FROM accounts WHERE email LIKE 'fyll%'", soci::into(first);
        sql << "INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
               " program_checksum, program_size, consistency_first, consistency_second,"
               " address, submitted_at, state, flag_reason)"
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :c)"
               " SELECT :f + (i % :a), (CAST(i AS BIGINT) * 7919) % 1000003, i, 0, 'x', 0, 0, 0, 0,"
               " '192.0.2.1', :t - (i % 5000), 'listed', '' FROM n",
            soci::use(scores), soci::use(first), soci::use(fillAccounts), soci::use(now);
        if (database.engine() == Engine::postgresql)
            sql << "ALTER TABLE scores ENABLE TRIGGER USER";
        sql << "UPDATE list_version SET version = version + 1";
    });
    database.write([](soci::session& sql) { sql << "ANALYZE"; });
}

// A portal on its own database with `scores` listed scores, served from this process.
struct Portal {
    Portal(Engine engine, const std::string& folder, long long scores, HashCost cost)
        : database(parseDatabaseUrl(engine == Engine::postgresql
                                        ? testing::PostgresServer::shared().createDatabase()
                                        : "sqlite:" + folder + "/lists-" + std::to_string(++made) +
                                              ".db")
                       .value(),
                   defaultDatabaseConnections) {
        migrate(database, 0);
        settings.fieldKey = fieldKeyFromHex(keyHex).value();
        settings.hashCost = cost;
        settings.requireRecord = false;  // every submission is listed at once
        for (RateRule* rule : {&settings.submissionsPerAccount, &settings.submissionsPerAddress,
                               &settings.logins.perAddress, &settings.logins.perAccountAddress,
                               &settings.logins.perAccount})
            rule->limit = 1'000'000'000;
        services = std::make_unique<Services>(database, clock, settings);
        FixedSystemFacts system;
        system.stepMillis = 400;
        ProgramFileFacts program = ClientFacts(system).programFileFacts();
        services->builds.add(program.checksum, program.size, "1.0");
        long long now = clock.now();
        services->competitions.create("Bänken", now - 100000, now + 100000);
        for (int c = 0; c < players; ++c)
            services->accounts.create(
                {player(c), "GurkaTraktor47", "Spelare " + std::to_string(c), "", true});
        fill(database, scores, now);
        routes = std::make_unique<PortalRoutes>(*services, web::SiteSettings{}, hashes);
        ServerSettings server;
        server.port = 0;
        server.connectionsPerAddress = 0;  // every client is 127.0.0.1 here
        http = std::make_unique<PortalServer>(*routes, hashes, server, accessLog);
        port = http->bind();
        serving = std::thread([this] { http->run(); });
    }
    ~Portal() {
        http->stop();
        serving.join();
        http.reset();
    }

    Database database;
    SystemWallClock clock;
    PortalSettings settings;
    std::unique_ptr<Services> services;
    HashQueue hashes{0, 0};
    std::unique_ptr<PortalRoutes> routes;
    std::ofstream accessLog{"/dev/null"};
    std::unique_ptr<PortalServer> http;
    int port = 0;
    std::thread serving;
};

// Game clients submitting, each its own account's ever higher scores from `base` on.
class GameClients {
  public:
    // `onAnswer`, when given, is called with each score once its submission is answered.
    GameClients(int port, int count, std::int32_t base, std::chrono::milliseconds pause,
                std::function<void(std::int32_t)> answered = {})
        : onAnswer(std::move(answered)), latencies(static_cast<std::size_t>(count)) {
        for (int c = 0; c < count; ++c) {
            threads.emplace_back([this, port, c, base, pause] {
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
                for (std::int32_t score = base + 1; !stop; ++score) {
                    record.highScore = score;
                    Clock::time_point sent = Clock::now();
                    submission.submit(record);
                    latencies[static_cast<std::size_t>(c)].push_back(since(sent));
                    if (record.status != 0) ++failed;
                    if (onAnswer) onAnswer(score);
                    // On a schedule: `pause` from one submission's start to the next.
                    if (pause.count() > 0) std::this_thread::sleep_until(sent + pause);
                }
            });
        }
    }
    // Stops them; the submissions each took, in milliseconds.
    std::vector<double> finish() {
        stop = true;
        for (std::thread& thread : threads) thread.join();
        std::vector<double> all;
        for (const auto& some : latencies) all.insert(all.end(), some.begin(), some.end());
        return all;
    }

    std::atomic<long> failed{0};

  private:
    std::function<void(std::int32_t)> onAnswer;
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> latencies;
    std::vector<std::thread> threads;
};

// Readers of `path` on kept-alive connections, one request after another, `pause` apart.
class Readers {
  public:
    Readers(int port, int count, std::string path, std::chrono::milliseconds pause,
            std::string extra = "") {
        for (int r = 0; r < count; ++r) {
            threads.emplace_back([this, port, path, extra, pause] {
                PageClient client(port);
                std::vector<double> mine;
                std::string body;
                while (!stop) {
                    Clock::time_point sent = Clock::now();
                    if (client.get(path, body, extra))
                        mine.push_back(since(sent));
                    else
                        ++failed;
                    if (pause.count() > 0) std::this_thread::sleep_for(pause);
                }
                std::lock_guard<std::mutex> guard(lock);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        }
    }
    std::vector<double> finish() {
        stop = true;
        for (std::thread& thread : threads) thread.join();
        return latencies;
    }
    std::atomic<long> failed{0};

  private:
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<double> latencies;
    std::vector<std::thread> threads;
};

const char* name(Engine engine) {
    return engine == Engine::sqlite ? "sqlite" : "postgresql";
}

void readersDuringSubmissions(Engine engine, const std::string& folder, double seconds) {
    Portal portal(engine, folder, 100000, HashCost::interactive());
    double rates[2] = {0, 0};
    for (int readers : {0, 8}) {
        Clock::time_point start = Clock::now();
        std::unique_ptr<Readers> reading;
        // Each reader 100 times a second at most: readers that spin would take the
        // processors the hashes need, which is no question of the lists.
        if (readers > 0) reading = std::make_unique<Readers>(portal.port, readers, "/", 10ms);
        GameClients clients(portal.port, players, 1000000 * (readers + 1), 0ms);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        std::vector<double> submissions = clients.finish();
        double elapsed = since(start) / 1000.0;
        std::vector<double> lists = reading ? reading->finish() : std::vector<double>{};
        rates[readers > 0] = static_cast<double>(submissions.size()) / elapsed;
        std::printf(
            "%-10s 100 000 scores, %d game clients, %d readers: %.1f submissions/s (p99 %.0f ms, "
            "%ld failed)",
            name(engine), players, readers, rates[readers > 0], percentile(submissions, 0.99),
            clients.failed.load());
        if (reading)
            std::printf(
                "; list %zu reads, p50 %.2f ms, p99 %.2f ms, %ld failed; with readers %.2f "
                "of the rate without",
                lists.size(), percentile(lists, 0.5), percentile(lists, 0.99),
                reading->failed.load(), rates[1] / rates[0]);
        std::printf(" (load %.1f)\n", bench::loadAverage());
        std::fflush(stdout);
    }
}

void listWhileScoresArrive(Engine engine, const std::string& folder, double seconds,
                           long long scores) {
    Portal portal(engine, folder, scores, HashCost::minimum());
    // How long after its answer each new best score shows in the JSON list.
    std::vector<double> shownAfter;
    std::mutex shownLock;
    Readers readers(portal.port, 4, "/", 10ms);
    // 10 a second: one client, 100 ms apart, each score the new best of the list.
    GameClients clients(portal.port, 1, 2000000, 100ms, [&](std::int32_t score) {
        Clock::time_point answered = Clock::now();
        PageClient client(portal.port);
        std::string body, wanted = "\"score\": " + std::to_string(score);
        while (since(answered) < 5000) {
            if (client.get("/api/scores", body) && body.find(wanted) != std::string::npos) break;
        }
        std::lock_guard<std::mutex> guard(shownLock);
        shownAfter.push_back(since(answered));
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    std::vector<double> submissions = clients.finish();
    std::vector<double> lists = readers.finish();
    std::printf(
        "%-10s %lld scores, 4 readers while %zu scores arrived (%.1f/s): list %zu reads, p50 "
        "%.2f ms, p99 %.2f ms, %ld failed; a new score in /api/scores after p50 %.1f ms, max "
        "%.1f ms; submission p50 %.1f ms (load %.1f)\n",
        name(engine), scores, submissions.size(), static_cast<double>(submissions.size()) / seconds,
        lists.size(), percentile(lists, 0.5), percentile(lists, 0.99), readers.failed.load(),
        percentile(shownAfter, 0.5), percentile(shownAfter, 1.0), percentile(submissions, 0.5),
        bench::loadAverage());
    std::fflush(stdout);
}

void listFromMemory(const std::string& folder, double seconds) {
    Portal portal(Engine::sqlite, folder, 1000, HashCost::minimum());
    for (const char* extra : {"", "Accept-Encoding: gzip\r\n"}) {
        Clock::time_point start = Clock::now();
        Readers readers(portal.port, 8, "/", 0ms, extra);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        std::vector<double> lists = readers.finish();
        std::string body;
        PageClient one(portal.port);
        one.get("/", body, extra);
        std::printf(
            "list page from memory, %s (%zu bytes), 8 kept-alive connections: %.0f/s, "
            "p99 %.2f ms (load %.1f)\n",
            *extra ? "gzipped" : "plain", body.size(),
            static_cast<double>(lists.size()) / (since(start) / 1000.0), percentile(lists, 0.99),
            bench::loadAverage());
        std::fflush(stdout);
    }
}

}  // namespace
}  // namespace tankrusch::portal

int main(int argc, char** argv) {
    using namespace tankrusch::portal;
    double seconds = 10;
    long long million = 1000000;
    std::string engines = "both";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--engine") == 0) engines = argv[i + 1];
        if (std::strcmp(argv[i], "--million") == 0) million = std::atoll(argv[i + 1]);
    }
    for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"})
        unsetenv(proxy);
    std::string folder = std::filesystem::temp_directory_path().string() +
                         "/tankrusch-bench-lists-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    std::printf("processors: %u, load average at the start: %.2f\n",
                std::thread::hardware_concurrency(), bench::loadAverage());
    std::vector<Engine> chosen;
    if (engines != "postgresql") chosen.push_back(Engine::sqlite);
    if (engines != "sqlite") chosen.push_back(Engine::postgresql);
    for (Engine engine : chosen) {
        readersDuringSubmissions(engine, folder, seconds);
        listWhileScoresArrive(engine, folder, seconds, million);
    }
    listFromMemory(folder, seconds);
    std::filesystem::remove_all(folder);
    return 0;
}

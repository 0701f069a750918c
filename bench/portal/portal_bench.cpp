// SPDX-License-Identifier: GPL-3.0-or-later
// Submissions per second and their latency, measured the way the portal is used: N game
// clients at once, each posting the game's own form over its own connection (the game's
// submission code over the curl transport) to a portal serving on 127.0.0.1, every post a
// new score of the client's own account, so that each one is verified and stored.
//
//     tankrusch-bench-portal [--seconds S] [--engine sqlite|postgresql|both]
//
// Beside the full submissions it measures the password hash alone: on one processor, in as
// many separate processes as there are processors (the ceiling), and in one process with a
// thread per processor. "of hash" is the submissions per second as a share of the ceiling
// (of one processor's rate for one client). The same submissions with the
// cheapest hash show what the HTTP exchange and the database cost.
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/curl/curl_transport.h"
#include "backends/headless/fixed_system_facts.h"
#include "portal/http/portal_server.h"
#include "portal/http/routes.h"
#include "portal/store/migrations.h"
#include "postgres_server.h"

namespace tankrusch::portal {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char keyHex[] = "0123456789ABCDEF";

struct Result {
    double perSecond = 0;
    double p50 = 0;  // milliseconds
    double p99 = 0;
    long failures = 0;
};

double percentile(std::vector<double>& values, double fraction) {
    if (values.empty()) return 0;
    std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
    return values[at];
}

std::string databaseFor(Engine engine, const std::string& folder, int run) {
    if (engine == Engine::postgresql) {
        return testing::PostgresServer::shared().createDatabase();
    }
    return "sqlite:" + folder + "/bench-" + std::to_string(run) + ".db";
}

Result measure(Engine engine, HashCost cost, int clients, double seconds, const std::string& folder,
               int run) {
    DatabaseUrl url = parseDatabaseUrl(databaseFor(engine, folder, run)).value();
    ServerSettings server;
    server.port = 0;
    // The clients share one address here, where each player would have their own.
    server.connectionsPerAddress = 0;
    // As `serve` has it by default.
    auto database = std::make_unique<Database>(url, defaultDatabaseConnections);
    migrate(*database, 0);
    PortalSettings settings;
    settings.fieldKey = fieldKeyFromHex(keyHex).value();
    settings.hashCost = cost;
    settings.submissionsPerAccount.limit = 1'000'000'000;
    settings.submissionsPerAddress.limit = 1'000'000'000;
    SystemWallClock wallClock;
    Services services(*database, wallClock, settings);
    for (int c = 0; c < clients; ++c) {
        services.accounts.create({"spelare" + std::to_string(c) + "@example.se", "GurkaTraktor47",
                                  "Spelare " + std::to_string(c), "", true});
    }
    std::ofstream nowhere("/dev/null");  // no access log: it is not what is measured
    HashQueue hashes(0, 0);
    PortalRoutes routes(services, web::SiteSettings{}, hashes);
    PortalServer portal(routes, hashes, server, nowhere);
    int port = portal.bind();
    std::thread serving([&] { portal.run(); });

    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long> failures{0};
    std::vector<std::thread> workers;
    Clock::time_point start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        workers.emplace_back([&, c] {
            FixedSystemFacts system;
            system.stepMillis = 400;
            ClientFacts facts(system);
            CurlTransport transport;
            Submission submission(transport, facts, {"http", "127.0.0.1", port}, settings.fieldKey);
            HighScoreRecord record;
            record.userName = "spelare" + std::to_string(c) + "@example.se";
            record.password = "GurkaTraktor47";
            record.playTime = 600'000;
            for (std::int32_t score = 1; !stop; ++score) {
                record.highScore = score;
                Clock::time_point sent = Clock::now();
                submission.submit(record);
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                if (record.status != 0) ++failures;
                latencies[static_cast<std::size_t>(c)].push_back(ms);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& worker : workers) worker.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    portal.stop();
    serving.join();

    std::vector<double> all;
    for (const auto& some : latencies) all.insert(all.end(), some.begin(), some.end());
    Result result;
    result.perSecond = static_cast<double>(all.size()) / elapsed;
    result.p50 = percentile(all, 0.50);
    result.p99 = percentile(all, 0.99);
    result.failures = failures;
    return result;
}

// Hash verifications per second with `processors` threads hashing; with `mapEachHash`,
// through libsodium, which maps and unmaps the hash's memory for every hash.
double hashesPerSecond(double seconds, unsigned processors, bool mapEachHash = false) {
    PasswordHasher hasher(HashCost::interactive(), processors);
    std::string stored = hasher.hash("GurkaTraktor47");
    auto verify = [&] {
        if (!mapEachHash) return hasher.verify(stored, "GurkaTraktor47");
        return crypto_pwhash_str_verify(stored.c_str(), "GurkaTraktor47", 10) == 0;
    };
    std::atomic<bool> stop{false};
    std::atomic<long> done{0};
    std::vector<std::thread> workers;
    Clock::time_point start = Clock::now();
    for (unsigned i = 0; i < processors; ++i) {
        workers.emplace_back([&] {
            while (!stop) {
                verify();
                ++done;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& worker : workers) worker.join();
    return static_cast<double>(done) / std::chrono::duration<double>(Clock::now() - start).count();
}

// The same with `processors` separate processes of one hashing thread each: what the
// machine can hash when no process shares anything with another, the ceiling a single
// portal process is measured against.
double hashesPerSecondInProcesses(double seconds, unsigned processors) {
    std::vector<std::pair<pid_t, int>> children;
    Clock::time_point start = Clock::now();
    for (unsigned i = 0; i < processors; ++i) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return 0;
        pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            PasswordHasher hasher(HashCost::interactive(), 1);
            std::string stored = hasher.hash("GurkaTraktor47");
            long done = 0;
            Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(seconds));
            while (Clock::now() < end) {
                hasher.verify(stored, "GurkaTraktor47");
                ++done;
            }
            ssize_t written = write(pipeEnds[1], &done, sizeof done);
            _exit(written == sizeof done ? 0 : 1);
        }
        close(pipeEnds[1]);
        children.emplace_back(child, pipeEnds[0]);
    }
    long total = 0;
    for (auto [child, readEnd] : children) {
        long done = 0;
        if (read(readEnd, &done, sizeof done) == sizeof done) total += done;
        close(readEnd);
        waitpid(child, nullptr, 0);
    }
    return static_cast<double>(total) / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace
}  // namespace tankrusch::portal

int main(int argc, char** argv) {
    using namespace tankrusch::portal;
    double seconds = 5;
    std::string engines = "both";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--engine") == 0) engines = argv[i + 1];
    }
    for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"}) {
        unsetenv(proxy);
    }
    std::string folder = std::filesystem::temp_directory_path().string() + "/tankrusch-bench-" +
                         std::to_string(getpid());
    std::filesystem::create_directories(folder);

    unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    double single = hashesPerSecond(seconds, 1);
    double threads = hashesPerSecond(seconds, processors);
    double hashes = hashesPerSecondInProcesses(seconds, processors);
    double mapping = hashesPerSecond(seconds, processors, true);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("processors: %u, load average before: %.2f\n", processors, load[0]);
    std::printf("argon2id (interactive) verifications on one processor: %.1f/s (%.1f ms each)\n",
                single, 1000.0 / single);
    std::printf(
        "argon2id (interactive) verifications, %u processes of one thread: %.1f/s "
        "(the ceiling)\n",
        processors, hashes);
    std::printf(
        "argon2id (interactive) verifications, one process of %u threads: %.1f/s "
        "(%.2f of the ceiling)\n",
        processors, threads, threads / hashes);
    std::printf(
        "  the same with the memory mapped for each hash (libsodium): %.1f/s "
        "(%.2f of the ceiling)\n",
        mapping, mapping / hashes);
    std::printf("\n%-11s %-8s %7s %10s %9s %9s %8s %9s\n", "engine", "hash", "clients", "subm/s",
                "p50 ms", "p99 ms", "failed", "of hash");
    int run = 0;
    std::vector<Engine> chosen;
    if (engines != "postgresql") chosen.push_back(Engine::sqlite);
    if (engines != "sqlite") chosen.push_back(Engine::postgresql);
    for (Engine engine : chosen) {
        for (bool cheap : {false, true}) {
            for (int clients : {1, 16, 64}) {
                HashCost cost = cheap ? HashCost::minimum() : HashCost::interactive();
                Result r = measure(engine, cost, clients, seconds, folder, run++);
                std::printf("%-11s %-8s %7d %10.1f %9.1f %9.1f %8ld %8.0f%%\n",
                            engine == Engine::sqlite ? "sqlite" : "postgresql",
                            cheap ? "minimum" : "interact", clients, r.perSecond, r.p50, r.p99,
                            r.failures,
                            cheap ? 0.0 : 100.0 * r.perSecond / (clients == 1 ? single : hashes));
                std::fflush(stdout);
            }
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Three portal processes on one PostgreSQL database behind a real load balancer (haproxy,
// started by the test, sending each request to the next process in turn): the limits count
// across them, a repeated submission is stored once, the list is the same from each, and a
// token is used once however many processes race for it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "portal/store/migrations.h"
#include "portal_process.h"
#include "postgres_server.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Writes a haproxy configuration into the given folder, starts haproxy as a child process and owns
// that child: the destructor ends it and waits for it. The constructor returns without waiting
// until haproxy listens, so the caller has to repeat its first request. Copies are deleted because
// two objects with the same pid would both signal it.
class RoundRobin {
  public:
    RoundRobin(const std::string& folder, int port, const std::vector<int>& portals) {
        std::string config = folder + "/haproxy.cfg";
        std::ofstream file(config);
        file << "global\n    maxconn 200\n"
                "defaults\n    mode http\n    timeout connect 5s\n"
                "    timeout client 20s\n    timeout server 20s\n"
                "frontend web\n    bind 127.0.0.1:"
             << port
             << "\n    option forwardfor\n    default_backend portals\n"
                "backend portals\n    balance roundrobin\n";
        for (std::size_t i = 0; i < portals.size(); ++i) {
            // Server names must differ within a backend, so the index goes into each: the first
            // portal becomes "server p0", the second "server p1".
            file << "    server p" << i << " 127.0.0.1:" << portals[i] << "\n";
        }
        // Closed before the fork, so that the child finds the whole text on disk and none of it
        // still in this stream's buffer.
        file.close();
        child = fork();
        if (child == 0) {
            // With -db haproxy stays in the foreground, so the pid from fork is the one the
            // destructor has to signal. execlp returns only if it fails; _exit then ends the child
            // without running the test process's exit handlers.
            execlp("haproxy", "haproxy", "-db", "-f", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~RoundRobin() {
        // If fork failed, child is -1, and kill(-1, ...) would signal every process this user may
        // signal.
        if (child <= 0) return;
        kill(child, SIGTERM);
        // Waiting reaps the child, so no zombie is left.
        waitpid(child, nullptr, 0);
    }
    RoundRobin(const RoundRobin&) = delete;
    RoundRobin& operator=(const RoundRobin&) = delete;

  private:
    pid_t child = -1;
};

// Returns the raw answer with its status line and headers, which is what accepted() and the 429
// check look at. Content-Length counts the bytes of the body as sent.
std::string post(int port, const std::string& body) {
    return rawExchange(port,
                       "POST /r0002.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                       "Content-Type: application/x-www-form-urlencoded\r\n"
                       "Content-Length: " +
                           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

// Status 200 alone is not enough: the first line of the body, right after the blank line that ends
// the headers, must be exactly "0".
bool accepted(const std::string& answer) {
    return answer.rfind("HTTP/1.1 200", 0) == 0 &&
           answer.find("\r\n\r\n0\r\n") != std::string::npos;
}

TEST(ThreeInstances, PostgreSQLBehindHaproxyKeepLimitsRetriesAndTheListRight) {
    // The pid keeps test processes running side by side apart; remove_all clears what an earlier
    // process with the same pid may have left.
    std::string folder = ::testing::TempDir() + "/portal-three-" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string url = PostgresServer::shared().createDatabase();
    ASSERT_EQ(runPortalCommand({"init", "--database", url}).exitCode, 0);
    ASSERT_EQ(runPortalCommand({"accounts", "add", "anna@example.se", "--name", "Anna",
                                "--confirmed", "--database", url},
                               "GurkaTraktor47\n")
                  .exitCode,
              0);
    // The portals are processes of their own and run on real time, so the competition is given a
    // span wide enough to be open whenever the test runs.
    ASSERT_EQ(runPortalCommand({"competition", "new", "Alltid", "--start", "2020-01-01", "--end",
                                "2099-12-31", "--database", url})
                  .exitCode,
              0);
    std::string program = writeGameProgram(folder);
    ASSERT_EQ(runPortalCommand({"builds", "add", program, "--database", url}).exitCode, 0);
    // The instances are reached through the proxy: that is the address their pages link to.
    int port = freeLoopbackPort();
    std::vector<std::unique_ptr<ServingPortal>> portals;
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
        portals.push_back(std::make_unique<ServingPortal>(std::vector<std::string>{
            "--database", url, "--field-key", TANKRUSCH_TEST_FIELD_KEY, "--require-record", "no",
            "--submissions-per-account", "5", "--trusted-proxies", "127.0.0.1/32", "--public-url",
            "http://127.0.0.1:" + std::to_string(port)}));
        ports.push_back(portals.back()->port());
    }
    // Declared after the portals, so it is destroyed before them.
    RoundRobin proxy(folder, port, ports);
    std::string first;
    std::string body = gameBody({"anna@example.se", "GurkaTraktor47", 700});
    // haproxy may not listen yet, which shows as an empty answer. Up to 50 tries with 100 ms
    // between them give it about five seconds; the first answer with any text ends the loop,
    // whatever its status.
    for (int attempt = 0; attempt < 50 && first.empty(); ++attempt) {
        first = post(port, body);
        if (first.empty()) usleep(100'000);
    }
    ASSERT_TRUE(accepted(first)) << first;

    // The game sends again what it got no answer to: every instance finds the first entry.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(accepted(post(port, body)));
    // 3 of the account's 5 of the hour used; of 4 more, 2 pass, wherever they land.
    int passed = 0, refused = 0, best = 700;
    for (int score : {800, 900, 1000, 1100}) {
        std::string answer = post(port, gameBody({"anna@example.se", "GurkaTraktor47", score}));
        if (accepted(answer)) {
            ++passed;
            best = score;
        }
        // Counted by its own status and not as "everything else", so that an answer such as a 500
        // leaves the count short of 2.
        if (answer.rfind("HTTP/1.1 429", 0) == 0) ++refused;
    }
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(refused, 2);

    // Each instance shows the best score, as the same bytes, soon after it was sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::set<std::string> tags;
    for (int i = 0; i < 3; ++i) {
        std::string page = rawExchange(port,
                                       "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                       "Connection: close\r\n\r\n");
        // Header names may arrive in any letter case, so the whole answer is lowered before "etag:
        // " is searched for. The tags are lowered alike and stay comparable with each other.
        for (char& c : page) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The angle brackets make the number the whole text of an element: ">900<" does not match
        // inside 1900.
        EXPECT_NE(page.find(">" + std::to_string(best) + "<"), std::string::npos) << page;
        std::size_t at = page.find("etag: ");
        ASSERT_NE(at, std::string::npos) << page;
        // The set keeps one copy of equal tags, so a size of 1 after three answers means that all
        // of them carried the same one.
        tags.insert(page.substr(at, page.find("\r\n", at) - at));
    }
    EXPECT_EQ(tags.size(), 1u);
    for (auto& portal : portals) portal->stop();

    Database database(parseDatabaseUrl(url).value(), 1);
    long long rows = 0, repeated = 0;
    database.read([&](soci::session& sql) {
        sql << "SELECT COUNT(*) FROM scores", soci::into(rows);
        sql << "SELECT COUNT(*) FROM scores WHERE score = 700", soci::into(repeated);
    });
    // The first 700 and the two scores that passed. The repeated submissions and the refused
    // scores must have added no row.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(repeated, 1);
    std::filesystem::remove_all(folder);
}

// Here the three instances live in one process, each with its own Services and its own Database
// object on the same URL, so the database is where their claims on a token meet.
TEST(ThreeInstances, PostgreSQLTokenIsUsedOnceWhenEveryInstanceRacesForIt) {
    std::string url = PostgresServer::shared().createDatabase();
    DatabaseUrl location = parseDatabaseUrl(url).value();
    ManualClock clock;
    PortalSettings settings;
    settings.hashCost = HashCost::minimum();
    settings.requireRecord = false;
    // The pointers keep each Database at its address while the vector grows. The Services built on
    // them are declared later and so destroyed first.
    std::vector<std::unique_ptr<Database>> databases;
    std::vector<std::unique_ptr<Services>> instances;
    for (int i = 0; i < 3; ++i) {
        databases.push_back(std::make_unique<Database>(location, 4));
        // The schema is made once, before the first Services is built; the other two instances
        // find it ready.
        if (i == 0) migrate(*databases[0], 1);
        instances.push_back(std::make_unique<Services>(*databases.back(), clock, settings));
    }
    Services& first = *instances[0];
    first.accounts.create({"anna@example.se", "GurkaTraktor47", "Anna", "", false});
    long long anna = first.accounts.find("anna@example.se")->id;
    std::vector<std::string> tokens;
    for (int i = 0; i < 20; ++i) {
        tokens.push_back(first.tokens.issue(anna, TokenPurpose::confirmEmail, 3600));
    }
    // Every instance tries every token at once.
    std::atomic<int> used{0};
    std::vector<std::thread> racers;
    for (auto& instance : instances) {
        // The pointer is captured by value because the loop variable ends with its round. The
        // tokens and the counter are captured by reference and outlive the threads, which are
        // joined below.
        racers.emplace_back([&, services = instance.get()] {
            for (const std::string& token : tokens) {
                if (services->tokens.consume(token, TokenPurpose::confirmEmail)) ++used;
            }
        });
    }
    for (std::thread& racer : racers) racer.join();
    // There are 60 attempts, 3 instances with 20 tokens each. More than 20 successes would mean a
    // token was used twice, fewer that one was lost to all three.
    EXPECT_EQ(used, 20);
}

}  // namespace
}  // namespace tankrusch::portal::testing

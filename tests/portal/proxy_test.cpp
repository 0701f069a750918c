// SPDX-License-Identifier: GPL-3.0-or-later
// The portal behind a real reverse proxy (haproxy, started by the test): clients that all
// reach the portal through the proxy's one address are still told apart, by the access log
// and by the per-address limits, and a client cannot pose as another through the header.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "portal_process.h"

namespace tankrusch::portal::testing {
namespace {

// haproxy in the foreground on a config of its own, ended with the object.
class Haproxy {
  public:
    Haproxy(const std::string& folder, int port, int portalPort) {
        std::string config = folder + "/haproxy.cfg";
        std::ofstream(config) << "global\n    maxconn 100\n"
                                 "defaults\n    mode http\n    timeout connect 5s\n"
                                 "    timeout client 10s\n    timeout server 10s\n"
                                 "frontend web\n    bind 127.0.0.1:"
                              << port
                              << "\n    option forwardfor\n    default_backend portal\n"
                                 "backend portal\n    server one 127.0.0.1:"
                              << portalPort << " source " << proxyAddress << "\n";
        child = fork();
        if (child == 0) {
            execlp("haproxy", "haproxy", "-db", "-f", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Haproxy() {
        if (child <= 0) return;
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    Haproxy(const Haproxy&) = delete;
    Haproxy& operator=(const Haproxy&) = delete;

    // The proxy's own address towards the portal.
    static constexpr char proxyAddress[] = "127.0.0.3";

  private:
    pid_t child = -1;
};

std::string status(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

TEST(BehindAProxy, EachClientHasItsOwnAddressInTheLogAndTheLimits) {
    std::string folder = ::testing::TempDir() + "/portal-proxy-" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string database = "sqlite:" + folder + "/portal.db";
    ASSERT_EQ(runPortalCommand({"init", "--database", database}).exitCode, 0);
    ServingPortal portal({"--database", database, "--submissions-per-address", "2",
                          "--trusted-proxies", std::string(Haproxy::proxyAddress) + "/32"});
    int port = freeLoopbackPort();
    Haproxy proxy(folder, port, portal.port());

    auto submit = [&](const char* client, const std::string& extraHeader = "") {
        std::string request = "POST /r0002.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeader +
                              "Content-Length: 5\r\nConnection: close\r\n\r\njunk!";
        return status(rawExchangeFrom(client, port, request));
    };
    // The proxy needs a moment to listen.
    std::string first;
    for (int attempt = 0; attempt < 50 && first.empty(); ++attempt) {
        first = submit("127.0.0.5");
        if (first.empty()) usleep(100'000);
    }
    ASSERT_FALSE(first.empty()) << "haproxy does not answer on port " << port;
    // A malformed submission counts against its address like any other.
    EXPECT_EQ(first, "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(submit("127.0.0.5"), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(submit("127.0.0.5"), "HTTP/1.1 429 Too Many Requests");
    // Naming another client in the header does not help: the proxy's entry is the last.
    EXPECT_EQ(submit("127.0.0.5", "X-Forwarded-For: 198.51.100.7\r\n"),
              "HTTP/1.1 429 Too Many Requests");
    // Another player behind the same proxy has a budget of its own.
    EXPECT_EQ(submit("127.0.0.6"), "HTTP/1.1 400 Bad Request");

    ASSERT_TRUE(portal.waitForLog("127.0.0.6 POST /r0002.asp 400"));
    std::string log = portal.log();
    EXPECT_NE(log.find("127.0.0.5 POST /r0002.asp 429"), std::string::npos) << log;
    EXPECT_EQ(log.find(Haproxy::proxyAddress), std::string::npos) << log;
    EXPECT_EQ(log.find("198.51.100.7"), std::string::npos) << log;
    std::filesystem::remove_all(folder);
}

TEST(BehindAProxy, ABadTrustedProxyListIsAUsageError) {
    CommandResult result = runPortalCommand({"serve", "--trusted-proxies", "proxy.example"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--trusted-proxies"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace tankrusch::portal::testing

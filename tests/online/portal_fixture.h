// SPDX-License-Identifier: GPL-3.0-or-later
// What the end-to-end tests need around the portal test server: the client facts of the
// running program with a fast seconds clock, a submission over libcurl to the server, and a
// browser that really requests the pages the game opens.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "backends/curl/curl_transport.h"
#include "backends/headless/fixed_system_facts.h"
#include "platform/browser.h"
#include "portal_server.h"
#include "protocol/submission.h"
#include "protocol/web_address.h"

namespace tankrusch::testing {

// The running program's processor and file, with a seconds clock that turns every 100
// readings, so that the speed count takes no real time.
class QuickClockFacts final : public SystemFacts {
  public:
    std::int64_t monotonicSeconds() override { return clock.monotonicSeconds(); }
    std::string processorMachine() override { return host.processorMachine(); }
    std::string executablePath() override { return host.executablePath(); }
    bool readFile(const std::string& path,
                  const std::function<void(std::span<const std::uint8_t>)>& chunk) override {
        return host.readFile(path, chunk);
    }

  private:
    FixedSystemFacts clock = [] {
        FixedSystemFacts c;
        c.stepMillis = 10;
        return c;
    }();
    HostSystemFacts host;
};

// A submission to the test server at 127.0.0.1:port.
struct PortalClient {
    PortalClient(int port, HttpTimeouts timeouts = {})
        : transport(timeouts),
          submission(transport, facts, {"http", "127.0.0.1", port}, buildFieldKey()) {}

    CurlTransport transport;
    QuickClockFacts system;
    ClientFacts facts{system};
    Submission submission;
};

// Requests every page of the portal that the game opens from the test server instead.
class PortalBrowser final : public Browser {
  public:
    explicit PortalBrowser(int port) : port(port) {}

    void open(const std::string& address) override {
        opened.push_back(address);
        std::string portal = portalAddress("");
        if (address.rfind(portal, 0) == 0) get(address.substr(portal.size()));
    }

    // A plain GET over a socket, read to the end: the transport only posts.
    void get(const std::string& path) const {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            std::string request = "GET " + path +
                                  " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                  "\r\nConnection: close\r\n\r\n";
            if (::send(s, request.data(), request.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(request.size())) {
                char buffer[4096];
                while (::recv(s, buffer, sizeof buffer, 0) > 0) {
                }
            }
        }
        ::close(s);
    }

    int port;
    std::vector<std::string> opened;
};

// A port of 127.0.0.1 on which nothing listens.
inline int closedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

inline std::string runningProgram() {
    return HostSystemFacts().executablePath();
}

}  // namespace tankrusch::testing

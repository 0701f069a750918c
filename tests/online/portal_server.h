// SPDX-License-Identifier: GPL-3.0-or-later
// A portal for the game's end-to-end tests, in the test's own process: it takes high-score
// submissions over real HTTP on a free port of 127.0.0.1, reads them with the protocol's
// own form reader, checks the request the way docs/portal-protocol.md describes it, and
// answers with the reply it was told to give, or plays a failing or silent server.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tankrusch::testing {

class PortalServer {
  public:
    // Fails with an exception that says why when it cannot listen.
    explicit PortalServer(const std::string& keyHex);
    ~PortalServer();

    PortalServer(const PortalServer&) = delete;
    PortalServer& operator=(const PortalServer&) = delete;

    // The next replies: these bytes with that HTTP status (any but 2xx plays a failing
    // server, proxy or redirect).
    void reply(const std::string& bytes, int httpStatus = 200);
    // Accept the next submissions and never answer them.
    void silent();
    // f8 and f9 must describe this file.
    void program(const std::string& path);

    // What the last submission carried, decoded: f1 to fb in plain text, the request line
    // and headers (method, path, host, user_agent, content_type, expect, body), "program"
    // (match, zero, mismatch, unchecked, unreadable) and "problems" (empty when every check
    // passed). Empty when nothing was submitted. Waits for a submission still being checked
    // (a client that gave up does not wait for the check of its program file).
    std::map<std::string, std::string> last();

    // The pages requested so far, path and query as sent.
    std::vector<std::string> pages();

    int port = 0;

  private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace tankrusch::testing

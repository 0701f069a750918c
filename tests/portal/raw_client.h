// SPDX-License-Identifier: GPL-3.0-or-later
// A bare TCP client for the HTTP server's tests: bytes out as the test writes them, bytes in
// as they come, and whether the server closed the connection.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tankrusch::portal::testing {

class RawClient {
  public:
    // Connects to 127.0.0.1:port, from the loopback address `source` when one is given.
    explicit RawClient(int port, const char* source = nullptr);
    ~RawClient();

    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd >= 0; }
    // False when the bytes could not all be sent (the server had closed).
    bool send(std::string_view bytes);
    // What arrives until the server closes or nothing more comes for `quiet`.
    std::string read(std::chrono::milliseconds quiet = std::chrono::milliseconds(2000));
    // Reads until the text has `heads` answer heads or the server closes or `quiet` passes.
    std::string readAnswers(int heads,
                            std::chrono::milliseconds quiet = std::chrono::milliseconds(5000));
    // The server closed (or reset) the connection during a read.
    bool closed() const { return serverClosed; }

  private:
    int fd = -1;
    bool serverClosed = false;
    std::string received;
};

// "GET <path>" with a Host field, kept alive.
std::string getRequest(const std::string& path);

}  // namespace tankrusch::portal::testing

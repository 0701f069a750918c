// SPDX-License-Identifier: GPL-3.0-or-later
// What the portal's benchmarks share: raw HTTP clients on loopback (from many loopback
// addresses, as an attack from one address would meet the per-address limit at once), the
// process's memory, and percentiles.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tankrusch::portal::bench {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double fraction);
// Milliseconds since `start`.
double since(Clock::time_point start);
// The process's resident memory in MB.
double residentMegabytes();
// The load average of the last minute.
double loadAverage();

// A connected socket from 127.0.x.y (`source` 0: 127.0.0.1); -1 when refused.
int connectFrom(int port, unsigned source);
// One request on a fresh connection from 127.0.x.y: the whole answer.
std::string exchange(int port, unsigned source, const std::string& request);

// One kept-alive connection that GETs pages one after another.
class PageClient {
  public:
    explicit PageClient(int port, unsigned source = 0) : port(port), source(source) {}
    ~PageClient();
    PageClient(const PageClient&) = delete;
    PageClient& operator=(const PageClient&) = delete;

    // The body of a 200 answer to GET `path` with the extra header lines `extra` (each ended
    // by CRLF); nothing (and the connection closed) otherwise.
    bool get(const std::string& path, std::string& body, const std::string& extra = "");

  private:
    int port;
    unsigned source;
    int fd = -1;
    std::string pending;
};

}  // namespace tankrusch::portal::bench

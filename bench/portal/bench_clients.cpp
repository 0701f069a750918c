// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_clients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace tankrusch::portal::bench {

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
    return values[at];
}

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

double loadAverage() {
    double load[3] = {-1, -1, -1};
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
        std::fclose(file);
    }
    return load[0];
}

int connectFrom(int port, unsigned source) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (source != 0) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7F000000u | (source & 0xFFFFFFu));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd);
            return -1;
        }
    }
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

std::string exchange(int port, unsigned source, const std::string& request) {
    int fd = connectFrom(port, source);
    if (fd < 0) return {};
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[16384];
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, 10000) > 0) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

PageClient::~PageClient() {
    if (fd >= 0) ::close(fd);
}

bool PageClient::get(const std::string& path, std::string& body, const std::string& extra) {
    if (fd < 0) {
        fd = connectFrom(port, source);
        pending.clear();
        if (fd < 0) return false;
    }
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
    bool ok = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
              static_cast<ssize_t>(request.size());
    char buffer[65536];
    std::size_t headEnd = std::string::npos, length = 0;
    while (ok) {
        if (headEnd == std::string::npos) {
            headEnd = pending.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::size_t at = pending.find("\r\nContent-Length: ");
                length = at < headEnd ? std::strtoul(pending.c_str() + at + 18, nullptr, 10) : 0;
            }
        }
        if (headEnd != std::string::npos && pending.size() >= headEnd + 4 + length) break;
        pollfd ready{fd, POLLIN, 0};
        ssize_t n = ::poll(&ready, 1, 10000) > 0 ? ::recv(fd, buffer, sizeof buffer, 0) : -1;
        if (n <= 0)
            ok = false;
        else
            pending.append(buffer, static_cast<std::size_t>(n));
    }
    ok = ok && pending.rfind("HTTP/1.1 200", 0) == 0;
    if (!ok) {
        ::close(fd);
        fd = -1;
        return false;
    }
    body = pending.substr(headEnd + 4, length);
    pending.erase(0, headEnd + 4 + length);
    return true;
}

}  // namespace tankrusch::portal::bench

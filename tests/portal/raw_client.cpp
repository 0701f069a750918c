// SPDX-License-Identifier: GPL-3.0-or-later
#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tankrusch::portal::testing {

// Opens one IPv4 loopback connection in the constructor, then sends and collects raw bytes on it.
// A failed socket, bind or connect leaves fd at -1, which the other methods take as not connected.
// Received text gathers in one buffer for the object's life, so a later read returns the earlier
// answers too.
RawClient::RawClient(int port, const char* source) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (source != nullptr) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source, &from.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd);
            fd = -1;
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
}

RawClient::~RawClient() {
    if (fd >= 0) ::close(fd);
}

bool RawClient::send(std::string_view bytes) {
    while (fd >= 0 && !bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return fd >= 0;
}

std::string RawClient::readAnswers(int heads, std::chrono::milliseconds quiet) {
    // Counts over all text received so far: after one answer, a call with heads = 2 waits for one
    // more.
    auto count = [this] {
        int found = 0;
        for (std::size_t at = received.find("HTTP/1."); at != std::string::npos;
             at = received.find("HTTP/1.", at + 1))
            ++found;
        return found;
    };
    char buffer[16384];
    while (fd >= 0 && !serverClosed && count() < heads) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(quiet.count())) <= 0) break;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            serverClosed = true;
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

std::string RawClient::read(std::chrono::milliseconds quiet) {
    // A count that is out of reach, so only a close or a quiet spell ends the read.
    return readAnswers(1 << 30, quiet);
}

std::string getRequest(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

}  // namespace tankrusch::portal::testing

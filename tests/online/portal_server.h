// SPDX-License-Identifier: GPL-3.0-or-later
// Runs tests/online/portal_server.py as a child process on a free port of 127.0.0.1 and
// talks to it over its command pipes: choose the reply, read back what it received.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tankrusch::testing {

inline std::string toHex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

inline std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

class PortalServer {
  public:
    explicit PortalServer(const std::string& keyHex) {
        // The server is on this machine: no proxy of the environment may stand in between.
        for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"}) {
            unsetenv(proxy);
        }
        // A server that died must fail the test with a message, not end it by SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
        child = fork();
        if (child < 0) throw std::runtime_error("fork");
        if (child == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(TANKRUSCH_PYTHON, TANKRUSCH_PYTHON, TANKRUSCH_PORTAL_SERVER, "--control", "--key",
                  keyHex.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        commands = fdopen(toChild[1], "w");
        answers = fdopen(fromChild[0], "r");
        std::string first = line();
        if (first.rfind("port ", 0) != 0) throw std::runtime_error("portal server did not start");
        port = std::stoi(first.substr(5));
    }

    ~PortalServer() {
        std::fputs("quit\n", commands);
        std::fflush(commands);
        try {
            line();  // its "ok", read so that it can leave at once
        } catch (const std::exception&) {
        }
        std::fclose(commands);
        std::fclose(answers);
        int status = 0;
        for (int i = 0; i < 50 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(20'000);
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }

    PortalServer(const PortalServer&) = delete;
    PortalServer& operator=(const PortalServer&) = delete;

    // The next replies: these bytes with that HTTP status.
    void reply(const std::string& bytes, int httpStatus = 200) {
        command("reply " + toHex(bytes) + " " + std::to_string(httpStatus));
    }
    // Accept the next submissions and never answer.
    void silent() { command("silent"); }
    // f8 and f9 must describe this file.
    void program(const std::string& path) { command("program " + path); }

    // What the last submission carried, decoded: f1 to fb in plain text, the request line
    // and headers, "program" (match, zero, mismatch, unchecked, unreadable) and "problems"
    // (empty when every check passed). Empty when nothing was submitted.
    std::map<std::string, std::string> last() {
        std::map<std::string, std::string> fields;
        for (const std::string& entry : list("last")) {
            std::size_t space = entry.find(' ');
            fields[entry.substr(0, space)] =
                space == std::string::npos ? "" : fromHex(entry.substr(space + 1));
        }
        return fields;
    }

    // The pages requested so far, path and query as sent.
    std::vector<std::string> pages() {
        std::vector<std::string> paths;
        for (const std::string& entry : list("pages")) paths.push_back(fromHex(entry));
        return paths;
    }

    int port = 0;

  private:
    void command(const std::string& text) {
        std::fputs((text + "\n").c_str(), commands);
        std::fflush(commands);
        if (line() != "ok") throw std::runtime_error("portal server refused: " + text);
    }

    std::vector<std::string> list(const std::string& text) {
        std::fputs((text + "\n").c_str(), commands);
        std::fflush(commands);
        std::vector<std::string> lines;
        for (std::string l = line(); l != "end"; l = line()) lines.push_back(l);
        return lines;
    }

    std::string line() {
        std::string text;
        for (int c = std::fgetc(answers); c != EOF && c != '\n'; c = std::fgetc(answers)) {
            text += static_cast<char>(c);
        }
        if (std::feof(answers) && text.empty()) throw std::runtime_error("portal server gone");
        return text;
    }

    pid_t child = -1;
    std::FILE* commands = nullptr;
    std::FILE* answers = nullptr;
};

}  // namespace tankrusch::testing

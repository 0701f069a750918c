// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

// Runs the portal program and Python helpers as child processes and exchanges raw bytes with
// servers over loopback TCP. A single command gets files for its standard streams and is waited
// for. A serving portal writes stderr into a pipe instead, which a reader thread empties into a
// shared text under a lock, waking whoever waits for a line. Ending a serving portal goes in a
// fixed order, first the child and then the reader, because the reader runs until the pipe closes.
extern char** environ;

namespace tankrusch::portal::testing {

namespace {

// The filter applies to inherited entries only, and extra is appended untouched. A
// TANKRUSCH_PORTAL_ setting from the shell that runs the tests is dropped, while the same name
// passed by a test reaches the child.
std::vector<std::string> childEnvironment(const ExtraEnvironment& extra) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        if (text.rfind("TANKRUSCH_PORTAL_", 0) == 0 || text.rfind("STATE_DIRECTORY=", 0) == 0) {
            continue;
        }
        environment.push_back(text);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

[[noreturn]] void execPortal(const std::vector<std::string>& args, const ExtraEnvironment& extra) {
    std::vector<std::string> argv = {TANKRUSCH_PORTAL_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = childEnvironment(extra);
    // execve wants null-terminated arrays of mutable char pointers. These point into the strings
    // of argv and environment, so both vectors must be complete before the first pointer is taken.
    std::vector<char*> argvPointers, environmentPointers;
    for (std::string& arg : argv) argvPointers.push_back(arg.data());
    argvPointers.push_back(nullptr);
    for (std::string& entry : environment) environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    // Reached only when execve fails. _exit skips the exit handlers and stdio buffers that the
    // forked child copied from the test process; 127 is the shell's code for a command that was
    // not found.
    _exit(127);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

CommandResult runPortalCommand(const std::vector<std::string>& args, const std::string& input,
                               const ExtraEnvironment& environment) {
    static std::atomic<int> counter{0};  // commands may run from several threads
    // The process id keeps test processes apart and the counter keeps threads of one process
    // apart, so no two commands share files.
    std::string base = ::testing::TempDir() + "/portal-command-" + std::to_string(getpid()) + "-" +
                       std::to_string(++counter);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(base + ".in") << input;
    pid_t child = fork();
    if (child == 0) {
        int in = open((base + ".in").c_str(), O_RDONLY);
        // Files rather than pipes let the child write any amount while the parent sits in waitpid;
        // a full pipe that nobody reads would block both.
        int out = open((base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execPortal(args, environment);
    }
    CommandResult result;
    int status = 0;
    // exitCode keeps its -1 when the fork fails or a signal ends the child.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = readFile(base + ".out");
    result.err = readFile(base + ".err");
    for (const char* end : {".in", ".out", ".err"}) std::remove((base + end).c_str());
    return result;
}

ServingPortal::ServingPortal(const std::vector<std::string>& args,
                             const ExtraEnvironment& environment) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> serveArgs = {"serve", "--address", "127.0.0.1", "--port", "0"};
    serveArgs.insert(serveArgs.end(), args.begin(), args.end());
    child = fork();
    if (child < 0) throw std::runtime_error("fork");
    if (child == 0) {
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        execPortal(serveArgs, environment);
    }
    // The parent must give up its write end: while any copy is open, read in readLog never reports
    // the end of the stream, and joining the reader would hang.
    close(pipeEnds[1]);
    reader = std::thread([this, fd = pipeEnds[0]] { readLog(fd); });

    // Held until the port has been parsed: found keeps iterators into text, and an append by the
    // reader could move the characters they point to.
    std::unique_lock<std::mutex> guard(lock);
    std::regex listening("listening on http[s]?://127\\.0\\.0\\.1:([0-9]+)");
    std::smatch found;
    // The condition is checked before sleeping, so a line that came before this point still
    // counts. ended cuts the wait short when the program exits early.
    grown.wait_for(guard, std::chrono::seconds(30),
                   [&] { return ended || std::regex_search(text, found, listening); });
    if (!std::regex_search(text, found, listening)) {
        std::string output = text;
        guard.unlock();
        ::kill(child, SIGKILL);
        throw std::runtime_error("tankrusch-portal serve did not start: " + output);
    }
    listeningPort = std::stoi(found[1]);
}

ServingPortal::~ServingPortal() {
    stop();
}

int ServingPortal::stop() {
    int code = -1;
    if (child > 0) {
        ::kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status)) code = WEXITSTATUS(status);
        // Once reaped, the process id may be given to another process, so it must not be signalled
        // again. With -1 a later stop or the destructor skips this block.
        child = -1;
    }
    // Joining after waitpid lets the reader drain what is left in the pipe, so log() is complete
    // once this returns.
    if (reader.joinable()) reader.join();
    return code;
}

void ServingPortal::kill() {
    if (child > 0) {
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        child = -1;
    }
    if (reader.joinable()) reader.join();
}

// Reads without the lock, so log() and the waiters are not held up while the program is silent;
// the lock is taken only to append. Both the end of the stream and a read error end the loop.
void ServingPortal::readLog(int fd) {
    char buffer[4096];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard<std::mutex> guard(lock);
        text.append(buffer, static_cast<std::size_t>(n));
        grown.notify_all();
    }
    close(fd);
    std::lock_guard<std::mutex> guard(lock);
    // Set under the lock, so a waiter cannot miss the change between checking its condition and
    // going to sleep.
    ended = true;
    grown.notify_all();
}

std::string ServingPortal::log() {
    std::lock_guard<std::mutex> guard(lock);
    return text;
}

// Searches the whole log since the start, so text that is already there returns true at once, even
// if it stems from an earlier request.
bool ServingPortal::waitForLog(const std::string& wanted) {
    std::unique_lock<std::mutex> guard(lock);
    return grown.wait_for(guard, std::chrono::seconds(10),
                          [&] { return text.find(wanted) != std::string::npos; });
}

std::string rawExchange(int port, const std::string& request) {
    return rawExchange(port, std::vector<std::string>{request}, std::chrono::milliseconds(0));
}

namespace {

// A null source leaves the local address to the system. A failed bind or connect gives an empty
// answer, the same as a server that closes without a word.
std::string exchange(const char* source, int port, const std::vector<std::string>& parts,
                     std::chrono::milliseconds pause) {
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (source != nullptr) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source, &from.sin_addr);
        if (::bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            close(sock);
            return {};
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The request asks the server to close; half-closing here would make it drop the
        // answer.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(pause);
            (void)send(sock, parts[i].data(), parts[i].size(), MSG_NOSIGNAL);
        }
        pollfd ready{sock, POLLIN, 0};
        char buffer[4096];
        // The 5000 ms start anew before each recv, so they limit the silence between two pieces
        // and not the whole exchange.
        while (poll(&ready, 1, 5000) > 0) {
            ssize_t n = recv(sock, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(sock);
    return answer;
}

}  // namespace

std::string rawExchange(int port, const std::vector<std::string>& parts,
                        std::chrono::milliseconds pause) {
    return exchange(nullptr, port, parts, pause);
}

std::string rawExchangeFrom(const char* source, int port, const std::string& request) {
    return exchange(source, port, {request}, std::chrono::milliseconds(0));
}

PythonHelper::PythonHelper(const std::string& script, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> argv = {TANKRUSCH_PYTHON, script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // Without this, fgets would wait forever for a script that died before printing its port,
    // since the parent itself would keep the pipe open.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[64] = {};
    const bool started = std::fgets(line, sizeof line, lines) != nullptr &&
                         std::sscanf(line, "port %d", &listeningPort) == 1;
    // Closes the read end too, so anything the script prints after its first line meets a closed
    // pipe.
    std::fclose(lines);
    if (!started) {
        ::kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        throw std::runtime_error("the test's helper " + script + " did not start");
    }
}

PythonHelper::~PythonHelper() {
    ::kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

// Binding to port 0 has the system pick a free port, which getsockname then reports in network
// byte order. Returns 0 if either call fails.
int freeLoopbackPort() {
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(sock);
    return port;
}

}  // namespace tankrusch::portal::testing

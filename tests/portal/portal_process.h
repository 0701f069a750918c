// SPDX-License-Identifier: GPL-3.0-or-later
// The tankrusch-portal program run by the tests: one command to completion, or `serve` on a
// free port of 127.0.0.1 for as long as the object lives. The child sees none of the
// portal's settings of the test's own environment, only the ones a test passes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tankrusch::portal::testing {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// "NAME=value" entries added to the child's environment.
using ExtraEnvironment = std::vector<std::string>;

CommandResult runPortalCommand(const std::vector<std::string>& args, const std::string& input = "",
                               const ExtraEnvironment& environment = {});

class ServingPortal {
  public:
    // Starts `serve --port 0` with the arguments and waits for its "listening on" line.
    // Throws std::runtime_error with the program's output when it does not start.
    ServingPortal(const std::vector<std::string>& args, const ExtraEnvironment& environment = {});
    ~ServingPortal();

    ServingPortal(const ServingPortal&) = delete;
    ServingPortal& operator=(const ServingPortal&) = delete;

    int port() const { return listeningPort; }
    // Sends SIGTERM and waits: the exit code, or -1 when it did not exit by itself.
    int stop();
    // Kills it with SIGKILL, as a crash or the OOM killer would, and waits.
    void kill();
    // Everything the program wrote to stderr so far (its access log).
    std::string log();
    // Waits until the log has a line containing `text`; false after a few seconds without.
    bool waitForLog(const std::string& text);

  private:
    void readLog(int fd);

    pid_t child = -1;
    int listeningPort = 0;
    std::thread reader;
    std::mutex lock;
    std::condition_variable grown;
    std::string text;
    bool ended = false;
};

// A helper script of the tests (a mail relay, a fault proxy) run by the Python interpreter
// for as long as the object lives. It must print "port N" first; throws std::runtime_error
// when it does not.
class PythonHelper {
  public:
    PythonHelper(const std::string& script, const std::vector<std::string>& args);
    ~PythonHelper();

    PythonHelper(const PythonHelper&) = delete;
    PythonHelper& operator=(const PythonHelper&) = delete;

    int port() const { return listeningPort; }

  private:
    pid_t child = -1;
    int listeningPort = 0;
};

// Sends raw bytes (a request with "Connection: close") to 127.0.0.1:port and returns
// everything the server answers until it closes the connection (or a few seconds pass).
std::string rawExchange(int port, const std::string& request);
// The same with the request sent in parts, `pause` between them: a slow client.
std::string rawExchange(int port, const std::vector<std::string>& parts,
                        std::chrono::milliseconds pause);
// The same from a given loopback source address (any of 127.0.0.0/8): another client.
std::string rawExchangeFrom(const char* source, int port, const std::string& request);
// A port of 127.0.0.1 that was free a moment ago, for a program that cannot report its own.
int freeLoopbackPort();

}  // namespace tankrusch::portal::testing

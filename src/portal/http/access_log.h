// SPDX-License-Identifier: GPL-3.0-or-later
// The access log: one line per request on the log stream (stderr for `serve`):
//
//     2026-12-22T11:15:00Z 127.0.0.1 POST /r0002.asp 200 84.2ms score 7 listed
//
// time, client address, method, path (without the query, which may carry a token), status,
// duration and the handler's note. Never a body, a password or a token.
#pragma once

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>

namespace tankrusch::portal {

struct AccessRecord {
    std::string address;
    std::string method;
    std::string path;
    int status = 0;
    std::chrono::steady_clock::duration duration{};
    bool timed = true;  // false when the request failed before its start was known
    std::string note;
};

std::string formatAccessLine(const AccessRecord& record, long long unixSeconds);

// A note fit for one line of the log: line breaks made blanks, at most 300 characters.
std::string logNote(std::string text);

class AccessLog {
  public:
    explicit AccessLog(std::ostream& out) : out(out) {}
    void write(const AccessRecord& record);
    // A line of its own (the HTTP library's errors).
    void writeLine(const std::string& line);

  private:
    std::ostream& out;
    std::mutex lock;
};

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/access_log.h"

#include <cstdio>
#include <ctime>

#include "portal/service/text.h"

namespace tankrusch::portal {

namespace {

// Control characters of a request path would let a client forge log lines, or command the
// terminal that shows them; a blank would split the line's fields.
std::string printable(const std::string& text) {
    std::string out = printableText(text, false, true);
    // An empty field is written as "-", so that a line split at blanks keeps its fields in their
    // places.
    return out.empty() ? "-" : out;
}

}  // namespace

std::string logNote(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    // The limit counts bytes; a shorter note comes back at its full length.
    return text.substr(0, 300);
}

std::string formatAccessLine(const AccessRecord& record, long long unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    // The reentrant call fills our own struct, so threads that format lines at the same time don't
    // share a buffer.
    gmtime_r(&t, &parts);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &parts);
    std::string duration = "-";
    if (record.timed) {
        char text[32];
        double ms = std::chrono::duration<double, std::milli>(record.duration).count();
        std::snprintf(text, sizeof text, "%.1fms", ms);
        duration = text;
    }
    std::string line = std::string(when) + " " + printable(record.address) + " " +
                       printable(record.method) + " " + printable(record.path) + " " +
                       (record.status == 0 ? "-" : std::to_string(record.status)) + " " + duration;
    // The note comes last because it may hold blanks, which would shift any field after it.
    if (!record.note.empty()) line += " " + printableText(record.note);
    return line;
}

void AccessLog::write(const AccessRecord& record) {
    writeLine(formatAccessLine(record, static_cast<long long>(std::time(nullptr))));
}

void AccessLog::writeLine(const std::string& line) {
    // Taken here and not in write(), which calls this method: the mutex is not recursive. It keeps
    // lines from different threads whole.
    std::lock_guard<std::mutex> guard(lock);
    out << line << '\n' << std::flush;
}

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/dates.h"

#include <ctime>

namespace tankrusch::portal::web {
namespace {

// Turns seconds since 1970 into UTC text through one helper, which returns an empty string when
// the time cannot be converted.
std::string formatted(long long seconds, const char* format) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&time, &parts)) return {};
    // The longer format takes 20 characters for a four-digit year, plus the closing NUL.
    char text[32];
    std::size_t length = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, length);
}

}  // namespace

std::string isoDate(long long seconds) {
    return formatted(seconds, "%Y-%m-%d");
}

std::string isoTime(long long seconds) {
    return formatted(seconds, "%Y-%m-%dT%H:%M:%SZ");
}

}  // namespace tankrusch::portal::web

// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/http_date.h"

#include <cstdio>
#include <ctime>

namespace tankrusch::portal {

// Converts between seconds since the Unix epoch and HTTP's date text, in UTC both ways; 0 gives
// "Thu, 01 Jan 1970 00:00:00 GMT".
std::string httpDate(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    // Own tables, because the names strftime writes follow the locale.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[parts.tm_wday],
                  parts.tm_mday, months[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    return text;
}

std::optional<long long> parseHttpDate(const std::string& text) {
    std::tm parts{};
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    // strptime stops where its format ends, so text left over after "GMT" has to be refused here.
    if (end == nullptr || *end != '\0') return std::nullopt;
    // timegm reads the fields as UTC; mktime would shift them by the local time zone.
    return static_cast<long long>(timegm(&parts));
}

}  // namespace tankrusch::portal

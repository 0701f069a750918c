// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/dates.h"

#include <ctime>

namespace tankrusch::portal::web {
namespace {

// Turns seconds since 1970 into dates and times in UTC, and a form's minute back into seconds. The
// four writers differ only in the format they give formatted, and a time gmtime_r cannot express
// becomes an empty string. parseFormMinute undoes formMinute: 86460 is written as
// "1970-01-02T00:01" and read back as 86460.
std::string formatted(long long seconds, const char* format) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&time, &parts)) return {};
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

std::string minuteTime(long long seconds) {
    return formatted(seconds, "%Y-%m-%d %H:%M");
}

std::string formMinute(long long seconds) {
    return formatted(seconds, "%Y-%m-%dT%H:%M");
}

std::optional<long long> parseFormMinute(std::string_view text) {
    // Exactly "YYYY-MM-DDTHH:MM"; a browser may add ":SS", which is taken when it is ":00".
    if (text.size() == 19 && text.substr(16) == ":00") text = text.substr(0, 16);
    // A text with seconds other than ":00" still has 19 characters here and is refused, not
    // rounded.
    if (text.size() != 16 || (text[10] != 'T' && text[10] != ' ')) return std::nullopt;
    // d is a digit and x the separator checked above; other characters must match exactly. After
    // the loop, number meets only digits.
    const char pattern[] = "dddd-dd-ddxdd:dd";
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if ((pattern[i] == 'd') != digit) return std::nullopt;
        if (pattern[i] != 'd' && pattern[i] != 'x' && text[i] != pattern[i]) return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    std::tm parts{};
    parts.tm_year = number(0, 4) - 1900;
    parts.tm_mon = number(5, 2) - 1;
    parts.tm_mday = number(8, 2);
    parts.tm_hour = number(11, 2);
    parts.tm_min = number(14, 2);
    // The day has no upper limit here: 32 to 99 are caught below, when timegm moves them into
    // another month.
    if (parts.tm_year < 70 || parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_hour > 23 ||
        parts.tm_min > 59) {
        return std::nullopt;
    }
    // timegm rewrites its argument into a real date, so the asked one is kept to compare with.
    std::tm asked = parts;
    std::time_t time = timegm(&parts);
    // A day the month does not have (02-30) comes back as another day: refused.
    if (parts.tm_mday != asked.tm_mday || parts.tm_mon != asked.tm_mon) return std::nullopt;
    return static_cast<long long>(time);
}

}  // namespace tankrusch::portal::web

// SPDX-License-Identifier: GPL-3.0-or-later
// Dates as the pages show them: the Swedish way, year-month-day, in UTC.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tankrusch::portal::web {

// "2026-12-22" for a time in seconds since 1970.
std::string isoDate(long long seconds);
// "2026-12-22T10:38:09Z".
std::string isoTime(long long seconds);
// "2026-12-22 10:38", for a time shown to the minute (UTC, as every time of the site).
std::string minuteTime(long long seconds);
// "2026-12-22T10:38", as a form's date and time field holds it.
std::string formMinute(long long seconds);
// The time a form's "2026-12-22T10:38" (or "2026-12-22 10:38") names, in UTC; nothing when
// the text is no such time.
std::optional<long long> parseFormMinute(std::string_view text);

}  // namespace tankrusch::portal::web

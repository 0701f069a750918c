// SPDX-License-Identifier: GPL-3.0-or-later
// Dates as the pages show them: the Swedish way, year-month-day, in UTC.
#pragma once

#include <string>

namespace tankrusch::portal::web {

// "2026-12-22" for a time in seconds since 1970.
std::string isoDate(long long seconds);
// "2026-12-22T10:38:09Z".
std::string isoTime(long long seconds);

}  // namespace tankrusch::portal::web

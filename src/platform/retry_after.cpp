// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/retry_after.h"

namespace tankrusch {

// Trims blanks from both ends and accumulates decimal digits, so " 120 " gives 120 while "-5" and
// "1.5" give 0.
std::uint32_t retryAfterSeconds(std::string_view value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    // Nine digits reach at most 999999999, which fits 32 bits; a tenth character gives 0, even
    // after leading zeros.
    if (value.empty() || value.size() > 9) return 0;
    std::uint32_t seconds = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return 0;
        seconds = seconds * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return seconds;
}

}  // namespace tankrusch

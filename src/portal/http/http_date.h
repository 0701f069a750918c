// SPDX-License-Identifier: GPL-3.0-or-later
// The date format of HTTP's header fields (Date, Last-Modified, If-Modified-Since).
#pragma once

#include <optional>
#include <string>

namespace tankrusch::portal {

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") and back; nothing for another text.
std::string httpDate(long long seconds);
std::optional<long long> parseHttpDate(const std::string& text);

}  // namespace tankrusch::portal

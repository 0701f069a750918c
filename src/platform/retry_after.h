// SPDX-License-Identifier: GPL-3.0-or-later
// The delay a busy server's Retry-After value asks for, read alike by every transport.
#pragma once

#include <cstdint>
#include <string_view>

namespace tankrusch {

// Delay seconds only; a date (the other form) or anything else is no delay, 0. Capped, so
// that a long number cannot overflow.
std::uint32_t retryAfterSeconds(std::string_view value);

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
// A file of the portal the page came from, fetched whole; the caller sleeps (Asyncify) until
// it is there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tankrusch {

// Nothing when it cannot be had (no answer, or not a 2xx one).
std::optional<std::vector<std::uint8_t>> fetchBytes(const std::string& address);

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
// The target of a request line split into the path the routes see and the raw query.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tankrusch::portal {

struct RequestTarget {
    std::string path;   // percent-decoded
    std::string query;  // the raw text after the first '?', empty when there is none
};

// "%XX" in the path is the byte XX; a '%' without two hex digits and '+' stay as they are
// (a path is no form). Nothing when the decoded path holds a control byte: a NUL would cut
// the path short in one place and not in another, and a line break has no business in one.
std::optional<RequestTarget> splitTarget(std::string_view target);

}  // namespace tankrusch::portal

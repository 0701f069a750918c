// SPDX-License-Identifier: GPL-3.0-or-later
// "%XX" as the byte XX, for a request's path and for its query and form fields alike.
#pragma once

#include <string>
#include <string_view>

namespace tankrusch::portal {

// A '%' without two hex digits after it stands for itself. `plusIsBlank`: '+' is a blank,
// as in a query or a form; in a path it stays a '+'.
std::string percentDecoded(std::string_view text, bool plusIsBlank);

}  // namespace tankrusch::portal

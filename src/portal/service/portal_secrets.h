// SPDX-License-Identifier: GPL-3.0-or-later
// Keys the portal makes for itself, kept in its database so that every process on it uses
// the same ones: made at `init` (or by the first process that needs one), never built into
// the program, never shown.
#pragma once

#include <string>
#include <string_view>

#include "portal/store/database.h"

namespace tankrusch::portal {

inline constexpr char csrfKeyName[] = "csrf-key";

// The key of that name, 32 random bytes; made and stored first when there is none. Two
// processes making it at once end with the same one.
std::string portalSecret(Database& database, std::string_view name);

}  // namespace tankrusch::portal

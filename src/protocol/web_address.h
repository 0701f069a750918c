// SPDX-License-Identifier: GPL-3.0-or-later
// Addresses of the web pages the game opens, from the build settings.
#pragma once

#include <string>

namespace tankrusch {

// scheme://portal-host[:port]path; the port is written only when it is not the scheme's own.
std::string portalAddress(const std::string& path);
// http://sponsor-host + path.
std::string sponsorAddress(const std::string& path);

}  // namespace tankrusch

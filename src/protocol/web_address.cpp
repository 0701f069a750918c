// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/web_address.h"

#include "build_config.h"

namespace tankrusch {

// Builds web addresses from the build settings and a path appended unchanged, so path must bring
// its own leading slash.
std::string portalAddress(const std::string& path) {
    std::string scheme = build::portalScheme;
    int defaultPort = scheme == "https" ? 443 : 80;
    std::string address = scheme + "://" + build::portalHost;
    // https on port 443 gets no suffix, https on port 80 gets ":80".
    if (build::portalPort != defaultPort) address += ":" + std::to_string(build::portalPort);
    return address + path;
}

std::string sponsorAddress(const std::string& path) {
    return std::string("http://") + build::sponsorHost + path;
}

}  // namespace tankrusch

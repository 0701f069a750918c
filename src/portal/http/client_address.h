// SPDX-License-Identifier: GPL-3.0-or-later
// Who sent a request: the socket's peer, or, when that peer is one of the operator's trusted
// proxies, the client the proxies name in their forwarding header.
//
// The hops of the header are read from the right, the end the nearest proxy wrote: trusted
// proxies are passed over, and the first address that is not a trusted proxy is the client.
// Anything left of it was written by the client itself and may be made up. A hop that is no
// address (garbage, "unknown", an obfuscated name) ends the walk at the last proxy that
// passed it on. Only one header is read, the one the proxies write: a proxy passes the other
// one through from the client unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "portal/service/network_address.h"

namespace tankrusch::portal {

enum class ForwardingHeader { xForwardedFor, forwarded };

struct ProxySettings {
    std::vector<IpRange> trusted;  // none: the peer is always the client
    ForwardingHeader header = ForwardingHeader::xForwardedFor;

    const char* headerName() const;
};

// Addresses or CIDR ranges separated by commas or blanks; nothing when one of them is
// neither.
std::optional<std::vector<IpRange>> parseTrustedProxies(std::string_view list);

// The client's address in canonical form. `fields` are the values of every field of the
// settings' header, in the order they came.
std::string clientAddress(std::string_view peer, const std::vector<std::string>& fields,
                          const ProxySettings& proxies);

}  // namespace tankrusch::portal

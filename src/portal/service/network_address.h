// SPDX-License-Identifier: GPL-3.0-or-later
// IP addresses as the portal meets them: the client of a request, the hops a proxy names,
// and the ranges of trusted proxies. Pure text-to-value conversions, no name lookups.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tankrusch::portal {

struct IpAddress {
    // IPv4 as IPv4-mapped IPv6 (::ffff:a.b.c.d), so both families compare in one form.
    std::array<std::uint8_t, 16> bytes{};

    // A numeric IPv4 or IPv6 address (no brackets, no port, no zone); nothing otherwise.
    static std::optional<IpAddress> parse(std::string_view text);
    bool isV4() const;
    // The canonical text: dotted IPv4, or RFC 5952 IPv6.
    std::string text() const;
    bool operator==(const IpAddress&) const = default;
};

// An address or a CIDR range ("10.0.0.0/8", "2001:db8::/32", "192.0.2.7").
struct IpRange {
    IpAddress base;
    int prefix = 128;  // counted in the IPv6 form: an IPv4 /24 is 96 + 24

    static std::optional<IpRange> parse(std::string_view text);
    bool contains(const IpAddress& address) const;
};

// What the per-address limits count an address by: IPv4 as it is, IPv6 by its /64, the
// block one subscriber gets. Text that is no address is counted as it is.
std::string limitSubject(std::string_view address);
// The network an address belongs to, as the connection limits count them: an IPv4 /24, an
// IPv6 /48 (a site's, holding 65 536 /64s). Text that is no address is counted as it is.
std::string networkSubject(std::string_view address);

}  // namespace tankrusch::portal

// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/network_address.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace tankrusch::portal {

namespace {

// Turns address text into 16 bytes and back, and derives from them the ranges and keys that
// addresses are compared and counted by. IPv4 is stored behind this prefix, so one byte layout
// serves both families and isV4() only has to look at the first 12 bytes. IpRange shifts IPv4
// prefix lengths to match, and the two subject functions blank the host part before writing the
// text.
constexpr std::array<std::uint8_t, 12> mappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

}  // namespace

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
    if (text.empty() || text.size() > INET6_ADDRSTRLEN) return std::nullopt;
    // inet_pton() needs a closing zero, which a string_view does not promise.
    std::string terminated(text);
    IpAddress address;
    in_addr v4{};
    if (inet_pton(AF_INET, terminated.c_str(), &v4) == 1) {
        std::memcpy(address.bytes.data(), mappedPrefix.data(), mappedPrefix.size());
        std::memcpy(address.bytes.data() + 12, &v4, 4);
        return address;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, terminated.c_str(), &v6) == 1) {
        std::memcpy(address.bytes.data(), &v6, 16);
        return address;
    }
    return std::nullopt;
}

bool IpAddress::isV4() const {
    return std::memcmp(bytes.data(), mappedPrefix.data(), mappedPrefix.size()) == 0;
}

std::string IpAddress::text() const {
    char out[INET6_ADDRSTRLEN] = {};
    if (isV4()) {
        inet_ntop(AF_INET, bytes.data() + 12, out, sizeof out);
    } else {
        inet_ntop(AF_INET6, bytes.data(), out, sizeof out);
    }
    return out;
}

std::optional<IpRange> IpRange::parse(std::string_view text) {
    std::size_t slash = text.find('/');
    std::optional<IpAddress> base = IpAddress::parse(text.substr(0, slash));
    if (!base) return std::nullopt;
    int longest = base->isV4() ? 32 : 128;
    int prefix = longest;
    if (slash != std::string_view::npos) {
        std::string_view digits = text.substr(slash + 1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        // The number must fill the rest of the text: "/", "/8x" and an IPv4 "/33" are all refused.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            prefix < 0 || prefix > longest) {
            return std::nullopt;
        }
    }
    return IpRange{*base, prefix + (128 - longest)};
}

// An IPv4 /20 is stored as 116: 14 whole bytes must match, then the top 4 bits of the next under
// mask 0xF0. Host bits set in base do not matter.
bool IpRange::contains(const IpAddress& address) const {
    int whole = prefix / 8;
    if (std::memcmp(base.bytes.data(), address.bytes.data(), static_cast<std::size_t>(whole)) !=
        0) {
        return false;
    }
    int rest = prefix % 8;
    // Needed for a prefix of 128 as well, where bytes[16] would lie past the end.
    if (rest == 0) return true;
    auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
    return (base.bytes[whole] & mask) == (address.bytes[whole] & mask);
}

// 2001:db8:1:2::5 becomes 2001:db8:1:2::/64, so all addresses of that block share one count.
std::string limitSubject(std::string_view address) {
    std::optional<IpAddress> parsed = IpAddress::parse(address);
    if (!parsed) return std::string(address);
    if (parsed->isV4()) return parsed->text();
    IpAddress network = *parsed;
    std::memset(network.bytes.data() + 8, 0, 8);
    return network.text() + "/64";
}

std::string networkSubject(std::string_view address) {
    std::optional<IpAddress> parsed = IpAddress::parse(address);
    if (!parsed) return std::string(address);
    IpAddress network = *parsed;
    if (parsed->isV4()) {
        network.bytes[15] = 0;
        return network.text() + "/24";
    }
    std::memset(network.bytes.data() + 6, 0, 10);
    return network.text() + "/48";
}

}  // namespace tankrusch::portal

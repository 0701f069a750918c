// SPDX-License-Identifier: GPL-3.0-or-later
// The client's address behind trusted proxies, and what the per-address limits count.
#include "portal/http/client_address.h"

#include <gtest/gtest.h>

namespace tankrusch::portal {
namespace {

// Checks how the client's address is found behind proxies and what the limits count it as. The
// text list of trusted proxies is parsed into ranges, clientAddress uses these to decide how far
// to believe the forwarding header, and limitSubject turns an address into the key it is counted
// under. A list that does not parse fails the expectation here and goes on as an empty one, which
// trusts no proxy.
ProxySettings proxies(std::string_view list, ForwardingHeader header) {
    std::optional<std::vector<IpRange>> trusted = parseTrustedProxies(list);
    EXPECT_TRUE(trusted) << list;
    return {trusted.value_or(std::vector<IpRange>{}), header};
}

TEST(ClientAddress, TakesTheRightMostUntrustedHopFromTrustedPeersOnly) {
    constexpr auto xff = ForwardingHeader::xForwardedFor;
    constexpr auto fwd = ForwardingHeader::forwarded;
    // Each entry of fields is one header line, and several lines are read as one list in their
    // order. The walk starts at the peer and goes from right to left, since each proxy appends the
    // address it saw.
    struct Case {
        const char* name;
        const char* trusted;
        ForwardingHeader header;
        const char* peer;
        std::vector<std::string> fields;
        const char* client;
    };
    const Case cases[] = {
        {"no proxies trusted", "", xff, "10.0.0.1", {"198.51.100.7"}, "10.0.0.1"},
        {"untrusted peer's header ignored",
         "10.0.0.1",
         xff,
         "10.0.0.2",
         {"198.51.100.7"},
         "10.0.0.2"},
        {"one proxy", "10.0.0.1", xff, "10.0.0.1", {"198.51.100.7"}, "198.51.100.7"},
        {"client's own entries left of the real one",
         "10.0.0.1",
         xff,
         "10.0.0.1",
         {"1.1.1.1, 2.2.2.2, 198.51.100.7"},
         "198.51.100.7"},
        {"chain of trusted proxies by range",
         "10.0.0.0/8",
         xff,
         "10.0.0.1",
         {"198.51.100.7, 10.9.0.3", "10.1.2.3"},
         "198.51.100.7"},
        {"garbage ends the walk at the proxy that passed it",
         "10.0.0.0/8",
         xff,
         "10.0.0.1",
         {"198.51.100.7, bogus, 10.1.2.3"},
         "10.1.2.3"},
        {"empty field", "10.0.0.1", xff, "10.0.0.1", {""}, "10.0.0.1"},
        {"no field", "10.0.0.1", xff, "10.0.0.1", {}, "10.0.0.1"},
        {"all hops trusted: the furthest", "10.0.0.0/8", xff, "10.0.0.1", {"10.0.0.9"}, "10.0.0.9"},
        {"port and brackets", "10.0.0.1", xff, "10.0.0.1", {"[2001:db8::7]:4711"}, "2001:db8::7"},
        {"IPv4 with port", "10.0.0.1", xff, "10.0.0.1", {"198.51.100.7:5000"}, "198.51.100.7"},
        {"IPv6 written long is made canonical",
         "::1",
         xff,
         "::1",
         {"2001:0DB8:0000:0000:0000:0000:0000:0007"},
         "2001:db8::7"},
        {"IPv4-mapped peer",
         "127.0.0.1",
         xff,
         "::ffff:127.0.0.1",
         {"198.51.100.7"},
         "198.51.100.7"},
        {"Forwarded",
         "10.0.0.1",
         fwd,
         "10.0.0.1",
         {"for=1.1.1.1, for=198.51.100.7;proto=https;by=10.0.0.1"},
         "198.51.100.7"},
        {"Forwarded quoted IPv6 with port",
         "10.0.0.1",
         fwd,
         "10.0.0.1",
         {"For=\"[2001:db8:cafe::17]:4711\""},
         "2001:db8:cafe::17"},
        {"Forwarded unknown", "10.0.0.1", fwd, "10.0.0.1", {"for=unknown"}, "10.0.0.1"},
        {"Forwarded without for", "10.0.0.1", fwd, "10.0.0.1", {"proto=https"}, "10.0.0.1"},
        {"Forwarded setting ignores X-Forwarded-For syntax",
         "10.0.0.1",
         fwd,
         "10.0.0.1",
         {"198.51.100.7"},
         "10.0.0.1"},
        {"peer that is no address passes as it is", "10.0.0.1", xff, "unix", {"1.2.3.4"}, "unix"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clientAddress(c.peer, c.fields, proxies(c.trusted, c.header)), c.client)
            << c.name;
    }
}

TEST(ClientAddress, TrustedProxyListsAreAddressesOrRanges) {
    // Commas and blanks both separate entries, and an address without a prefix length is an entry
    // as well.
    EXPECT_EQ(parseTrustedProxies("10.0.0.1, 192.168.0.0/16 ::1 2001:db8::/32")->size(), 4u);
    // An empty list is valid and holds nothing, unlike a bad list, which gives no value at all.
    EXPECT_TRUE(parseTrustedProxies("")->empty());
    for (const char* bad : {"10.0.0.0/33", "2001:db8::/129", "10.0.0.0/", "10.0.0.0/8x",
                            "proxy.example", "10.0.0.256", "[::1]"}) {
        EXPECT_FALSE(parseTrustedProxies(bad)) << bad;
    }
    std::optional<IpRange> range = IpRange::parse("192.168.4.0/22");
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->contains(*IpAddress::parse("192.168.7.255")));
    EXPECT_FALSE(range->contains(*IpAddress::parse("192.168.8.0")));
    EXPECT_FALSE(range->contains(*IpAddress::parse("::ffff:c0a8:800")));
    EXPECT_TRUE(IpRange::parse("0.0.0.0/0")->contains(*IpAddress::parse("8.8.8.8")));
    // Even a range over all of IPv4 takes in no IPv6 address; the two families stay apart.
    EXPECT_FALSE(IpRange::parse("0.0.0.0/0")->contains(*IpAddress::parse("2001:db8::1")));
}

TEST(ClientAddress, LimitsCountIpv6ByItsSlash64) {
    // The first 64 bits are kept and the rest dropped, because one subscriber commonly holds a
    // whole /64 and could otherwise use a new address for each attempt.
    EXPECT_EQ(limitSubject("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
    EXPECT_EQ(limitSubject("2001:db8:1:2:ffff:ffff:ffff:ffff"), "2001:db8:1:2::/64");
    EXPECT_NE(limitSubject("2001:db8:1:3::1"), limitSubject("2001:db8:1:2::1"));
    EXPECT_EQ(limitSubject("198.51.100.7"), "198.51.100.7");
    // A mapped address is counted as its IPv4 address. Cut to a /64 it would be all zeros, and all
    // mapped clients would share one count.
    EXPECT_EQ(limitSubject("::ffff:198.51.100.7"), "198.51.100.7");
}

}  // namespace
}  // namespace tankrusch::portal

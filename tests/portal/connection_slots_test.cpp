// SPDX-License-Identifier: GPL-3.0-or-later
// The server's count of open connections: the limits of address, network and table, the
// idlest connection closed for a new one when the table is full, and every slot given back.
#include "portal/http/connection_slots.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "portal/http/descriptor_budget.h"

namespace tankrusch::portal::testing {
namespace {

TEST(ConnectionSlots, EachAddressGetsItsShareUntilTheTotalIsReached) {
    ConnectionSlots slots(5, 2);
    std::vector<ConnectionSlots::Slot> held;
    held.push_back(*slots.take("192.0.2.1"));
    held.push_back(*slots.take("192.0.2.1"));
    EXPECT_FALSE(slots.take("192.0.2.1")) << "over its share";
    held.push_back(*slots.take("192.0.2.2"));
    held.push_back(*slots.take("192.0.2.3"));
    held.push_back(*slots.take("192.0.2.3"));
    EXPECT_FALSE(slots.take("192.0.2.4")) << "over the total";
    EXPECT_EQ(slots.open(), 5u);
    held.erase(held.begin());
    EXPECT_TRUE(slots.take("192.0.2.1")) << "a closed connection gives its place back";
    held.clear();
    EXPECT_EQ(slots.open(), 0u);
    EXPECT_EQ(slots.takePeak(), 5u) << "the most at once, for the memory trim";
    EXPECT_EQ(slots.takePeak(), 0u);
}

TEST(ConnectionSlots, NoLimitPerAddressWhenItIsZero) {
    ConnectionSlots slots(3, 0);
    auto a = slots.take("192.0.2.1");
    auto b = slots.take("192.0.2.1");
    auto c = slots.take("192.0.2.1");
    EXPECT_TRUE(a && b && c);
    // Refused by the total of 3 alone.
    EXPECT_FALSE(slots.take("192.0.2.1"));
}

TEST(ConnectionSlots, NetworksAreCountedByTheirSlash24OrSlash48) {
    ConnectionSlots slots(ConnectionLimits{100, 2, 3});
    struct Case {
        const char* peer;
        bool admitted;
    };
    const Case cases[] = {
        {"192.0.2.1", true},          {"192.0.2.2", true},
        {"192.0.2.3", true},          {"192.0.2.4", false},  // the fourth of 192.0.2.0/24
        {"192.0.3.1", true},                                 // the next /24
        {"2001:db8:1:1::1", true},    {"2001:db8:1:1::2", true},
        {"2001:db8:1:1::3", false},                                // the /64's share
        {"2001:db8:1:ffff::1", true}, {"2001:db8:1:2::1", false},  // the fourth of 2001:db8:1::/48
        {"2001:db8:2::1", true},                                   // the next /48
    };
    std::vector<ConnectionSlots::Slot> held;
    for (const Case& c : cases) {
        std::optional<ConnectionSlots::Slot> slot = slots.take(c.peer);
        EXPECT_EQ(slot.has_value(), c.admitted) << c.peer;
        if (slot) held.push_back(std::move(*slot));
    }
    held.clear();
    EXPECT_TRUE(slots.take("192.0.2.4")) << "places given back";
}

// The table is full of connections that can be closed: each new one closes the connection
// longest without a complete request, which gives its place at once.
TEST(ConnectionSlots, AFullTableClosesTheIdlestForTheNewOne) {
    ConnectionSlots slots(ConnectionLimits{3, 0, 0});
    std::vector<std::string> closed;
    std::vector<ConnectionSlots::Slot> held;
    for (const char* peer : {"192.0.2.1", "192.0.2.2", "192.0.2.3"}) {
        held.push_back(*slots.take(peer));
        held.back().onEviction([&closed, peer] { closed.emplace_back(peer); });
    }
    held[0].requestDone();  // the oldest is busy, so the second is the idlest now
    std::optional<ConnectionSlots::Slot> fourth = slots.take("198.51.100.1");
    ASSERT_TRUE(fourth);
    EXPECT_EQ(closed, std::vector<std::string>{"192.0.2.2"});
    EXPECT_EQ(slots.open(), 3u);
    held.erase(held.begin() + 1);  // its connection goes; its place went already
    EXPECT_EQ(slots.open(), 3u);

    // Then the third, silent since its accept, before the first, busy since.
    ASSERT_TRUE(slots.take("198.51.100.2"));
    EXPECT_EQ(closed, (std::vector<std::string>{"192.0.2.2", "192.0.2.3"}));
    EXPECT_EQ(slots.evicted(), 2u);

    // Connections that cannot be closed keep their places.
    ConnectionSlots fixed(ConnectionLimits{1, 0, 0});
    auto only = fixed.take("192.0.2.1");
    EXPECT_FALSE(fixed.take("192.0.2.2"));
}

TEST(DescriptorBudget, ConnectionsGetWhatTheReserveLeaves) {
    std::size_t reserve = reservedDescriptors(16);
    struct Case {
        unsigned long long descriptors;
        unsigned expected;
    };
    const Case cases[] = {
        {1024, static_cast<unsigned>(1024 - reserve)},
        {65536, 10000},  // the wanted number, no more
        {reserve + 1, 1},
        {reserve, 1},  // too few for anything: one, never none or a wrap-around
        {10, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connectionsFor(c.descriptors, 16, 10000), c.expected) << c.descriptors;
    }
    EXPECT_GT(reservedDescriptors(100), reserve) << "more sessions, more kept";
}

TEST(DescriptorBudget, TheSoftLimitIsRaisedToTheHardOne) {
    rlimit started{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &started), 0);
    if (started.rlim_max < 512) GTEST_FAIL() << "a hard limit below 512: " << started.rlim_max;
    rlimit lowered = started;
    lowered.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    DescriptorLimit limit = raiseDescriptorLimit();
    rlimit now{};
    getrlimit(RLIMIT_NOFILE, &now);
    setrlimit(RLIMIT_NOFILE, &started);
    EXPECT_EQ(limit.before, 256u);
    EXPECT_EQ(limit.now, now.rlim_cur);
    EXPECT_EQ(now.rlim_cur, std::min<rlim_t>(started.rlim_max, 1 << 20));
}

}  // namespace
}  // namespace tankrusch::portal::testing

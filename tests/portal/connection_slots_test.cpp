// SPDX-License-Identifier: GPL-3.0-or-later
// The server's count of open connections: both limits, and every slot given back.
#include "portal/http/connection_slots.h"

#include <gtest/gtest.h>

#include <vector>

namespace tankrusch::portal::testing {
namespace {

// Takes slots until an address's share (2) and then the total (5) refuse more. A slot holds its
// place until it is destroyed, so the tests keep them in a vector or in locals.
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
    // Destroys one slot of the first address, which takes it from 2 to 1 and the total from 5 to
    // 4.
    held.erase(held.begin());
    EXPECT_TRUE(slots.take("192.0.2.1")) << "a closed connection gives its place back";
    held.clear();
    EXPECT_EQ(slots.open(), 0u);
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

}  // namespace
}  // namespace tankrusch::portal::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/tank_truck.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input_device.h"
#include "game_fixture.h"

namespace tankrusch {
namespace {

// Input whose next poll delivers what the test queued; it records the fire it was asked for.
class ScriptedInput final : public InputDevice {
  public:
    // The queued values reach the public fields only here, so a test can tell whether the truck
    // read a field before or after its poll.
    void poll() override {
        fire = nextFire;
        horizontal = nextHorizontal;
        ++polls;
    }
    bool nextFire = false;
    std::int32_t nextHorizontal = 0;
    int polls = 0;
};

struct TruckTest : ::testing::Test {
    TruckTest() {
        truck.setPosition(150, 264, 0);
        truck.input = &input;
    }
    testing::Pictures pictures;
    // Declared after pictures because members are built in order and this one takes pointers into
    // it. The input is attached in the constructor body, when every member exists.
    TankTruck truck{&pictures.truck, &pictures.screen};
    ScriptedInput input;
};

TEST_F(TruckTest, StartsStickyWithEveryPowerUpOff) {
    EXPECT_TRUE(truck.sticky);
    EXPECT_FALSE(truck.glue || truck.groundBounce || truck.extraBallRequested || truck.blink);
    EXPECT_EQ(truck.velocity, 0);
}

// The velocity changes by one before the move, so the first update already travels 1 pixel and the
// distances are running sums: 1, 1 + 2 = 3, up to 15 + 5 = 20 at the limit of 5.
TEST_F(TruckTest, AcceleratesToFiveAndCoastsToRest) {
    input.nextHorizontal = 1;
    const std::vector<int> velocities = {1, 2, 3, 4, 5, 5};
    const std::vector<int> moved = {1, 3, 6, 10, 15, 20};
    for (std::size_t u = 0; u < velocities.size(); ++u) {
        truck.act();
        EXPECT_EQ(truck.velocity, velocities[u]) << u;
        EXPECT_EQ(truck.position.x, 150 + moved[u]) << u;
    }
    input.nextHorizontal = 0;
    for (int v = 4; v >= 0; --v) {
        truck.act();
        EXPECT_EQ(truck.velocity, v);
    }
    EXPECT_EQ(truck.position.y, 264);
}

TEST_F(TruckTest, ReversesThroughZeroAgainstTheRightEdge) {
    truck.setPosition(272, 264, 0);
    truck.velocity = 5;
    input.nextHorizontal = 1;
    truck.act();
    EXPECT_EQ(truck.position.x, 272);
    EXPECT_EQ(truck.velocity, 5) << "the clamp keeps the velocity";
    input.nextHorizontal = -1;
    // The kept velocity must be worked off first: while it falls from 4 to 0 the clamp holds x at
    // 272, and only the sixth update, at -1, moves the truck to 271.
    const int velocities[] = {4, 3, 2, 1, 0, -1};
    for (int u = 0; u < 6; ++u) {
        truck.act();
        EXPECT_EQ(truck.velocity, velocities[u]);
        EXPECT_EQ(truck.position.x, u < 5 ? 272 : 271);
    }
}

TEST_F(TruckTest, ClampedAtTheLeftEdge) {
    truck.setPosition(53, 264, 0);
    truck.velocity = -5;
    input.nextHorizontal = -1;
    // Unclamped, this step would end at 53 - 5 = 48.
    truck.act();
    EXPECT_EQ(truck.position.x, 51);
}

// The truck takes fire as it stood before the poll, but steering as it stands after it, which is
// why a queued direction works in the same update and a queued fire in the next.
TEST_F(TruckTest, FireReachesStickyOneUpdateAfterItsPoll) {
    input.nextFire = true;
    truck.act();  // this poll sees fire
    EXPECT_TRUE(truck.sticky);
    truck.act();
    EXPECT_FALSE(truck.sticky);
}

// Holding fire keeps the truck unstuck even with glue on; it sticks again only in an update that
// starts with fire already released.
TEST_F(TruckTest, GlueResticksInTheFirstUpdateWithoutFire) {
    truck.glue = true;
    input.nextFire = true;
    truck.act();
    for (int u = 0; u < 3; ++u) {
        truck.act();
        EXPECT_FALSE(truck.sticky) << u;
    }
    input.nextFire = false;
    truck.act();  // its pre-poll fire is still set
    EXPECT_FALSE(truck.sticky);
    truck.act();
    EXPECT_TRUE(truck.sticky);
}

TEST_F(TruckTest, WithoutInputDoesNothing) {
    truck.input = nullptr;
    truck.velocity = 3;
    truck.sticky = false;
    // With glue on and no fire, an update that ran would set sticky again, and the velocity would
    // shift x, so either expectation would reveal it.
    truck.glue = true;
    truck.act();
    EXPECT_EQ(truck.position.x, 150);
    EXPECT_FALSE(truck.sticky);
}

}  // namespace
}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/ball.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object_list.h"
#include "game_fixture.h"
#include "objects/counter_display.h"
#include "objects/drop.h"
#include "objects/milk_box.h"
#include "objects/tank_truck.h"

namespace tankrusch {
namespace {

// Takes one ball through a step at a time against a truck at (150, 264), a list of milk boxes, a
// score and a hit counter, then checks the steps, position and flags it ends with. aim() places
// the ball one move short of its goal, so test coordinates are those after the move. Tables of
// cases pin down the landing zones on the truck, the reflection off a box and the edges of the
// field; single tests cover what builds up over several steps. The destructor empties the list
// while the boxes it points to still exist in owned.
struct BallTest : ::testing::Test {
    BallTest() { truck.setPosition(150, 264, 0); }
    ~BallTest() override { boxes.removeAll(); }

    // Puts the ball where its next move takes it to (x, y).
    void aim(std::int32_t x, std::int32_t y, std::int32_t stepX, std::int32_t stepY) {
        ball.stepX = stepX;
        ball.stepY = stepY;
        // Starts one move back: for (159, 251) with steps (-2, 1) the ball waits at (161, 250).
        ball.setPosition(x - stepX, y - stepY, 0);
    }
    MilkBox& addBox(std::int32_t x, std::int32_t y, std::int32_t kind) {
        owned.push_back(
            std::make_unique<MilkBox>(pictures.boxPointers, &pictures.screen, x, y, kind, 0));
        // The list gets a raw pointer, and owned keeps the box alive. Each box has its own
        // allocation, so the returned reference stays valid when owned grows.
        boxes.insert(owned.back().get(), boxes.count());
        return *owned.back();
    }
    void step() { ball.step(truck, boxes, score, hits); }

    testing::Pictures pictures;
    TankTruck truck{&pictures.truck, &pictures.screen};
    Ball ball{&pictures.ball, &pictures.screen, 1, 1};
    std::vector<std::unique_ptr<MilkBox>> owned;
    ObjectList boxes;
    bool tamperFlag = false;
    CounterDisplay score{tamperFlag};
    // step() changes this through a reference: a box contact takes one off, and it may pass below
    // zero.
    std::int32_t hits = 30;
    RecordingSound sound;
    Drop drop{pictures.dropPointers, &pictures.splash, &pictures.screen, 150, 1000, 0, sound};
};

struct LandingCase {
    const char* name;
    // Offset from the truck's x of 150, so 9 means the ball lands at x 159.
    std::int32_t dx;
    std::int32_t y;  // the ball's centre after its move
    std::int32_t stepXIn;
    bool bounces;
    std::int32_t stepXOut;
};
// A failing case prints its name, not its bytes.
void PrintTo(const LandingCase& c, std::ostream* os) {
    *os << c.name;
}

class BallLanding : public BallTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(BallLanding, TruckZonesSetTheHorizontalStep) {
    const LandingCase& c = GetParam();
    // A sticky truck would hold the ball on landing instead of sending it off.
    truck.sticky = false;
    aim(150 + c.dx, c.y, c.stepXIn, 1);
    step();
    // aim() gave a falling step of 1, so -1 shows that the ball bounced.
    EXPECT_EQ(ball.stepY, c.bounces ? -1 : 1);
    EXPECT_EQ(ball.stepX, c.stepXOut);
    EXPECT_FALSE(ball.stuck);
}

// Offsets -37 to 39 and y 251 to 253 land; one further out misses and leaves both steps alone. Up
// to 9 from the middle the horizontal step shrinks to 1 and keeps its direction, so -2 becomes -1.
// From 10 outwards it becomes 2 and points away from the middle, so the same -2 turns into 2.
INSTANTIATE_TEST_SUITE_P(Zones, BallLanding,
                         ::testing::Values(LandingCase{"right9", 9, 251, -2, true, -1},
                                           LandingCase{"right10", 10, 251, -2, true, 2},
                                           LandingCase{"left10", -10, 251, 2, true, -2},
                                           LandingCase{"centreOneRowLow", 0, 252, 2, true, 1},
                                           LandingCase{"left9TwoRowsLow", -9, 253, -1, true, -1},
                                           LandingCase{"left37", -37, 251, 1, true, -2},
                                           LandingCase{"right39", 39, 251, -1, true, 2},
                                           LandingCase{"left38Misses", -38, 251, 1, false, 1},
                                           LandingCase{"right40Misses", 40, 251, -1, false, -1},
                                           LandingCase{"centreTooHighMisses", 0, 250, 1, false, 1},
                                           LandingCase{"centreTooLowMisses", 0, 254, 1, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BallTest, RisingBallPassesThroughTheTruck) {
    aim(150, 255, 1, -1);
    step();
    EXPECT_EQ(ball.stepY, -1);
    EXPECT_EQ(ball.stepX, 1);
}

// Nothing here sets sticky, so the test relies on a new truck having it on. The ball lands 10 left
// of the truck and keeps that offset: with the truck at 272 it sits at 262.
TEST_F(BallTest, StuckBallRidesAtItsOffsetWhileTheTruckIsSticky) {
    aim(140, 251, 1, 1);
    step();
    ASSERT_TRUE(ball.stuck);
    EXPECT_EQ(ball.stepY, -1) << "reversed when it landed";
    for (int x : {150, 190, 272, 51}) {
        truck.setPosition(x, 264, 0);
        step();
        EXPECT_EQ(ball.position.x, x - 10);
        EXPECT_EQ(ball.position.y, 251);
    }
    truck.sticky = false;
    // stepY was already reversed on landing, so the first free step goes straight from 251 to 250.
    step();
    EXPECT_FALSE(ball.stuck);
    EXPECT_EQ(ball.position.y, 250) << "leaves upwards";
}

// The box 17 to the right reverses stepX. The one 16 to the left is too near the middle for that
// and reverses stepY instead. Each contact scores 10 and takes one from hits, so 30 becomes 28.
TEST_F(BallTest, TwoBoxesInOneStepScoreTwiceAndCanReverseBothSteps) {
    MilkBox& right = addBox(134, 100, BoxKind::green);
    MilkBox& left = addBox(101, 100, BoxKind::blue);
    aim(117, 110, 1, -1);
    step();
    EXPECT_EQ(score.get(), 20);
    EXPECT_EQ(hits, 28);
    EXPECT_TRUE(right.hitMark);
    EXPECT_TRUE(left.hitMark);
    EXPECT_EQ(ball.stepX, -1);
    EXPECT_EQ(ball.stepY, 1);
}

TEST_F(BallTest, RedBoxTouchedInThreeStepsOfOneUpdateLosesOneHit) {
    MilkBox& red = addBox(150, 100, BoxKind::red);
    for (int s = 0; s < 3; ++s) {
        // A contact turns the ball downwards, so it is aimed afresh to touch the box again.
        aim(150, 110, 1, -1);
        step();
    }
    EXPECT_EQ(score.get(), 30);
    EXPECT_EQ(hits, 27);
    red.update(drop);
    EXPECT_EQ(red.hitsLeft, 1) << "the mark is a flag";
    EXPECT_FALSE(red.dead);
}

// Contacts 1 to 29 neither score nor mark the box. The thirtieth does both, and the next one adds
// no points although greyHits goes on down to -1.
TEST_F(BallTest, GreyBoxCountsOnlyItsThirtiethContact) {
    MilkBox& grey = addBox(150, 100, BoxKind::grey);
    for (int s = 1; s <= 31; ++s) {
        aim(150, 110, 1, -1);
        step();
        EXPECT_EQ(score.get(), s < 30 ? 0 : 10) << s;
        EXPECT_EQ(grey.hitMark, s >= 30) << s;
    }
    EXPECT_EQ(grey.greyHits, -1);
    EXPECT_EQ(hits, 30 - 31) << "every contact counts towards the speed-up";
}

struct ReflectCase {
    const char* name;
    // dxb and dyb are the box centre minus the ball's centre after the move.
    std::int32_t stepX, stepY, dxb, dyb;
    std::int32_t stepXOut, stepYOut;
};
// A failing case prints its name, not its bytes.
void PrintTo(const ReflectCase& c, std::ostream* os) {
    *os << c.name;
}

class BallReflection : public BallTest, public ::testing::WithParamInterface<ReflectCase> {};

TEST_P(BallReflection, ByTheBoxCentreRelativeToTheBall) {
    const ReflectCase& c = GetParam();
    addBox(150 + c.dxb, 100 + c.dyb, BoxKind::green);
    aim(150, 100, c.stepX, c.stepY);
    step();
    // Cases such as belowNine leave both steps unchanged, as a miss would; the score tells the two
    // apart.
    ASSERT_EQ(score.get(), 10) << "the box must be touched";
    EXPECT_EQ(ball.stepX, c.stepXOut);
    EXPECT_EQ(ball.stepY, c.stepYOut);
}

// The sideways rule goes first: moving right, the ball turns back from a box 16 to its right;
// moving left, it needs 17. If that rule acts, stepY is left alone, which is why rightSixteen
// keeps 1 with the box 10 below. Otherwise a box 10 away in the direction of vertical travel
// reverses stepY; one 9 below does not, nor does one above a falling ball.
INSTANTIATE_TEST_SUITE_P(
    Rules, BallReflection,
    ::testing::Values(ReflectCase{"rightSixteen", 1, 1, 16, 10, -1, 1},
                      ReflectCase{"rightFifteenTriesVertical", 1, 1, 15, 10, 1, -1},
                      ReflectCase{"leftSixteenTriesVertical", -1, 1, -16, 10, -1, -1},
                      ReflectCase{"leftSeventeen", -1, 1, -17, 10, 1, 1},
                      ReflectCase{"belowNine", 1, 1, 0, 9, 1, 1},
                      ReflectCase{"aboveTen", 1, -1, 0, -10, 1, 1},
                      ReflectCase{"boxAboveFallingBall", 1, 1, 0, -10, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
    const char* name;
    std::int32_t x, y, stepX, stepY;  // after the move
    bool groundBounce;
    std::int32_t xOut, yOut, stepXOut, stepYOut;
    bool dead;
};
// A failing case prints its name, not its bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class BallEdges : public BallTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(BallEdges, WallsGroundAndCeiling) {
    const EdgeCase& c = GetParam();
    truck.groundBounce = c.groundBounce;
    aim(c.x, c.y, c.stepX, c.stepY);
    step();
    EXPECT_EQ(ball.position.x, c.xOut);
    EXPECT_EQ(ball.position.y, c.yOut);
    EXPECT_EQ(ball.stepX, c.stepXOut);
    EXPECT_EQ(ball.stepY, c.stepYOut);
    EXPECT_EQ(ball.dead, c.dead);
    EXPECT_FALSE(truck.groundBounce) << "used up, or never armed";
}

// Standing on x 307, y 13 or y 275 changes nothing; one pixel beyond a wall or the ceiling puts
// the ball back on the limit and reverses that step. The ground differs: an armed bounce lifts the
// ball from 276 to 270, and without one it dies at 276 with its steps unchanged. The corner case
// corrects both axes in one step.
INSTANTIATE_TEST_SUITE_P(
    Edges, BallEdges,
    ::testing::Values(EdgeCase{"rightWall", 308, 100, 1, 1, false, 307, 100, -1, 1, false},
                      EdgeCase{"atRightWall", 307, 100, 1, 1, false, 307, 100, 1, 1, false},
                      EdgeCase{"leftWall", 16, 100, -2, 1, false, 17, 100, 2, 1, false},
                      EdgeCase{"ceiling", 100, 12, 1, -1, false, 100, 13, 1, 1, false},
                      EdgeCase{"atCeiling", 100, 13, 1, -1, false, 100, 13, 1, -1, false},
                      EdgeCase{"groundBounce", 30, 276, 1, 1, true, 30, 270, 1, -1, false},
                      EdgeCase{"ground", 30, 276, 1, 1, false, 30, 276, 1, 1, true},
                      EdgeCase{"atGround", 30, 275, 1, 1, false, 30, 275, 1, 1, false},
                      EdgeCase{"corner", 310, 10, 2, -1, false, 307, 13, -2, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Dying neither stops the ball nor holds it at the ground: a second step takes it from 276 to 277.
TEST_F(BallTest, DeadBallKeepsFalling) {
    aim(30, 276, 1, 1);
    step();
    ASSERT_TRUE(ball.dead);
    step();
    EXPECT_EQ(ball.position.y, 277);
    EXPECT_TRUE(ball.dead);
}

// Only the truck acts on its own; a ball is moved by its steps, and calling act() on one
// does not compile.
template <typename T>
concept Acts = requires(T& sprite) {
    sprite.act();
};
static_assert(Acts<TankTruck>);
// This breaks the build, not just a test run, if Ball gains an act() that can be called.
static_assert(!Acts<Ball>);

}  // namespace
}  // namespace tankrusch

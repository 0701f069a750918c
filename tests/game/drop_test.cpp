// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/drop.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input_device.h"
#include "game_fixture.h"
#include "objects/counter_display.h"
#include "objects/jug_meter.h"
#include "objects/tank_truck.h"

namespace tankrusch {
namespace {

// Runs a single drop through update() against a truck at (150, 264) and checks what it does to the
// truck's flags, the score, the jug and the lives. release() turns the parked drop into a falling
// one, after which an update lets it fall, be caught or splash. Caught and splashed drops both end
// up idle, 500 pixels further down, ready to be released again. The recording sound keeps the ids
// of the sounds started, which shows which of the two endings took place.
struct DropTest : ::testing::Test {
    DropTest() { truck.setPosition(150, 264, 0); }

    // A falling drop of that kind at (x, y).
    void release(std::int32_t x, std::int32_t y, std::int32_t kind) {
        // A drop is constructed idle, and an idle one stays where it is during update().
        drop.idle = false;
        drop.kind = kind;
        drop.setPosition(x, y, 0);
    }
    void update() { drop.update(truck, jug, score, lives); }

    testing::Pictures pictures;
    MemoryResources resources = testing::gameResources();
    RecordingSound sound;
    TankTruck truck{&pictures.truck, &pictures.screen};
    // Members are constructed in the order declared, so resources has to stand above the jug that
    // is built from it.
    JugMeter jug{resources, res::jug, &pictures.screen, 322, 163};
    bool tamperFlag = false;
    CounterDisplay score{tamperFlag};
    CounterDisplay lives{tamperFlag};
    Drop drop{pictures.dropPointers, &pictures.splash, &pictures.screen, 150, 1000, 0, sound};
};

// The defaulted comparison checks all four flags at once. They are filled by position and all are
// bool, so a swapped pair would still compile; keep the order the same here, in the table and
// where the test builds got.
struct Flags {
    bool groundBounce, glue, sticky, extraBall;
    bool operator==(const Flags&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Flags.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Flags& f, std::ostream* os) {
    *os << "{groundBounce " << f.groundBounce << ", glue " << f.glue << ", sticky " << f.sticky
        << ", extraBall " << f.extraBall << "}";
}

struct CatchCase {
    const char* name;
    std::int32_t kind;
    // The flags expected after the catch when all four were on before it, and when all were off.
    // Both are needed to tell a flag that is set or cleared from one left alone.
    Flags fromAllOn, fromAllOff;
    std::int32_t points;
    float milk;
};
// A failing case prints its name, not its bytes.
void PrintTo(const CatchCase& c, std::ostream* os) {
    *os << c.name;
}

class DropCatch : public DropTest, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(DropCatch, TakesEffectPlaysTheCatchSoundAndParks) {
    const CatchCase& c = GetParam();
    for (bool on : {true, false}) {
        truck.groundBounce = truck.glue = truck.sticky = truck.extraBallRequested = on;
        score.set(0);
        jug.level = 0.0f;
        // The fixture lives through both rounds, so without this the second would find two sounds.
        sound.started.clear();
        release(140, 250, c.kind);
        update();
        const Flags got{truck.groundBounce, truck.glue, truck.sticky, truck.extraBallRequested};
        EXPECT_EQ(got, on ? c.fromAllOn : c.fromAllOff) << (on ? "all on" : "all off");
        EXPECT_EQ(score.get(), c.points);
        EXPECT_FLOAT_EQ(jug.level, c.milk);
        EXPECT_EQ(sound.started, std::vector<int>{res::catchSound});
        EXPECT_TRUE(drop.idle);
        EXPECT_EQ(drop.position.x, 140);
        // Parking adds 500 to the height at release, 250. The result is not 753, so the drop does
        // not fall in the update that catches it.
        EXPECT_EQ(drop.position.y, 750);
    }
}

// Reading the two flag rows together gives each effect. White leaves all flags alone and adds 2 to
// the jug. Blue turns glue and sticky on, clears groundBounce and leaves extraBall as it was: true
// from all on, false from all off. Red, yellow and green also clear glue and sticky, so a later
// catch can cancel what blue gave.
INSTANTIATE_TEST_SUITE_P(Kinds, DropCatch,
                         ::testing::Values(CatchCase{"white",
                                                     DropKind::white,
                                                     {true, true, true, true},
                                                     {false, false, false, false},
                                                     0,
                                                     2.0f},
                                           CatchCase{"red",
                                                     DropKind::red,
                                                     {false, false, false, true},
                                                     {false, false, false, false},
                                                     111,
                                                     0.0f},
                                           CatchCase{"blue",
                                                     DropKind::blue,
                                                     {false, true, true, true},
                                                     {false, true, true, false},
                                                     0,
                                                     0.0f},
                                           CatchCase{"yellow",
                                                     DropKind::yellow,
                                                     {false, false, false, true},
                                                     {false, false, false, true},
                                                     0,
                                                     0.0f},
                                           CatchCase{"green",
                                                     DropKind::green,
                                                     {true, false, false, true},
                                                     {true, false, false, false},
                                                     0,
                                                     0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 2 units of milk take the jug from 58 to 60; it then starts again at 1, not 0, and one life
// is added.
TEST_F(DropTest, WhiteDropOnANearlyFullJugGivesALife) {
    jug.level = 58.0f;
    release(150, 250, DropKind::white);
    update();
    EXPECT_FLOAT_EQ(jug.level, 1.0f);
    EXPECT_EQ(lives.get(), 1);
}

TEST_F(DropTest, FallsThreePixelsShowingItsKindAndIsCaughtFromCentre245) {
    release(150, 100, DropKind::yellow);
    update();
    EXPECT_EQ(drop.position.y, 103);
    EXPECT_EQ(drop.image, pictures.dropPointers[DropKind::yellow]);

    // The touch is tested before the fall. At 244 the drop is still too high, so it moves to 247
    // and stays uncaught although 245 would have been low enough.
    release(150, 244, DropKind::red);
    update();
    EXPECT_FALSE(drop.idle) << "not yet touching the truck";
    EXPECT_EQ(drop.position.y, 247);
    release(150, 245, DropKind::red);
    update();
    EXPECT_TRUE(drop.idle);
    EXPECT_EQ(score.get(), 111);
}

// Away from the truck, a drop released at 277 splashes within one update. This one starts lower
// still but lies over the truck, so the catch has to be tested before the splash.
TEST_F(DropTest, CaughtJustPastTheGroundBeforeItSplashes) {
    release(150, 278, DropKind::green);
    update();
    EXPECT_TRUE(drop.idle);
    EXPECT_TRUE(truck.groundBounce);
}

TEST_F(DropTest, SplashesForTenUpdatesAndCannotBeCaught) {
    // Moves the truck out of reach, so that the drop at x 100 gets to the ground.
    truck.setPosition(272, 264, 0);
    release(100, 277, DropKind::red);
    update();
    EXPECT_EQ(sound.started, std::vector<int>{res::splashSound});
    // Splashing shifts the drop 4 pixels left, while y is the usual fall of 3 from 277.
    EXPECT_EQ(drop.position.x, 96);
    EXPECT_EQ(drop.position.y, 280);
    EXPECT_TRUE(drop.splashing());
    EXPECT_EQ(drop.splashCountdown, 10);
    EXPECT_EQ(drop.hotspot.x, 3) << "the hotspot of its first image";

    truck.setPosition(100, 264, 0);  // right under the splash
    // Nine updates count down from 10 to 1 with the splash in place; the tenth reaches 0 and parks
    // it at 280 + 500 = 780. A red drop is used because a catch would show up as 111 points.
    for (int u = 1; u <= 9; ++u) {
        update();
        EXPECT_FALSE(drop.idle) << u;
        EXPECT_EQ(drop.position.y, 280);
    }
    update();
    EXPECT_TRUE(drop.idle);
    EXPECT_EQ(drop.position.y, 780);
    EXPECT_EQ(score.get(), 0);
    EXPECT_EQ(sound.started.size(), 1u);

    update();  // parked: counts on below zero and stays put
    EXPECT_EQ(drop.splashCountdown, -1);
    // Parking a second time would have moved it to 1280.
    EXPECT_EQ(drop.position.y, 780);
}

TEST_F(DropTest, KindOutsideTheTableIsWhite) {
    Drop odd(pictures.dropPointers, &pictures.splash, &pictures.screen, 150, 500, 7, sound);
    EXPECT_EQ(odd.kind, DropKind::white);
    EXPECT_TRUE(odd.idle);
    EXPECT_EQ(odd.image, pictures.dropPointers[0]);
    // release() writes kind directly, past the check made on construction, so update() has to turn
    // 7 into white as well.
    release(150, 100, 7);
    update();
    EXPECT_EQ(drop.kind, DropKind::white);
    EXPECT_EQ(drop.image, pictures.dropPointers[0]);
}

class HeldFire final : public InputDevice {
  public:
    // Polling sets fire again, so the button still counts as held however often the device is
    // read.
    void poll() override { fire = true; }
};

TEST_F(DropTest, BlueCaughtWhileFireIsHeldIsReleasedByTheNextAct) {
    HeldFire input;
    input.fire = true;
    truck.input = &input;
    // Switched off first, so that finding it on after the update proves the blue drop did it.
    truck.sticky = false;
    release(150, 250, DropKind::blue);
    update();
    EXPECT_TRUE(truck.sticky);
    // With fire held, one act lets go of sticky but keeps glue, so the two flags must not be
    // treated as one.
    truck.act();
    EXPECT_FALSE(truck.sticky);
    EXPECT_TRUE(truck.glue);
}

}  // namespace
}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/milk_box.h"

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "objects/drop.h"

namespace tankrusch {
namespace {

// Tests single boxes against one drop, with loose pictures and no playfield. A hit is only a mark
// on the box; the box's update() consumes it, counts down hitsLeft and, when none is left, marks
// the box dead and hands its place and drop kind to the drop if that is idle. The pictures and the
// sound come before the drop because the drop is built from them.
struct MilkBoxTest : ::testing::Test {
    testing::Pictures pictures;
    RecordingSound sound;
    Drop drop{pictures.dropPointers, &pictures.splash, &pictures.screen, 150, 1000, 0, sound};
};

TEST_F(MilkBoxTest, TakesItsKindsImageAndHits) {
    for (std::int32_t kind = 0; kind < 5; ++kind) {
        MilkBox b(pictures.boxPointers, &pictures.screen, 42, 30, kind, 1);
        EXPECT_EQ(b.image, pictures.boxPointers[kind]);
        EXPECT_EQ(b.hitsLeft, kind == BoxKind::red ? 2 : 1);
        EXPECT_EQ(b.greyHits, 30);
        // The position is the centre of the 32 by 18 picture: 42 - 16 = 26 and 42 + 16 = 58
        // across, 30 - 9 = 21 and 30 + 9 = 39 down.
        EXPECT_EQ(b.box.left, 26);
        EXPECT_EQ(b.box.right, 58);
        EXPECT_EQ(b.box.top, 21);
        EXPECT_EQ(b.box.bottom, 39);
    }
}

TEST_F(MilkBoxTest, RedBoxNeedsHitsInTwoUpdatesThenLeaksAtItsCentre) {
    MilkBox red(pictures.boxPointers, &pictures.screen, 42, 30, BoxKind::red, 3);
    red.update(drop);
    EXPECT_EQ(red.hitsLeft, 2) << "no mark, no lost hit";
    // One mark costs one hit and is cleared by the update, so the second hit needs a new mark.
    red.hitMark = true;
    red.update(drop);
    EXPECT_EQ(red.hitsLeft, 1);
    EXPECT_FALSE(red.hitMark);
    EXPECT_FALSE(red.dead);
    EXPECT_TRUE(drop.idle);

    const Image* imageBefore = drop.image;
    red.hitMark = true;
    red.update(drop);
    EXPECT_TRUE(red.dead);
    EXPECT_FALSE(drop.idle);
    EXPECT_EQ(drop.position.x, 42);
    EXPECT_EQ(drop.position.y, 30);
    EXPECT_EQ(drop.kind, 3);
    EXPECT_EQ(drop.image, imageBefore) << "the drop's own update shows its new kind";
}

TEST_F(MilkBoxTest, DyingWhileTheDropIsBusyLeaksNothing) {
    // A busy drop keeps its place and kind. The box dies all the same, and its own kind 4 is lost.
    drop.idle = false;
    drop.setPosition(200, 150, 0);
    drop.kind = 1;
    MilkBox green(pictures.boxPointers, &pictures.screen, 42, 30, BoxKind::green, 4);
    green.hitMark = true;
    green.update(drop);
    EXPECT_TRUE(green.dead);
    EXPECT_EQ(drop.position.x, 200);
    EXPECT_EQ(drop.position.y, 150);
    EXPECT_EQ(drop.kind, 1);
}

// A box and the drop are driven by their update; there is no act() to call by mistake.
template <typename T>
concept Acts = requires(T& sprite) {
    // The expression has to compile but is not run, so giving either class a callable act() breaks
    // the build at the assertions below.
    sprite.act();
};
static_assert(!Acts<MilkBox>);
static_assert(!Acts<Drop>);

}  // namespace
}  // namespace tankrusch

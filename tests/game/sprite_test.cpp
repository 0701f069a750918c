// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sprite.h"

#include <gtest/gtest.h>

#include "gfx/image.h"

namespace tankrusch {
namespace {

// Checks how a sprite places its box around its position, how it decides that another box overlaps
// it, and when and where it draws. The tests build an Image, hand its address to a TestSprite
// together with a target or null, then move the sprite and compare plain fields or target pixels.
// The images are declared before the sprite that points at them, so they outlive it. The expected
// numbers rest on one relation: left and top are position minus hotspot, and right and bottom add
// the image size, so they lie one past the last pixel.
class TestSprite final : public Sprite {
  public:
    using Sprite::Sprite;
};

// Half of 10 by 6 is (5, 3), so position (100, 100) gives left 95 and top 97; adding the size
// gives right 105 and bottom 103.
TEST(Sprite, StartsAtOneHundredWithBoxOfItsImage) {
    Image image(10, 6);
    TestSprite s(&image, nullptr);
    EXPECT_EQ(s.position.x, 100);
    EXPECT_EQ(s.position.y, 100);
    EXPECT_EQ(s.box.left, 95);
    EXPECT_EQ(s.box.top, 97);
    EXPECT_EQ(s.box.right, 105);
    EXPECT_EQ(s.box.bottom, 103);
    EXPECT_FALSE(s.dead);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.input, nullptr);
}

// An odd width shows the rounding: 73 / 2 is 36, so left is 150 - 36 = 114 and right is 114 + 73 =
// 187, one pixel further from the position than left.
TEST(Sprite, HotspotIsHalfTheImageRoundedDown) {
    Image truck(73, 22), ball(6, 6);
    TestSprite t(&truck, nullptr), b(&ball, nullptr);
    t.setPosition(150, 264, 0);
    EXPECT_EQ(t.hotspot.x, 36);
    EXPECT_EQ(t.hotspot.y, 11);
    EXPECT_EQ(t.box.left, 114);
    EXPECT_EQ(t.box.top, 253);
    EXPECT_EQ(t.box.right, 187);
    EXPECT_EQ(t.box.bottom, 275);
    EXPECT_EQ(b.hotspot.x, 3);
    EXPECT_EQ(b.hotspot.y, 3);
}

TEST(Sprite, MoveByMovesPositionAndBox) {
    Image image(4, 4);
    TestSprite s(&image, nullptr);
    // A copy, because moveBy changes the sprite's own box.
    Box before = s.box;
    s.moveBy(0, 3, 0);
    EXPECT_EQ(s.position.y, 103);
    EXPECT_EQ(s.box.top, before.top + 3);
    EXPECT_EQ(s.box.bottom, before.bottom + 3);
    EXPECT_EQ(s.box.left, before.left);
    EXPECT_EQ(s.box.right, before.right);
}

// This box is (10, 10)-(20, 20); the other box varies.
struct OverlapCase {
    const char* name;
    Box other;
    bool overlaps;
};
// A failing case prints its name, not its bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

class SpriteOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(SpriteOverlap, UsesTwoPixelMarginOnTheRightOnly) {
    Image image(10, 10);
    TestSprite s(&image, nullptr);
    s.setPosition(15, 15, 0);
    // The cases are written against these edges, so a wrong box stops the test before overlaps is
    // judged.
    ASSERT_EQ(s.box.left, 10);
    ASSERT_EQ(s.box.right, 20);
    EXPECT_EQ(s.overlaps(GetParam().other), GetParam().overlaps);
}

// On the right the boxes must share two columns: 20 - 18 = 2 overlaps, 20 - 19 = 1 does not. On
// the other sides one shared row or column is enough, and touching edges share none.
INSTANTIATE_TEST_SUITE_P(
    Boxes, SpriteOverlap,
    ::testing::Values(OverlapCase{"same", {10, 10, 0, 20, 20, 0}, true},
                      OverlapCase{"sharesOnlyMyLastColumn", {19, 10, 0, 30, 20, 0}, false},
                      OverlapCase{"reachesTwoPastItsLeft", {18, 10, 0, 30, 20, 0}, true},
                      OverlapCase{"sharesOnlyMyFirstColumn", {0, 10, 0, 11, 20, 0}, true},
                      OverlapCase{"endsAtMyLeft", {0, 10, 0, 10, 20, 0}, false},
                      OverlapCase{"startsAtMyBottom", {10, 20, 0, 20, 30, 0}, false},
                      OverlapCase{"startsOneAboveMyBottom", {10, 19, 0, 20, 30, 0}, true},
                      OverlapCase{"endsAtMyTop", {10, 0, 0, 20, 10, 0}, false},
                      OverlapCase{"endsOneBelowMyTop", {10, 0, 0, 20, 11, 0}, true},
                      OverlapCase{"zIgnored", {10, 10, 500, 20, 20, 900}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sprite, DrawsCentredAndSkipsTransparentPixels) {
    Image target(20, 20);
    target.fillRect(0, 0, 20, 20, 9);
    Image image(4, 2);
    image.fillRect(0, 0, 4, 2, 7);
    image.setPixel(1, 0, transparentIndex);
    TestSprite s(&image, &target);
    s.setPosition(10, 5, 0);  // top-left at (8, 4)
    s.draw();
    EXPECT_EQ(target.pixel(8, 4), 7);
    EXPECT_EQ(target.pixel(9, 4), 9);
    EXPECT_EQ(target.pixel(11, 5), 7);
    EXPECT_EQ(target.pixel(12, 5), 9);
    EXPECT_EQ(target.pixel(8, 3), 9);
}

TEST(Sprite, DeadInvisibleOrTargetlessDrawsNothing) {
    Image image(4, 4);
    image.fillRect(0, 0, 4, 4, 7);
    // The sprite stays at its starting position (100, 100), so a 4 by 4 picture would cover 98 to
    // 101 both ways, well inside the target, and any drawing would show as a 7.
    for (int which = 0; which < 3; ++which) {
        Image target(200, 200);
        target.fillRect(0, 0, 200, 200, 9);
        TestSprite s(&image, which == 2 ? nullptr : &target);
        if (which == 0) s.dead = true;
        if (which == 1) s.visible = false;
        s.draw();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) ASSERT_EQ(target.pixel(x, y), 9) << which;
    }
}

}  // namespace
}  // namespace tankrusch

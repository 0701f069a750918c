// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/jug_meter.h"

#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "objects/counter_display.h"

namespace tankrusch {
namespace {

// Checks the jug's two jobs apart from a playfield: draw() shows the fill level by leaving out
// rows from the bottom of a 59-row picture, and add() raises the level and turns an overflow into
// a life. Drawing is judged by counting jug pixels on a plain target, filling by reading the level
// and the lives counter after each step.
struct DrawCase {
    const char* name;
    float level;
    // Rows drawn are 59 less the whole part of the level: a level of 2.5 leaves out 2 rows and
    // draws 57.
    int rowsDrawn;
};
// A failing case prints its name, not its bytes.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class JugDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(JugDraw, LeavesOutAsManyBottomRowsAsTheWholeLevel) {
    MemoryResources resources = testing::gameResources();
    Image target(400, 300);
    // The fill value differs from the jug's colour, so an untouched row or column can be
    // recognised.
    target.fillRect(0, 0, 400, 300, 200);
    JugMeter jug(resources, res::jug, &target, 322, 163);
    ASSERT_EQ(jug.fullHeight, 59);
    jug.level = GetParam().level;
    jug.draw();
    int rows = 0;
    for (int y = 163; y < 163 + 59; ++y)
        if (target.pixel(322, y) == testing::colour::jug) ++rows;
    EXPECT_EQ(rows, GetParam().rowsDrawn);
    // A full jug draws no row at all, so its corners can be checked only when something was drawn.
    // Columns 322 to 356 make the picture 35 wide.
    if (rows > 0) {
        EXPECT_EQ(target.pixel(322, 163), testing::colour::jug);
        EXPECT_EQ(target.pixel(356, 163), testing::colour::jug);
    }
    EXPECT_EQ(target.pixel(321, 163), 200);
    EXPECT_EQ(target.pixel(357, 163), 200);
}

INSTANTIATE_TEST_SUITE_P(Levels, JugDraw,
                         ::testing::Values(DrawCase{"empty", 0.0f, 59},
                                           DrawCase{"oneRowLeft", 58.0f, 1},
                                           DrawCase{"full", 59.0f, 0},
                                           DrawCase{"partRowsLeaveNothingOut", 2.5f, 57}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JugMeter, OverflowGivesALifeAndKeepsTheRest) {
    MemoryResources resources = testing::gameResources();
    const struct {
        float before;
        float after;
        // Overflow means more than 59, not 59 itself. 58 + 2 = 60 gives a life and leaves 60 - 59
        // = 1, while 57 + 2 = 59 just fills the jug.
        int lives;
    } cases[] = {{58.0f, 1.0f, 1}, {57.0f, 59.0f, 0}, {0.0f, 2.0f, 0}};
    for (const auto& c : cases) {
        // add() works without a target image, since nothing is drawn here.
        JugMeter jug(resources, res::jug, nullptr, 322, 163);
        bool tamperFlag = false;
        CounterDisplay lives(tamperFlag);
        jug.level = c.before;
        jug.add(2.0f, lives);
        EXPECT_FLOAT_EQ(jug.level, c.after) << c.before;
        EXPECT_EQ(lives.get(), c.lives) << c.before;
    }
}

TEST(JugMeter, ThirtyWhiteDropsFromEmptyOverflowOnce) {
    MemoryResources resources = testing::gameResources();
    JugMeter jug(resources, res::jug, nullptr, 322, 163);
    bool tamperFlag = false;
    CounterDisplay lives(tamperFlag);
    for (int i = 0; i < 29; ++i) jug.add(2.0f, lives);
    EXPECT_FLOAT_EQ(jug.level, 58.0f);
    EXPECT_EQ(lives.get(), 0);
    jug.add(2.0f, lives);
    EXPECT_FLOAT_EQ(jug.level, 1.0f);
    EXPECT_EQ(lives.get(), 1);
    // The 1 carried over does not shorten the second round: 1 + 29 * 2 = 59 is full but not over,
    // and the thirtieth drop makes 61, which leaves 2.
    for (int i = 0; i < 29; ++i) jug.add(2.0f, lives);
    EXPECT_FLOAT_EQ(jug.level, 59.0f);
    EXPECT_EQ(lives.get(), 1);
    jug.add(2.0f, lives);
    EXPECT_FLOAT_EQ(jug.level, 2.0f);
    EXPECT_EQ(lives.get(), 2);
}

}  // namespace
}  // namespace tankrusch

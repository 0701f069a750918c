// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "game_fixture.h"
#include "objects/drop.h"
#include "objects/milk_box.h"
#include "playfield/level_table.h"
#include "playfield/playfield.h"

namespace tankrusch {
namespace {

// Boxes of each kind (red, green, blue, yellow, grey) in each layout.
constexpr std::array<std::array<int, 5>, 8> kindCounts = {{{8, 24, 8, 8, 0},
                                                           {8, 12, 16, 12, 0},
                                                           {2, 8, 20, 18, 6},
                                                           {0, 10, 10, 10, 12},
                                                           {4, 13, 10, 5, 5},
                                                           {0, 20, 16, 16, 4},
                                                           {20, 4, 4, 4, 4},
                                                           {4, 10, 8, 4, 18}}};

// Walks the raw table, where the integers at odd positions are fillers and those at even positions
// hold a box kind or no box. The totals per kind catch a mistyped cell that is still a valid kind.
TEST(LevelTable, CellsHoldOnlyBoxKindsOrNoBoxAndOddPositionsHoldNine) {
    for (int l = 0; l < layoutCount; ++l) {
        std::array<int, 5> counts{};
        for (int r = 0; r < layoutRows; ++r)
            for (int i = 0; i < rowIntegers; ++i) {
                const std::int32_t v = levelLayouts[l][r][i];
                if (i % 2) {
                    EXPECT_EQ(v, noBox);
                } else if (v != noBox) {
                    // The kind indexes counts, so a value out of range has to stop the test here.
                    ASSERT_TRUE(v >= 0 && v < 5) << l << "," << r << "," << i;
                    ++counts[v];
                }
            }
        EXPECT_EQ(counts, kindCounts[l]) << "layout " << l;
    }
}

// Gives each test a complete game at level 0, whose level can then be replaced. The world is
// declared before the playfield and so outlives it, which matters because the playfield works on
// the world's services.
struct LevelTest : ::testing::Test {
    // Lays out `level` on a fresh game, as a completed level would.
    void build(std::int32_t level) {
        // The old boxes must leave the list first, or count() would include both levels. They stay
        // in the game as dead sprites.
        p->milkBoxes.killAll();
        p->levelNumber = level;
        p->buildLevel();
    }
    testing::HeadlessGame world;
    std::unique_ptr<Playfield> p = std::make_unique<Playfield>(world.services);
};

struct CountdownCase {
    const char* name;
    std::int32_t level;
    int layout;
    std::int32_t countdown;
};
// A failing case prints its name, not its bytes.
void PrintTo(const CountdownCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelCountdown : public LevelTest, public ::testing::WithParamInterface<CountdownCase> {};

// The layout is the level modulo 8 and the countdown is 30 less the level. Level 47 thus takes
// layout 7 and a countdown of -17: it is not held at zero.
TEST_P(LevelCountdown, LayoutRepeatsAndCountdownShortens) {
    const CountdownCase& c = GetParam();
    // A speed left over from the level before, which the new level has to bring back to 1.
    p->ballSpeed = 3;
    build(c.level);
    EXPECT_EQ(p->ballSpeed, 1);
    EXPECT_EQ(p->hitsUntilSpeedUp, c.countdown);
    int total = 0;
    // The expected number of boxes is the row sum of kindCounts, for example 2 + 8 + 20 + 18 + 6 =
    // 54 for layout 2.
    for (int k : kindCounts[c.layout]) total += k;
    EXPECT_EQ(p->milkBoxes.count(), total);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelCountdown,
    ::testing::Values(CountdownCase{"level0", 0, 0, 30}, CountdownCase{"level8", 8, 0, 22},
                      CountdownCase{"level3", 3, 3, 27}, CountdownCase{"level30", 30, 6, 0},
                      CountdownCase{"level31", 31, 7, -1}, CountdownCase{"level47", 47, 7, -17}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelTest, BoxesStandOnTheGridAndLeakTheirColumnsDrop) {
    build(3);
    // Indexed by column, then row, unlike the layout table, which has the row first.
    bool seen[8][9] = {};
    for (std::int32_t i = 0; i < p->milkBoxes.count(); ++i) {
        const auto* box = static_cast<const MilkBox*>(p->milkBoxes.at(i));
        // The division rounds down, and the two checks after it rebuild the position from the
        // result. A box at x = 281 would give column 7, rebuild to 280 and fail.
        const int c = (box->position.x - 42) / 34, r = (box->position.y - 30) / 21;
        ASSERT_EQ(box->position.x, 42 + 34 * c);
        ASSERT_EQ(box->position.y, 30 + 21 * r);
        EXPECT_EQ(box->kind, layoutCell(3, r, c));
        // The drop kind depends on the column alone and repeats after five, so column 5 leaks the
        // same kind as column 0.
        EXPECT_EQ(box->dropKind, c % 5);
        seen[c][r] = true;
    }
    for (int r = 0; r < 9; ++r) EXPECT_FALSE(seen[7][r]) << "layout 3 has no column 7";
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(seen[c][0]) << "layout 3 has no top row";
    EXPECT_TRUE(seen[6][6]);
}

// Boxes enter at the front of the list, column by column from the left and each column from the
// top, so the list reads backwards. In level 0 it starts at column 7, row 5: 42 + 7 * 34 = 280 and
// 30 + 5 * 21 = 135.
TEST_F(LevelTest, ListRunsFromTheLastColumnsLowestBoxBack) {
    // Level 0 as the constructor built it.
    const auto* first = static_cast<const MilkBox*>(p->milkBoxes.at(0));
    const auto* last = static_cast<const MilkBox*>(p->milkBoxes.at(p->milkBoxes.count() - 1));
    EXPECT_EQ(first->position.x, 280);
    EXPECT_EQ(first->position.y, 135);
    EXPECT_EQ(last->position.x, 42);
    EXPECT_EQ(last->position.y, 30);
    EXPECT_EQ(static_cast<const MilkBox*>(p->milkBoxes.at(1))->position.y, 114);
    // Level 0 has six boxes in each column, so index 18 skips columns 7, 6 and 5 and lands on
    // column 4 at 42 + 4 * 34 = 178.
    const auto* col4 = static_cast<const MilkBox*>(p->milkBoxes.at(6 * 3));  // 3 columns in
    EXPECT_EQ(col4->position.x, 178);
    EXPECT_EQ(col4->dropKind, DropKind::green);
}

TEST_F(LevelTest, ParksTheDrop) {
    // A drop in mid-fall must not carry over into the new level. It is parked at 700, whereas a
    // new game starts it at 1000.
    p->drop->idle = false;
    p->drop->setPosition(100, 200, 0);
    build(1);
    EXPECT_TRUE(p->drop->idle);
    EXPECT_EQ(p->drop->position.y, 700);
}

}  // namespace
}  // namespace tankrusch

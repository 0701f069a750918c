// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/counter_display.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/run_state.h"
#include "gfx/image.h"

namespace tankrusch {
namespace {

// Checks what CounterDisplay paints and how it guards its value. The painting tests draw on a
// sheet filled with this colour, so a pixel still at 200 was left alone. Digit glyphs are solid
// blocks coloured 50 plus the digit, which lets one pixel tell which digit landed there: 53 is a
// 3. The remaining tests need no picture; they call add, set and get, and write value directly to
// see when the tamper flag rises.
constexpr std::uint8_t paper = 200;

// pointers aims into this object's own images, so a copy would still point at the original.
struct Glyphs {
    Glyphs() {
        for (int d = 0; d < 10; ++d) {
            images[d].resize(10, 12);
            images[d].fillRect(0, 0, 10, 12, static_cast<std::uint8_t>(50 + d));
            pointers[d] = &images[d];
        }
    }
    std::array<Image, 10> images;
    std::array<const Image*, 10> pointers{};
};

struct Paper : Image {
    Paper() : Image(400, 300) { fillRect(0, 0, 400, 300, paper); }
};

TEST(CounterDisplay, ZeroDrawsTheSingleGlyphZero) {
    Glyphs glyphs;
    Paper target;
    bool tamperFlag = false;
    CounterDisplay score(tamperFlag, &target, glyphs.pointers);
    score.setPosition(320, 87);
    score.draw();
    // One glyph covers x 320 to 329 and y 87 to 98. Its opposite corners are probed, then the
    // columns just outside.
    EXPECT_EQ(target.pixel(320, 87), 50);
    EXPECT_EQ(target.pixel(329, 98), 50);
    EXPECT_EQ(target.pixel(330, 87), paper);
    EXPECT_EQ(target.pixel(319, 87), paper);
}

struct AlignCase {
    const char* name;
    Alignment alignment;
    int startX;
};
// A failing case prints its name, not its bytes.
void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.name;
}

class CounterAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(CounterAlignment, PlacesDigitsAtOneSpacing) {
    Glyphs glyphs;
    Paper target;
    bool tamperFlag = false;
    CounterDisplay c(tamperFlag, &target, glyphs.pointers);
    c.alignment = GetParam().alignment;
    c.setPosition(320, 10);
    c.set(1234);
    c.draw();
    const int x = GetParam().startX;
    EXPECT_EQ(target.pixel(x - 1, 10), paper);
    EXPECT_EQ(target.pixel(x, 10), 51);
    EXPECT_EQ(target.pixel(x + 10, 10), 52);
    EXPECT_EQ(target.pixel(x + 20, 10), 53);
    EXPECT_EQ(target.pixel(x + 39, 10), 54);
    EXPECT_EQ(target.pixel(x + 40, 10), paper);
}

// 1234 is 40 pixels wide, so at x 320 it starts at 320 - 20 = 300 when centred and at 320 - 40 =
// 280 when it ends there. The value 7 falls back to starting at x.
INSTANTIATE_TEST_SUITE_P(Alignments, CounterAlignment,
                         ::testing::Values(AlignCase{"centred", Alignment::centred, 300},
                                           AlignCase{"startAtX", Alignment::startAtX, 320},
                                           AlignCase{"endAtX", Alignment::endAtX, 280},
                                           AlignCase{"unknownStartsAtX", Alignment{7}, 320}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CounterDisplay, IconsAreCappedAndNeverNegative) {
    Image icon(9, 8);
    icon.fillRect(0, 0, 9, 8, 4);
    const struct {
        std::int32_t value;
        // The value limited to 0 and the cap of 6 given to the constructor: 7 draws 6 icons and -3
        // draws none.
        int drawn;
    } cases[] = {{7, 6}, {6, 6}, {2, 2}, {0, 0}, {-3, 0}};
    for (const auto& c : cases) {
        Paper target;
        bool tamperFlag = false;
        CounterDisplay lives(tamperFlag, &target, &icon, 6);
        lives.setPosition(320, 130);
        lives.set(c.value);
        lives.draw();
        int icons = 0;
        for (int i = 0; i < 8; ++i) {
            const int x = 320 + i * 12;  // 9 pixels of icon and 3 free
            if (target.pixel(x, 130) == 4) ++icons;
            EXPECT_EQ(target.pixel(x + 9, 130), paper);
        }
        EXPECT_EQ(icons, c.drawn) << "value " << c.value;
    }
}

TEST(CounterDisplay, AddAndGet) {
    Image icon(9, 8);
    bool tamperFlag = false;
    // A null target is enough here, since add and get work without drawing.
    CounterDisplay lives(tamperFlag, nullptr, &icon, 6);
    lives.add(1);
    lives.add(-1);
    EXPECT_EQ(lives.get(), 0);
    lives.add(4);
    lives.add(-3);
    EXPECT_EQ(lives.get(), 1);
    lives.add(-1);
    EXPECT_EQ(lives.get(), 0);
}

// Assigning to value skips the guard that set keeps in step with it. The draw comes before the get
// because get raises the flag, which would hide whether drawing had done so.
TEST(CounterDisplay, GuardCatchesAValueChangedBehindItsBack) {
    bool tamperFlag = false;
    CounterDisplay c(tamperFlag);
    c.set(100);
    EXPECT_EQ(c.get(), 100);
    EXPECT_FALSE(tamperFlag);

    c.value = 99999;  // what a memory editor would do
    c.draw();
    EXPECT_FALSE(tamperFlag) << "drawing makes no check";
    EXPECT_EQ(c.get(), 99999) << "the stored value is returned anyway";
    EXPECT_TRUE(tamperFlag);

    // Cleared by hand so that the next check can only see what add does; it works on the altered
    // value, 5 + 10 = 15.
    tamperFlag = false;
    c.value = 5;
    c.add(10);
    EXPECT_TRUE(tamperFlag) << "add checks too";
    EXPECT_EQ(c.value, 15) << "and still adds";

    // Here set replaces the altered 7 without noticing it, and from then on the guard matches 20.
    tamperFlag = false;
    c.value = 7;
    c.set(20);
    EXPECT_FALSE(tamperFlag) << "set makes no check";
    c.add(1);
    EXPECT_EQ(c.get(), 21);
    EXPECT_FALSE(tamperFlag) << "set renewed the guard";
}

TEST(CounterDisplay, BestScoreStartsAtZeroWithoutTarget) {
    RunState run;
    EXPECT_EQ(run.BestScore.target, nullptr);
    EXPECT_EQ(run.BestScore.get(), 0);
    // The get above checks the guard, so a new counter's guard must already match its zero.
    EXPECT_FALSE(run.tamperFlag);
}

}  // namespace
}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tankrusch {
namespace {

// Rows of the image as text, one character per pixel: '0' for 0, '#' for 255, '.' otherwise.
std::vector<std::string> picture(const Image& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height; ++y) {
        std::string row;
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t p = image.pixel(x, y);
            row += p == 0 ? '0' : p == 255 ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(ImageTest, NewImagesAreFramedBlackAroundWhite) {
    Image small(3, 3);
    EXPECT_EQ(picture(small), (std::vector<std::string>{"000", "0#0", "000"}));
    EXPECT_EQ(small.fillColour, 255);

    Image tiny(2, 2);
    EXPECT_EQ(picture(tiny), (std::vector<std::string>{"00", "00"}));

    Image standard;
    ASSERT_EQ(standard.width, 16);
    ASSERT_EQ(standard.height, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool ring = x == 0 || y == 0 || x == 15 || y == 15;
            EXPECT_EQ(standard.pixel(x, y), ring ? 0 : 255) << x << "," << y;
        }
    }
}

struct FillCase {
    const char* name;
    int x, y, w, h;
    int firstColumn, endColumn, firstRow, endRow;  // the expected filled range; empty if none
};
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class FillRectTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRectTest, FillsExactlyTheClippedRectangle) {
    const FillCase& c = GetParam();
    Image image(400, 300);
    image.fillRect(0, 0, 400, 300, 7);
    image.fillRect(c.x, c.y, c.w, c.h, 40);
    EXPECT_EQ(image.fillColour, 40);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            bool inside = x >= c.firstColumn && x < c.endColumn && y >= c.firstRow && y < c.endRow;
            ASSERT_EQ(image.pixel(x, y), inside ? 40 : 7) << c.name << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillRectTest,
    ::testing::Values(FillCase{"whole", 0, 0, 400, 300, 0, 400, 0, 300},
                      FillCase{"groundLine", 14, 277, 296, 2, 14, 310, 277, 279},
                      FillCase{"leftClip", -5, 0, 10, 1, 0, 5, 0, 1},
                      FillCase{"rightOutside", 400, 0, 5, 5, 0, 0, 0, 0},
                      FillCase{"negativeWidth", 10, 10, -3, 5, 0, 0, 0, 0},
                      FillCase{"overBottomRight", 395, 298, 50, 50, 395, 400, 298, 300},
                      // Edges past the range of int must not wrap round to nothing.
                      FillCase{"widthToIntMax", 10, 5, INT_MAX, 1, 10, 400, 5, 6},
                      FillCase{"heightToIntMax", 3, 290, 1, INT_MAX, 3, 4, 290, 300}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageTest, FillWithoutColourUsesTheCurrentFillColour) {
    Image image(4, 4);
    image.fillRect(0, 0, 1, 1, 9);
    image.fillRect(3, 3, 1, 1);
    EXPECT_EQ(image.pixel(3, 3), 9);
}

// A 6 by 6 source whose pixel (c, r) is 10 r + c + 1, so every copied pixel tells its origin.
void numbered(Image& source) {
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            source.setPixel(c, r, static_cast<std::uint8_t>(10 * r + c + 1));
}

struct BlitCase {
    const char* name;
    int x, y;
    int firstColumn, endColumn, firstRow, endRow;  // source range that lands on the target
};
void PrintTo(const BlitCase& c, std::ostream* os) {
    *os << c.name;
}

class BlitTest : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitTest, CopiesOnlyTheVisiblePartOfTheSource) {
    const BlitCase& c = GetParam();
    Image target(400, 300);
    target.fillRect(0, 0, 400, 300, 200);
    Image source(6, 6);
    numbered(source);
    target.blit(source, c.x, c.y);
    int copied = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            int sc = x - c.x, sr = y - c.y;
            bool fromSource =
                sc >= c.firstColumn && sc < c.endColumn && sr >= c.firstRow && sr < c.endRow;
            int expected = fromSource ? 10 * sr + sc + 1 : 200;
            ASSERT_EQ(target.pixel(x, y), expected) << c.name << " at " << x << "," << y;
            copied += fromSource;
        }
    }
    EXPECT_EQ(copied, (c.endColumn - c.firstColumn) * (c.endRow - c.firstRow));
}

INSTANTIATE_TEST_SUITE_P(Cases, BlitTest,
                         ::testing::Values(BlitCase{"inside", 100, 50, 0, 6, 0, 6},
                                           BlitCase{"topLeftCorner", -3, -3, 3, 6, 3, 6},
                                           BlitCase{"bottomRightCorner", 398, 298, 0, 2, 0, 2},
                                           BlitCase{"justLeftOf", -6, 10, 0, 0, 0, 0},
                                           BlitCase{"justAbove", 10, -6, 0, 0, 0, 0},
                                           BlitCase{"atRightEdge", 400, 10, 0, 0, 0, 0},
                                           BlitCase{"atBottomEdge", 10, 300, 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageTest, BlitSkipsTheTransparentIndexButCopiesBlackAndWhite) {
    Image target(3, 1);
    target.fillRect(0, 0, 3, 1, 50);
    Image source(3, 1);
    source.setPixel(0, 0, transparentIndex);
    source.setPixel(1, 0, 0);
    source.setPixel(2, 0, 255);
    target.blit(source, 0, 0);
    EXPECT_EQ(target.pixel(0, 0), 50);
    EXPECT_EQ(target.pixel(1, 0), 0);
    EXPECT_EQ(target.pixel(2, 0), 255);
}

// The rule itself, one pixel at a time: every source pixel in row order and within a row
// from left to right, read as it is at its turn (which matters when target is source).
void blitPixelByPixel(Image& target, const Image& source, int x, int y, int rows) {
    for (int r = 0; r < std::min(rows, source.height); ++r)
        for (int c = 0; c < source.width; ++c) {
            const int tx = x + c, ty = y + r;
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            const std::uint8_t p = source.pixel(c, r);
            if (p != transparentIndex) target.setPixel(tx, ty, p);
        }
}

// A picture with holes anywhere (first and last column, whole rows, none at all).
void paintWithHoles(Image& image, std::mt19937& random) {
    const int holes = static_cast<int>(random() % 4);  // none, few, half, most
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            bool hole = holes > 0 && static_cast<int>(random() % 4) < holes;
            image.setPixel(x, y,
                           hole ? transparentIndex : static_cast<std::uint8_t>(random() % 236));
        }
}

// Random pictures at random places in and across the edges: the blit gives exactly what the
// rule gives, also when the source draws fewer rows than it has, as the jug does, and when it
// covers whole rows of a target as wide as itself, as the background does.
TEST(ImageTest, BlitFollowsTheOnePixelAtATimeRule) {
    std::mt19937 random(14);
    for (int trial = 0; trial < 400; ++trial) {
        const int w = 1 + static_cast<int>(random() % 80), h = 1 + static_cast<int>(random() % 40);
        Image source(w, h);
        paintWithHoles(source, random);
        const int rows = trial % 5 == 0 ? static_cast<int>(random() % h) : h;
        const int targetWidth = trial % 3 == 0 ? w : 120;
        const int x = trial % 3 == 0 ? 0 : static_cast<int>(random() % 200) - 90;
        const int y = static_cast<int>(random() % 110) - 45;
        Image expected(targetWidth, 60), actual(targetWidth, 60);
        expected.fillRect(0, 0, targetWidth, 60, 99);
        actual.fillRect(0, 0, targetWidth, 60, 99);
        blitPixelByPixel(expected, source, x, y, rows);
        actual.blitTop(source, x, y, rows);
        ASSERT_EQ(picture(actual), picture(expected)) << "trial " << trial;
        ASSERT_TRUE(std::equal(actual.pixels, actual.pixels + targetWidth * 60, expected.pixels))
            << "trial " << trial;
    }
}

// Drawn over itself, an image reads each pixel as the copy has left it: shifted right along
// its rows or down, what was just written is copied on again. Every direction, in and across
// the edges, with holes and without, whole or the top rows only.
TEST(ImageTest, AnImageBlittedOntoItselfFollowsTheRuleToo) {
    Image row(5, 1);
    for (int c = 0; c < 5; ++c) row.setPixel(c, 0, static_cast<std::uint8_t>(10 + c));
    row.setPixel(1, 0, transparentIndex);
    row.blit(row, 1, 0);
    const std::vector<int> smeared = {10, 10, 10, 10, 10};
    EXPECT_EQ(std::vector<int>(row.pixels, row.pixels + 5), smeared)
        << "the first pixel, copied on one to the right again and again";

    std::mt19937 random(31);
    const int shifts[] = {-70, -9, -3, -1, 0, 1, 2, 5, 17, 70};
    for (int trial = 0; trial < 300; ++trial) {
        // Up to wider than the background's bands, where a copy would go by blocks.
        const int w = 1 + static_cast<int>(random() % 150), h = 1 + static_cast<int>(random() % 30);
        Image actual(w, h), expected(w, h);
        paintWithHoles(actual, random);
        std::copy(actual.pixels, actual.pixels + w * h, expected.pixels);
        const int x = shifts[random() % 10], y = trial % 4 == 0 ? 0 : shifts[random() % 10] / 3;
        const int rows = trial % 5 == 0 ? static_cast<int>(random() % h) : h;
        blitPixelByPixel(expected, expected, x, y, rows);
        actual.blitTop(actual, x, y, rows);
        ASSERT_TRUE(std::equal(actual.pixels, actual.pixels + w * h, expected.pixels))
            << "trial " << trial << ": " << w << " by " << h << " onto itself at " << x << "," << y
            << ", " << rows << " rows";
    }
}

// The background put back inside a rectangle only: inside it exactly what a whole blit
// writes (holes keep what was there), outside it nothing.
TEST(ImageTest, BlitAreaIsTheWholeBlitInsideTheAreaOnly) {
    std::mt19937 random(22);
    for (int trial = 0; trial < 200; ++trial) {
        const int w = 1 + static_cast<int>(random() % 120), h = 1 + static_cast<int>(random() % 70);
        Image source(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source.setPixel(x, y,
                                random() % 5 == 0 ? transparentIndex
                                                  : static_cast<std::uint8_t>(random() % 236));
        const FrameRect area{static_cast<int>(random() % 140) - 20,
                             static_cast<int>(random() % 80) - 10, static_cast<int>(random() % 60),
                             static_cast<int>(random() % 40)};
        Image whole(100, 60), actual(100, 60);
        for (int i = 0; i < 100 * 60; ++i)
            whole.pixels[i] = actual.pixels[i] = static_cast<std::uint8_t>(i % 200);
        whole.blit(source, 0, 0);
        actual.blitArea(source, area);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool in = x >= area.x && x < area.x + area.width && y >= area.y &&
                                y < area.y + area.height;
                const int expected = in ? whole.pixel(x, y) : (y * 100 + x) % 200;
                ASSERT_EQ(actual.pixel(x, y), expected)
                    << "trial " << trial << " at " << x << "," << y;
            }
    }
}

// The runs found for one blit do not outlive a change: each blit draws the picture as it is.
TEST(ImageTest, AChangedPictureIsDrawnAsItIsNow) {
    Image source(4, 1), target(4, 1);
    source.fillRect(0, 0, 4, 1, 9);
    auto drawn = [&] {
        target.fillRect(0, 0, 4, 1, 50);
        target.blit(source, 0, 0);
        return std::vector<int>(target.pixels, target.pixels + 4);
    };
    EXPECT_EQ(drawn(), (std::vector<int>{9, 9, 9, 9}));
    source.setPixel(1, 0, transparentIndex);
    EXPECT_EQ(drawn(), (std::vector<int>{9, 50, 9, 9}));
    source.fillRect(2, 0, 1, 1, transparentIndex);
    EXPECT_EQ(drawn(), (std::vector<int>{9, 50, 50, 9}));
}

}  // namespace
}  // namespace tankrusch

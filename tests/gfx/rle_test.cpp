// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/rle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "backends/headless/memory_resources.h"
#include "gfx/image.h"

namespace tankrusch {
namespace {

// Builds run-length coded images in memory and checks the three ways they are used: decoding a
// bare body, loading a whole resource and encoding an image. rleResource puts seven magic bytes
// and a big-endian width and height in front of a body, and the load tests hand the result to
// Image through MemoryResources. The decode cases skip that header and call decodeRle directly.
// The encoder tests close the circle: what encodeRle writes is checked for form, loaded again as a
// resource and compared pixel by pixel.
std::vector<std::uint8_t> rleResource(int width, int height, std::vector<std::uint8_t> body,
                                      const char* magic = "qmv/rle") {
    // Copies seven characters without measuring the string, so a magic passed in must be at least
    // that long; its terminating zero is left out.
    std::vector<std::uint8_t> bytes(magic, magic + 7);
    // Each cast keeps the low eight bits, so 400 becomes 1, 144. A size above 65535 would lose its
    // upper bits here.
    bytes.insert(bytes.end(),
                 {static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
                  static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height)});
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<std::uint8_t> pixelsOf(const Image& image) {
    return std::vector<std::uint8_t>(image.pixels, image.pixels + image.width * image.height);
}

// In a body, 255 opens a run of three bytes: marker, value, length. Another byte stands for one
// pixel of itself, so {255, 5, 3, 7} gives 5, 5, 5 and then 7.
struct DecodeCase {
    const char* name;
    std::vector<std::uint8_t> body;
    std::vector<std::uint8_t> expected;  // 4 pixels of a 2 by 2 image; 99 marks "not written"
    // The count decodeRle returns, which falls below 4 when the body ends first: {8, 9} gives 2.
    std::size_t written;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. Failures then show the case name instead of a dump of bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, ProducesThePixelsOfTheBody) {
    const DecodeCase& c = GetParam();
    std::vector<std::uint8_t> pixels(4, 99);
    EXPECT_EQ(decodeRle(Bytes(c.body.data(), c.body.size()), pixels.data(), 4), c.written);
    EXPECT_EQ(pixels, c.expected);
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores. In runCutAtLastPixel a run of 10 meets one free pixel and must stop there; in
// emptyRunProducesNothing the length 0 still uses up its three bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    ::testing::Values(DecodeCase{"runAcrossRows", {255, 5, 3, 7}, {5, 5, 5, 7}, 4},
                      DecodeCase{
                          "emptyRunProducesNothing", {255, 9, 0, 4, 4, 4, 4}, {4, 4, 4, 4}, 4},
                      DecodeCase{"runCutAtLastPixel", {1, 2, 3, 255, 1, 10}, {1, 2, 3, 1}, 4},
                      DecodeCase{"bodyEndsEarly", {8, 9}, {8, 9, 99, 99}, 2},
                      DecodeCase{"runCutOffByEndOfBody", {6, 255, 3}, {6, 99, 99, 99}, 1},
                      DecodeCase{"extraBytesIgnored", {1, 1, 1, 1, 255, 7, 200}, {1, 1, 1, 1}, 4},
                      DecodeCase{"whiteOnlyAsRun", {255, 255, 4}, {255, 255, 255, 255}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RleLoadTest, ReadsSizeBigEndianAndIgnoresTheMagic) {
    MemoryResources resources;
    std::vector<std::uint8_t> body = {255, 3, 255, 255, 3, 255, 255, 3, 255, 255, 3, 255};
    for (int i = 0; i < 4; ++i) body.insert(body.end(), {255, 3, 255});
    // 400 by 300 is the byte pairs (1, 144) and (1, 44); 16 runs of 255 pixels is not enough
    // for 120 000 pixels, so only the size and the first pixels are checked.
    resources.add(ResourceType::rcData, 102, rleResource(400, 300, body, "XXXXXXX"));
    Image image(resources, 102);
    EXPECT_EQ(image.width, 400);
    EXPECT_EQ(image.height, 300);
    EXPECT_EQ(image.pixel(0, 0), 3);
    // The first run covers x from 0 to 254, so this is its last pixel.
    EXPECT_EQ(image.pixel(254, 0), 3);
}

TEST(RleLoadTest, TooShortResourceFallsThroughToTheBitmapOrFails) {
    MemoryResources resources;
    // Ten bytes, one fewer than the header needs: the height lacks its low byte. No bitmap is
    // stored under this number either, so load has nothing to fall back on.
    resources.add(ResourceType::rcData, 5, {'q', 'm', 'v', '/', 'r', 'l', 'e', 0, 2, 0});
    Image image(4, 4);
    EXPECT_FALSE(image.load(resources, 5));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.pixel(1, 1), 255);
}

TEST(RleLoadTest, ASizeOutsideOneTo4096IsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        int width, height;
        bool loads;
    };
    // 65535 is the most a two-byte field can hold; the other cases sit just on either side of the
    // limits 1 and 4096.
    const Case cases[] = {
        {"largest", 65535, 65535, false}, {"one too wide", 4097, 1, false},
        {"one too tall", 1, 4097, false}, {"no width", 0, 5, false},
        {"no height", 5, 0, false},       {"widest accepted", 4096, 1, true},
    };
    for (const Case& c : cases) {
        MemoryResources resources;
        // One run of 255 pixels. It does not fill the 4096 by 1 image, yet that load must succeed,
        // since a short body is no error.
        resources.add(ResourceType::rcData, 7, rleResource(c.width, c.height, {255, 1, 255}));
        Image image(3, 3);
        EXPECT_EQ(image.load(resources, 7), c.loads) << c.name;
        EXPECT_EQ(image.width, c.loads ? c.width : 3) << c.name;
        EXPECT_EQ(image.height, c.loads ? c.height : 3) << c.name;
        if (!c.loads) {
            // A new image is white, so 255 here shows that the refused load left the old pixels as
            // well as the old size.
            EXPECT_EQ(image.pixel(1, 1), 255) << c.name;
        }
    }
}

TEST(RleLoadTest, MissingResourceLeavesTheSixteenBySixteenImage) {
    MemoryResources resources;
    // A constructor has no result to report a failed load with; the caller is left with a usable
    // image of the default size.
    Image image(resources, 104);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 16);
}

// Checks the rules every resource of the game follows, on the encoder's output.
void expectResourceRules(const std::vector<std::uint8_t>& encoded) {
    for (std::size_t s = rleHeaderSize; s < encoded.size();) {
        if (encoded[s] != 255) {
            ++s;
            continue;
        }
        // Both bytes after the marker must exist before they are read. A failed ASSERT leaves only
        // this function, not the test that called it.
        ASSERT_LE(s + 2, encoded.size() - 1);
        std::uint8_t value = encoded[s + 1], length = encoded[s + 2];
        EXPECT_GT(length, 0);
        // White needs a run even for a single pixel, because a bare 255 would be read as a marker.
        // For other values a run costs three bytes, so it saves space only from four pixels on.
        if (value != 255) {
            EXPECT_GE(length, 4);
        }
        s += 3;
    }
}

TEST(RleEncodeTest, RoundTripsRandomImagesWithinTheResourceRules) {
    // The fixed seed lets a failing round be repeated.
    std::mt19937 random(20261222);
    for (int round = 0; round < 200; ++round) {
        int width = 1 + static_cast<int>(random() % 70),
            height = 1 + static_cast<int>(random() % 40);
        Image image(width, height);
        // Runs of random lengths from a small set of values, white (255) included.
        for (int i = 0; i < width * height;) {
            std::uint8_t value = static_cast<std::uint8_t>(random() % 3 == 0 ? 255 : random() % 6);
            // One draw in four allows runs up to 600, which must be split at 255; the others stay
            // between 1 and 6, around the threshold of four.
            int run = 1 + static_cast<int>(random() % (random() % 4 == 0 ? 600 : 6));
            // The index runs through the whole image, so runs cross row ends just as they may in
            // the format.
            for (; run > 0 && i < width * height; --run, ++i) image.pixels[i] = value;
        }
        std::vector<std::uint8_t> encoded = encodeRle(image);
        expectResourceRules(encoded);
        MemoryResources resources;
        resources.add(ResourceType::rcData, 1, encoded);
        Image decoded(resources, 1);
        ASSERT_EQ(decoded.width, width);
        ASSERT_EQ(decoded.height, height);
        ASSERT_EQ(pixelsOf(decoded), pixelsOf(image)) << "round " << round;
        // Every body byte is used: decoding the body stops exactly at its end.
        std::vector<std::uint8_t> pixels(width * height);
        Bytes body(encoded.data() + rleHeaderSize, encoded.size() - rleHeaderSize);
        EXPECT_EQ(decodeRle(body, pixels.data(), pixels.size()), pixels.size());
    }
}

TEST(RleEncodeTest, ShortRepeatsAreSinglePixelsAndLongOnesAreSplitAt255) {
    Image image(300, 1);
    image.fillRect(0, 0, 3, 1, 7);    // 3 pixels: singles
    image.fillRect(3, 0, 297, 1, 8);  // 297 pixels: a run of 255 and a run of 42
    std::vector<std::uint8_t> encoded = encodeRle(image);
    std::vector<std::uint8_t> body(encoded.begin() + rleHeaderSize, encoded.end());
    // The three 7s stay single, and the rest of the second stretch, 297 - 255 = 42, becomes a run
    // of its own.
    EXPECT_EQ(body, (std::vector<std::uint8_t>{7, 7, 7, 255, 8, 255, 255, 8, 42}));
}

}  // namespace
}  // namespace tankrusch

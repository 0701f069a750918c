// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/bitmap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "backends/headless/memory_resources.h"
#include "gfx/image.h"
#include "support/printers.h"

namespace tankrusch {
namespace {

// Checks reading 8-bit bitmaps into an Image, from a file on disk and from bytes held in
// MemoryResources, and checks that bad headers are refused. Most inputs come from encodeBitmap8; a
// test then overwrites header fields or cuts the bytes, registers the result under a number and
// loads it by that number. A refused load must leave the Image as it was, which is why those tests
// start from a 3 by 3 image and look at it afterwards. The colour table is read separately from
// the pixels, which stay indices.
const std::string fixture = std::string(TANKRUSCH_SOURCE_DIR) + "/tests/gfx/data/five-by-four.bmp";

// Binary mode and stream buffer iterators keep every byte, including those that look like line
// ends or spaces. A file that cannot be opened gives an empty vector, which the caller has to
// check.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

// The colour that five-by-four.ppm gives pixel (x, y).
Rgb fixtureColour(int x, int y) {
    // No channel leaves the range of a byte on this 5 by 4 grid: red peaks at 4 * 50 + 3 * 10 =
    // 230, green falls to 255 - 160 = 95 and blue peaks at 180 + 12 = 192.
    return Rgb{static_cast<std::uint8_t>(x * 50 + y * 10), static_cast<std::uint8_t>(255 - x * 40),
               static_cast<std::uint8_t>(y * 60 + x * 3)};
}

TEST(BitmapTest, LoadsAnEightBitFileWrittenByAnotherTool) {
    MemoryResources none;
    std::vector<std::uint8_t> bytes = readFile(fixture);
    ASSERT_FALSE(bytes.empty());
    auto parsed = parseBitmap(Bytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(parsed);
    // Five one-byte pixels are padded to the next multiple of four.
    EXPECT_EQ(parsed->stride, 8u);

    Image image;
    ASSERT_TRUE(image.load(none, fixture));
    // These must hold before the loops below read pixels up to (4, 3).
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 4);
    // The pixels are indices; through the file's own table they give back the picture.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(parsed->colours.at(image.pixel(x, y)), fixtureColour(x, y)) << x << "," << y;
}

TEST(BitmapTest, StoredRowsRunBottomUpWithStrideRoundedToFour) {
    // 3 by 2: stored row 0 (the bottom row) is bytes 0-2, stored row 1 bytes 4-6.
    std::vector<std::uint8_t> file = encodeBitmap8(3, 2, {1, 2, 3, 4, 5, 6}, {Rgb{}, Rgb{}});
    // Two rows of stride 4 make 8 bytes at the very end, so the test needs no knowledge of the
    // header or table size. Each row is three pixels and one zero of padding.
    std::vector<std::uint8_t> bits(file.end() - 8, file.end());
    EXPECT_EQ(bits, (std::vector<std::uint8_t>{4, 5, 6, 0, 1, 2, 3, 0}));
    MemoryResources resources;
    resources.add(ResourceType::bitmap, 7, file);
    Image image(resources, 7);
    EXPECT_EQ(image.pixel(0, 0), 1);
    EXPECT_EQ(image.pixel(2, 0), 3);
    EXPECT_EQ(image.pixel(0, 1), 4);
    EXPECT_EQ(image.pixel(2, 1), 6);
}

std::uint32_t read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Little-endian. The top byte is made unsigned before its shift, since a value of 128 or more
    // shifted by 24 would not fit a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void write32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct DamageCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; each
    // edits the encoded file in place.
    void (*damage)(std::vector<std::uint8_t>&);
};
// GoogleTest finds this through the argument's namespace, so it must stay beside DamageCase.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedBitmapTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBitmapTest, IsRefusedAndLeavesTheImageUnchanged) {
    std::vector<std::uint8_t> file = encodeBitmap8(5, 4, std::vector<std::uint8_t>(20, 9), {Rgb{}});
    GetParam().damage(file);
    MemoryResources resources;
    resources.add(ResourceType::bitmap, 1, file);
    Image image(3, 3);
    EXPECT_FALSE(image.load(resources, 1));
    EXPECT_EQ(image.width, 3);
    // 255 is the white interior of a new 3 by 3 image, so a load that wrote pixels before refusing
    // would show here.
    EXPECT_EQ(image.pixel(1, 1), 255);
}

// The undamaged file is 5 by 4 with stride 8, so it carries 32 bytes of bits. One byte less is too
// short, and a height of 5 would need 40. The huge width would overflow a signed 32-bit int when
// rounded up to a multiple of four.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBitmapTest,
    ::testing::Values(DamageCase{"truncatedBits", [](auto& b) { b.resize(b.size() - 1); }},
                      DamageCase{"tallerThanItsBits", [](auto& b) { write32(b, 22, 5); }},
                      DamageCase{"hugeWidth", [](auto& b) { write32(b, 18, 0x7FFFFFFF); }},
                      DamageCase{"zeroWidth", [](auto& b) { write32(b, 18, 0); }},
                      DamageCase{"bitsOffsetOutside", [](auto& b) { write32(b, 10, 100000); }},
                      DamageCase{"headerSizeOutside", [](auto& b) { write32(b, 14, 100000); }},
                      DamageCase{"compressed", [](auto& b) { write32(b, 30, 1); }},
                      DamageCase{"onlyFileHeader", [](auto& b) { b.resize(20); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The bits are complete here, so only the limit on a side can cause the refusal, and each side is
// tried alone.
TEST(BitmapTest, ASideBeyond4096IsRefusedEvenWithAllItsBits) {
    for (auto [width, height] : {std::pair{4097, 1}, std::pair{1, 4097}}) {
        std::vector<std::uint8_t> file = encodeBitmap8(
            width, height, std::vector<std::uint8_t>(std::size_t(width) * height, 9), {Rgb{}});
        MemoryResources resources;
        resources.add(ResourceType::bitmap, 1, file);
        Image image(3, 3);
        EXPECT_FALSE(image.load(resources, 1)) << width << " by " << height;
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.pixel(1, 1), 255);
    }
}

TEST(BitmapTest, OtherDepthsAreSizedOnly) {
    std::vector<std::uint8_t> file = encodeBitmap8(4, 2, std::vector<std::uint8_t>(8, 1), {});
    file[28] = 24;                              // bits per pixel
    // The bits offset is kept and two rows of 12 bytes follow it, so the size check passes for the
    // new depth.
    file.resize(read32(file, 10) + 12 * 2, 0);  // 4 pixels of 3 bytes per row
    MemoryResources resources;
    resources.add(ResourceType::bitmap, 1, file);
    Image image;
    EXPECT_TRUE(image.load(resources, 1));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
}

TEST(BitmapColourTableTest, TakesCountAndPlaceFromTheHeaderAndStaysInside) {
    std::vector<Rgb> colours(256);
    // Red and green run in opposite directions and blue is constant, so swapped channels or
    // shifted entries would not compare equal.
    for (int i = 0; i < 256; ++i)
        colours[i] = Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    std::vector<std::uint8_t> file = encodeBitmap8(1, 1, {0}, colours);
    ASSERT_EQ(read32(file, 46), 0u);  // colours used 0 means 256
    EXPECT_EQ(bitmapColourTable(Bytes(file.data(), file.size())), colours);

    std::vector<std::uint8_t> many = file;
    write32(many, 46, 100000);  // more than 256 are never copied
    EXPECT_EQ(bitmapColourTable(Bytes(many.data(), many.size())).size(), 256u);

    std::vector<std::uint8_t> outside = file;
    // The table follows the 14-byte file header and the info header, so it would begin at 14 +
    // 5000, beyond this file of roughly a thousand bytes.
    write32(outside, 14, 5000);  // the table would start past the end
    EXPECT_TRUE(bitmapColourTable(Bytes(outside.data(), outside.size())).empty());

    // 54 bytes of headers plus ten entries of four bytes: the count still says 256, but only the
    // ten that are present come back.
    std::vector<std::uint8_t> cut(file.begin(), file.begin() + 54 + 4 * 10);
    EXPECT_EQ(bitmapColourTable(Bytes(cut.data(), cut.size())).size(), 10u);
}

}  // namespace
}  // namespace tankrusch

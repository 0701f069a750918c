// SPDX-License-Identifier: GPL-3.0-or-later
// The committed art, palette, sounds and icon, read back through the game's own loaders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "backends/headless/memory_display.h"
#include "gfx/image.h"
#include "gfx/png.h"
#include "gfx/rle.h"
#include "gfx/screen.h"
#include "resources/embedded_resources.h"

namespace tankrusch {
namespace {

const EmbeddedResources resources;

std::uint32_t le32(Bytes b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t be32(Bytes b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// ---- images ------------------------------------------------------------------------------

struct ImageCase {
    const char* name;
    int id;
    int width, height;
    bool sprite;  // drawn with transparent parts; the others must cover their whole rectangle
};
// A failing case prints its name, not its bytes.
void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

const ImageCase imageCases[] = {
    {"Background", 102, 400, 300, false},
    {"RedBox", 103, 32, 18, true},
    {"Ball", 104, 6, 6, true},
    {"WhiteDrop", 105, 7, 18, true},
    {"Jug", 106, 35, 59, false},
    {"BlueBox", 107, 32, 18, true},
    {"LifeIcon", 108, 9, 8, false},
    {"GreenBox", 109, 32, 18, true},
    {"YellowBox", 110, 32, 18, true},
    {"Digit0", 111, 10, 12, false},
    {"Digit1", 112, 10, 12, false},
    {"Digit2", 113, 10, 12, false},
    {"Digit3", 114, 10, 12, false},
    {"Digit4", 115, 10, 12, false},
    {"Digit5", 116, 10, 12, false},
    {"Digit6", 117, 10, 12, false},
    {"Digit7", 118, 10, 12, false},
    {"Digit8", 119, 10, 12, false},
    {"Digit9", 120, 10, 12, false},
    {"Splash", 121, 20, 8, true},
    {"Truck", 122, 73, 22, true},
    {"RedDrop", 132, 7, 18, true},
    {"BlueDrop", 133, 7, 18, true},
    {"GreenDrop", 136, 7, 18, true},
    {"YellowDrop", 137, 7, 18, true},
    {"GreyBox", 138, 32, 18, true},
};

// One code of an RLE body: `count` pixels of `value`, written as a run or as a single byte.
struct Code {
    std::uint8_t value;
    int count;
    bool run;
};

// The body's codes as the loader reads them; `complete` when they end exactly at the last
// byte of the body with no run cut off.
struct Walk {
    std::vector<Code> codes;
    std::size_t pixels = 0;
    bool complete = true;
};

Walk walkBody(Bytes body) {
    Walk walk;
    for (std::size_t s = 0; s < body.size();) {
        if (body[s] != 255) {
            walk.codes.push_back({body[s], 1, false});
            s += 1;
        } else if (s + 2 < body.size()) {
            walk.codes.push_back({body[s + 1], body[s + 2], true});
            s += 3;
        } else {
            walk.complete = false;
            break;
        }
        walk.pixels += walk.codes.back().count;
    }
    return walk;
}

// How the game's encoder writes `length` equal pixels: runs of 255, then a run of the rest
// if it is 4 or more, else the rest as single pixels.
std::vector<Code> canonical(std::uint8_t value, int length) {
    std::vector<Code> codes;
    for (; length >= 255; length -= 255) codes.push_back({value, 255, true});
    if (length >= 4)
        codes.push_back({value, length, true});
    else
        for (int i = 0; i < length; ++i) codes.push_back({value, 1, false});
    return codes;
}

class ImageResource : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageResource, LoadsAtItsSize) {
    const ImageCase& c = GetParam();
    Image image;
    ASSERT_TRUE(image.load(resources, c.id));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
}

TEST_P(ImageResource, BodyIsCodedAsTheGameCodesIt) {
    const ImageCase& c = GetParam();
    auto bytes = resources.find(ResourceType::rcData, c.id);
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->size(), rleHeaderSize);
    EXPECT_EQ(std::memcmp(bytes->data(), rleMagic, 7), 0);
    Walk walk = walkBody(bytes->subspan(rleHeaderSize));
    EXPECT_TRUE(walk.complete);
    EXPECT_EQ(walk.pixels, static_cast<std::size_t>(c.width) * c.height)
        << "the body must produce exactly width * height pixels from its last byte";

    for (std::size_t i = 0; i < walk.codes.size();) {
        const Code& first = walk.codes[i];
        EXPECT_NE(first.value, 255) << "code " << i << ": 255 is the run marker, white is 227";
        EXPECT_FALSE(first.run && first.count == 0) << "code " << i << ": empty run";
        // A stretch of equal pixels, however it was written, must be written canonically.
        std::size_t end = i;
        int length = 0;
        while (end < walk.codes.size() && walk.codes[end].value == first.value)
            length += walk.codes[end++].count;
        std::vector<Code> expected = canonical(first.value, length);
        bool same = expected.size() == end - i;
        for (std::size_t k = 0; same && k < expected.size(); ++k)
            same = expected[k].count == walk.codes[i + k].count &&
                   expected[k].run == walk.codes[i + k].run;
        EXPECT_TRUE(same) << "code " << i << ": " << length << " pixels of " << int(first.value)
                          << " coded in " << end - i << " codes";
        i = end;
    }
}

TEST_P(ImageResource, TransparentOnlyInSprites) {
    const ImageCase& c = GetParam();
    Image image;
    ASSERT_TRUE(image.load(resources, c.id));
    int transparent = 0;
    for (int i = 0; i < image.width * image.height; ++i)
        transparent += image.pixels[i] == transparentIndex;
    if (c.sprite)
        EXPECT_GT(transparent, 0) << "a sprite with no transparent part draws a block";
    else
        EXPECT_EQ(transparent, 0) << "this image is drawn over everything behind it";
}

INSTANTIATE_TEST_SUITE_P(All, ImageResource, testing::ValuesIn(imageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- how the pictures fit together on the screen -------------------------------------------

class Composition : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(background.load(resources, 102));
        ASSERT_TRUE(jug.load(resources, 106));
        screen.createScreen();
    }
    int lightness(std::uint8_t index) const {
        Rgb c = screen.palette()[index];
        return c.red * 299 + c.green * 587 + c.blue * 114;
    }

    Image background, jug;
    MemoryDisplay display;
    Screen screen{resources, display};
};

TEST_F(Composition, BackgroundJugIsTheEmptyJugFilledWithMilk) {
    // The meter leaves out the empty jug's bottom rows and the background's jug shows
    // through; every pixel where the two differ must be milk over empty glass.
    constexpr int jugX = 322, jugY = 163;
    int firstRow = -1, lastRow = -1;
    for (int y = 0; y < jug.height; ++y)
        for (int x = 0; x < jug.width; ++x) {
            std::uint8_t full = background.pixel(jugX + x, jugY + y), empty = jug.pixel(x, y);
            if (full == empty) continue;
            EXPECT_GT(lightness(full), lightness(empty) + 50000) << "at " << x << ", " << y;
            EXPECT_GT(lightness(full), 200000) << "not milk at " << x << ", " << y;
            if (firstRow < 0) firstRow = y;
            lastRow = y;
        }
    // Milk from the rim to the foot: every level of the meter shows a change.
    EXPECT_LE(firstRow, 3);
    EXPECT_GE(lastRow, jug.height - 4);
}

TEST_F(Composition, DigitsAndIconsStandOnAPlainPlate) {
    // Up to seven digits at (320, 87) and six icons 12 apart at (320, 130). They are drawn
    // opaque, so the plate behind them must be one colour, the colour around their glyphs.
    struct Area {
        const char* what;
        int imageId, x, y, width, height;
    };
    for (Area a : {Area{"score", 111, 320, 87, 70, 12}, Area{"lives", 108, 320, 130, 69, 8}}) {
        Image glyph;
        ASSERT_TRUE(glyph.load(resources, a.imageId));
        std::uint8_t plate = glyph.pixel(0, 0);
        int off = 0;
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x) off += background.pixel(x, y) != plate;
        EXPECT_EQ(off, 0) << a.what << ": pixels of another colour behind the counter";
    }
}

TEST_F(Composition, DigitsAreReadable) {
    // Each digit differs from every other and has ink in a good share of its pixels.
    std::vector<std::vector<std::uint8_t>> seen;
    for (int id = 111; id <= 120; ++id) {
        Image digit;
        ASSERT_TRUE(digit.load(resources, id));
        std::vector<std::uint8_t> pixels(digit.pixels, digit.pixels + digit.width * digit.height);
        int ink = 0;
        for (std::uint8_t p : pixels) ink += p != pixels[0];
        EXPECT_GT(ink, 24) << "digit " << id - 111;
        for (const auto& other : seen) EXPECT_NE(pixels, other) << "digit " << id - 111;
        seen.push_back(pixels);
    }
}

// ---- the palette -------------------------------------------------------------------------

TEST(Palette, BitmapIsOneEightBitPixelWithAFullColourTable) {
    auto bytes = resources.find(ResourceType::bitmap, paletteBitmapId);
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->size(), 14u + 40u + 256u * 4u + 4u);
    EXPECT_EQ((*bytes)[0], 'B');
    EXPECT_EQ((*bytes)[1], 'M');
    Bytes info = bytes->subspan(14);
    EXPECT_EQ(le32(info, 0), 40u);                       // header size
    EXPECT_EQ(le32(info, 4), 1u);                        // width
    EXPECT_EQ(le32(info, 8), 1u);                        // height
    EXPECT_EQ(le16(info, 12), 1u);                       // planes
    EXPECT_EQ(le16(info, 14), 8u);                       // bits per pixel
    EXPECT_EQ(le32(info, 16), 0u);                       // uncompressed
    EXPECT_EQ(le32(info, 32), 0u);                       // colours used: 0 means all 256
    EXPECT_EQ(le32(*bytes, 10), 14u + 40u + 256u * 4u);  // the pixel follows the table
}

TEST(Palette, FixedColoursAndDistinctCount) {
    MemoryDisplay display;
    Screen screen(resources, display);
    ASSERT_TRUE(screen.createScreen());
    const Palette& p = display.palette;
    EXPECT_EQ(p[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(p[40], (Rgb{204, 0, 0}));
    EXPECT_EQ(p[227], (Rgb{255, 255, 255}));
    EXPECT_EQ(p[236], (Rgb{255, 0, 255}));
    EXPECT_EQ(p[255], (Rgb{255, 255, 255}));
    std::set<std::uint32_t> distinct;
    for (const Rgb& c : p) distinct.insert(c.red << 16 | c.green << 8 | c.blue);
    EXPECT_EQ(distinct.size(), 252u);
}

// ---- sounds ------------------------------------------------------------------------------

struct SoundCase {
    const char* name;
    int id;
    std::uint32_t sampleRate;
};
// A failing case prints its name, not its bytes.
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundResource : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundResource, IsShortEightBitMonoPcm) {
    const SoundCase& c = GetParam();
    auto found = resources.find(ResourceType::wave, c.id);
    ASSERT_TRUE(found);
    Bytes wav = *found;
    ASSERT_GE(wav.size(), 12u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    Bytes format, data;
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        std::uint32_t size = le32(wav, at + 4);
        ASSERT_LE(at + 8 + size, wav.size()) << "chunk runs past the end";
        std::string tag(wav.begin() + at, wav.begin() + at + 4);
        if (tag == "fmt ") format = wav.subspan(at + 8, size);
        if (tag == "data") data = wav.subspan(at + 8, size);
        at += 8 + size + size % 2;
    }
    ASSERT_GE(format.size(), 16u);
    EXPECT_EQ(le16(format, 0), 1u);  // PCM
    EXPECT_EQ(le16(format, 2), 1u);  // mono
    EXPECT_EQ(le32(format, 4), c.sampleRate);
    EXPECT_EQ(le32(format, 8), c.sampleRate);  // bytes per second
    EXPECT_EQ(le16(format, 12), 1u);           // block align
    EXPECT_EQ(le16(format, 14), 8u);           // bits per sample
    ASSERT_FALSE(data.empty());
    EXPECT_LT(data.size(), c.sampleRate) << "under a second";
    int peak = 0;
    for (std::uint8_t s : data) peak = std::max(peak, std::abs(s - 128));
    EXPECT_GE(peak, 48) << "clearly audible";
    // Starting and ending at the centre line: no click.
    EXPECT_LE(std::abs(data.front() - 128), 4);
    EXPECT_LE(std::abs(data.back() - 128), 4);
}

INSTANTIATE_TEST_SUITE_P(All, SoundResource,
                         testing::Values(SoundCase{"Catch", 123, 8000},
                                         SoundCase{"Splash", 125, 8000},
                                         SoundCase{"Serve", 127, 11025}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the icon ----------------------------------------------------------------------------

TEST(Icon, EverySizeIsASquareRgbaPng) {
    ASSERT_EQ(resources.iconSizes(140), (std::vector<int>{16, 32, 48, 64, 128, 256}));
    const std::uint8_t signature[] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
    for (int size : resources.iconSizes(140)) {
        SCOPED_TRACE(size);
        auto png = resources.findIcon(140, size);
        ASSERT_TRUE(png);
        ASSERT_GE(png->size(), 33u);
        EXPECT_EQ(std::memcmp(png->data(), signature, 8), 0);
        EXPECT_EQ(be32(*png, 8), 13u);
        EXPECT_EQ(std::string(png->begin() + 12, png->begin() + 16), "IHDR");
        EXPECT_EQ(be32(*png, 16), static_cast<std::uint32_t>(size));
        EXPECT_EQ(be32(*png, 20), static_cast<std::uint32_t>(size));
        EXPECT_EQ((*png)[24], 8);  // bit depth
        EXPECT_EQ((*png)[25], 6);  // RGBA
        EXPECT_EQ(be32(*png, 29), crc32(png->subspan(12, 17)));
    }
}

}  // namespace
}  // namespace tankrusch

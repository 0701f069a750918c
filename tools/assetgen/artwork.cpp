// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork.h"

#include <string>

#include "background.h"
#include "gfx/bitmap.h"
#include "gfx/png.h"
#include "gfx/rle.h"
#include "icon.h"
#include "palette.h"
#include "sounds.h"
#include "sprites.h"

namespace tankrusch::art {

// Draws all the art in memory and then encodes it into named byte buffers. drawArtwork fills an
// Artwork, and resourceFiles walks it, adding the one-pixel bitmap that carries the palette, three
// sounds and six icon sizes, which come from iconPng. Background 102 has to be drawn before 106,
// because the empty jug is cut out of the finished background.
Artwork drawArtwork() {
    Artwork art;
    art.palette = makePalette();
    auto& im = art.images;
    im[102] = drawBackground();
    im[106] = drawEmptyJug(*im[102]);
    im[103] = drawMilkBox(shadesOf(red));
    im[109] = drawMilkBox(shadesOf(green));
    im[107] = drawMilkBox(shadesOf(blue));
    im[110] = drawMilkBox(yellowShades);
    im[138] = drawSteelBlock();
    im[104] = drawBall();
    im[105] = drawDrop(milkShades);
    im[132] = drawDrop(shadesOf(red));
    im[133] = drawDrop(shadesOf(blue));
    im[137] = drawDrop(yellowShades);
    im[136] = drawDrop(shadesOf(green));
    im[108] = drawLifeIcon();
    for (int d = 0; d <= 9; ++d) im[111 + d] = drawDigit(d);
    im[121] = drawSplash();
    im[122] = drawTruck();
    art.icon16 = drawIcon16();
    art.icon32 = drawIcon32();
    return art;
}

std::vector<std::uint8_t> iconPng(const Artwork& art, int pixels) {
    // 48 is the small art enlarged three times; the others enlarge the large art.
    const Image& source = (pixels == 16 || pixels == 48) ? *art.icon16 : *art.icon32;
    // Each source pixel becomes a block of scale by scale, so pixels must be a whole multiple of
    // the source width. A source 32 wide at 256 gives 8, and output column 17 then reads source
    // column 2.
    int scale = pixels / source.width;
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(pixels) * pixels * 4);
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            std::uint8_t index = source.pixel(x / scale, y / scale);
            Rgb c = art.palette[index];
            // The transparent index is written as four zero bytes, so its palette colour does not
            // reach the PNG.
            bool seen = index != clear;
            rgba.insert(
                rgba.end(),
                {seen ? c.red : std::uint8_t{0}, seen ? c.green : std::uint8_t{0},
                 seen ? c.blue : std::uint8_t{0}, seen ? std::uint8_t{255} : std::uint8_t{0}});
        }
    return encodePngRgba(pixels, pixels, rgba);
}

std::vector<ResourceFile> resourceFiles(const Artwork& art) {
    std::vector<ResourceFile> files;
    // The map iterates by ascending key, which puts the files in id order.
    for (const auto& [id, image] : art.images)
        files.push_back({std::to_string(id) + ".rle", encodeRle(*image)});
    std::vector<Rgb> colours(art.palette.begin(), art.palette.end());
    files.push_back({"139.bmp", encodeBitmap8(1, 1, {black}, colours)});
    files.push_back({"123.wav", catchSound()});
    files.push_back({"125.wav", splashSound()});
    files.push_back({"127.wav", serveSound()});
    for (int pixels : {16, 32, 48, 64, 128, 256})
        files.push_back({"140-" + std::to_string(pixels) + ".png", iconPng(art, pixels)});
    return files;
}

}  // namespace tankrusch::art

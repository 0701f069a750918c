// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet.h"

#include <algorithm>
#include <string>

#include "background.h"
#include "draw.h"
#include "font.h"
#include "gfx/png.h"
#include "palette.h"

namespace tankrusch::art {

namespace {

constexpr int zoom = 4;

// Copies `source` enlarged onto `sheet`, showing transparent pixels as a light checkerboard.
void paste(Image& sheet, const Image& source, int x, int y, int scale) {
    for (int r = 0; r < source.height * scale; ++r)
        for (int c = 0; c < source.width * scale; ++c) {
            Colour p = source.pixel(c / scale, r / scale);
            if (p == clear) p = ((c / 4 + r / 4) % 2) ? grey(12) : grey(14);
            plot(sheet, x + c, y + r, p);
        }
}

std::vector<std::uint8_t> png(const Image& image, const Palette& palette) {
    return encodePngIndexed(image.width, image.height,
                            {image.pixels, static_cast<std::size_t>(image.width) * image.height},
                            palette);
}

// Layout 0 of the game, for the preview only: box kinds by row and column, 9 for none.
constexpr int previewLayout[6][8] = {
    {2, 1, 2, 2, 2, 2, 1, 2}, {1, 2, 1, 1, 1, 1, 2, 1}, {3, 3, 3, 0, 0, 3, 3, 3},
    {0, 0, 0, 3, 3, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 9, 1, 1, 9, 9, 1, 1},
};

}  // namespace

std::vector<std::uint8_t> contactSheet(const Artwork& art) {
    constexpr int margin = 16, labelHeight = 14;
    const int sprites[] = {103, 109, 107, 110, 138, 122, 106, 104, 105, 132, 133, 137, 136,
                           121, 108, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120};
    const Image& background = *art.images.at(102);
    int width = background.width * zoom + 2 * margin;
    // Lay the sprites out in rows under the background.
    struct Place {
        int id, x, y;
    };
    std::vector<Place> places;
    int x = margin, y = background.height * zoom + 2 * margin + labelHeight, rowHeight = 0;
    for (int id : sprites) {
        const Image& image = *art.images.at(id);
        int w = image.width * zoom, h = image.height * zoom + labelHeight;
        if (x + w > width - margin) {
            x = margin;
            y += rowHeight + margin;
            rowHeight = 0;
        }
        places.push_back({id, x, y});
        x += w + margin;
        rowHeight = std::max(rowHeight, h);
    }
    int icon = 256 + 64 + 32 + 16 + 3 * margin;
    auto sheet = canvas(width, y + rowHeight + icon + 2 * margin, grey(4));
    drawText(*sheet, margin, margin, Font::mini, "102", white, 2);
    paste(*sheet, background, margin, margin + labelHeight, zoom);
    for (const Place& p : places) {
        drawText(*sheet, p.x, p.y, Font::mini, std::to_string(p.id), white, 2);
        paste(*sheet, *art.images.at(p.id), p.x, p.y + labelHeight, zoom);
    }
    // The icon art at the sizes the desktop uses most.
    int iconY = y + rowHeight + margin, iconX = margin;
    drawText(*sheet, iconX, iconY, Font::mini, "140", white, 2);
    for (auto [image, scale] : {std::pair{art.icon32.get(), 8}, std::pair{art.icon32.get(), 2},
                                std::pair{art.icon32.get(), 1}, std::pair{art.icon16.get(), 1}}) {
        paste(*sheet, *image, iconX, iconY + labelHeight, scale);
        iconX += image->width * scale + margin;
    }
    return png(*sheet, art.palette);
}

std::vector<std::uint8_t> composedScreen(const Artwork& art, int scale) {
    auto screen = canvas(400, 300, black);
    Image& s = *screen;
    const auto& im = art.images;
    s.blit(*im.at(102), 0, 0);
    s.fillRect(14, 277, 296, 2, groundLineRed);
    constexpr int boxIds[] = {103, 109, 107, 110, 138};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c)
            if (int kind = previewLayout[r][c]; kind != 9)
                s.blit(*im.at(boxIds[kind]), 42 + 34 * c - 16, 30 + 21 * r - 9);
    s.blit(*im.at(133), 178 - 3, 200 - 9);  // a blue drop falling
    s.blit(*im.at(121), 240 - 3, 280 - 9);  // a splash on the road
    s.blit(*im.at(104), 160 - 3, 251 - 3);  // the ball riding on the truck
    s.blit(*im.at(122), 150 - 36, 264 - 11);
    s.blit(*im.at(104), 90 - 3, 214 - 3);  // a second ball in flight
    // The jug a third full: the empty jug's top rows over the full one.
    const Image& jug = *im.at(106);
    for (int y = 0; y < jug.height - 20; ++y)
        for (int x = 0; x < jug.width; ++x) s.setPixel(jugX + x, jugY + y, jug.pixel(x, y));
    std::string score = "12340";
    for (std::size_t k = 0; k < score.size(); ++k)
        s.blit(*im.at(111 + (score[k] - '0')), 320 + 10 * static_cast<int>(k), 87);
    for (int i = 0; i < 4; ++i) s.blit(*im.at(108), 320 + 12 * i, 130);
    auto big = canvas(400 * scale, 300 * scale, black);
    paste(*big, s, 0, 0, scale);
    return png(*big, art.palette);
}

}  // namespace tankrusch::art

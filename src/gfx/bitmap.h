// SPDX-License-Identifier: GPL-3.0-or-later
// Reading bitmaps: a BMP file (with its 14-byte file header) or a packed bitmap as
// stored in resources (the info header first). Only what the game uses is exposed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "platform/resources.h"

namespace tankrusch {

struct BitmapView {
    int width = 0;
    int height = 0;        // always positive
    bool topDown = false;  // rows stored top row first (negative height in the header)
    int bitsPerPixel = 0;
    std::size_t stride = 0;    // bytes per stored row, a multiple of 4
    Bytes bits;                // height * stride bytes, all inside the input
    std::vector<Rgb> colours;  // the colour table, at most 256 entries
};

// Parses the bitmap; nothing when its header, colour table, dimensions or pixel bits do not
// fit inside the bytes, or it is compressed. Never reads outside `bytes`.
std::optional<BitmapView> parseBitmap(Bytes bytes);

// The colour table as the palette loader reads it: the header size and colours-used come
// from the bitmap; at most 256 entries, none read outside `bytes`; a header size that points
// outside gives no colours.
std::vector<Rgb> bitmapColourTable(Bytes bytes);

// A 1-by-1 or larger 8-bit uncompressed BMP file with a 40-byte info header, used by the
// asset tools to write bitmap 139 and by tests for fixtures.
std::vector<std::uint8_t> encodeBitmap8(int width, int height,
                                        const std::vector<std::uint8_t>& pixelsTopDown,
                                        const std::vector<Rgb>& colours);

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/rle.h"

#include <algorithm>
#include <cstring>

#include "gfx/image.h"

namespace tankrusch {

namespace {
// Translates between pixels and the coded bytes, in which 255 introduces a three-byte run.
// decodeRle() takes the body alone, so its caller skips the header and supplies the pixel count,
// whereas encodeRle() writes header and body together.
constexpr std::uint8_t runCode = 255;
constexpr int shortestRun = 4;
constexpr int longestRun = 255;
}  // namespace

std::size_t decodeRle(Bytes body, std::uint8_t* pixels, std::size_t count) {
    std::size_t i = 0, s = 0;
    while (i < count && s < body.size()) {
        std::uint8_t b = body[s];
        if (b != runCode) {
            pixels[i++] = b;
            s += 1;
            continue;
        }
        if (s + 2 >= body.size()) break;  // a run cut off by the end of the body
        std::uint8_t value = body[s + 1];
        // A run longer than the room left is shortened: with 3 pixels to go, 255, 7, 10 writes
        // three 7s and ends the loop.
        std::size_t length = std::min<std::size_t>(body[s + 2], count - i);
        std::memset(pixels + i, value, length);
        i += length;
        s += 3;
    }
    return i;
}

std::vector<std::uint8_t> encodeRle(const Image& image) {
    // The 7 leaves out the string's terminating zero, so the width starts at byte 7.
    std::vector<std::uint8_t> out(rleMagic, rleMagic + 7);
    out.push_back(static_cast<std::uint8_t>(image.width >> 8));
    out.push_back(static_cast<std::uint8_t>(image.width));
    out.push_back(static_cast<std::uint8_t>(image.height >> 8));
    out.push_back(static_cast<std::uint8_t>(image.height));
    std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    std::size_t i = 0;
    while (i < count) {
        std::uint8_t value = image.pixels[i];
        std::size_t run = 1;
        while (i + run < count && run < longestRun && image.pixels[i + run] == value) ++run;
        // Three 9s stay 9, 9, 9, as a run would be no shorter; a lone 255 becomes 255, 255, 1.
        if (run >= shortestRun || value == runCode) {
            out.insert(out.end(), {runCode, value, static_cast<std::uint8_t>(run)});
        } else {
            out.insert(out.end(), run, value);
        }
        i += run;
    }
    return out;
}

}  // namespace tankrusch

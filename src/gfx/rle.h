// SPDX-License-Identifier: GPL-3.0-or-later
// The RLE image format of the game's pictures.
//
//   0..6   magic "qmv/rle" (never checked when reading)
//   7..8   width, big-endian
//   9..10  height, big-endian
//   11..   body: any byte b other than 255 is one pixel of value b; 255, v, n is n pixels of v.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/resources.h"

namespace tankrusch {

class Image;

inline constexpr char rleMagic[] = "qmv/rle";
inline constexpr std::size_t rleHeaderSize = 11;

// Decodes body into the first `count` pixels. Stops when count pixels are written or the
// body ends; a run cut off by the end of the body produces nothing. Never writes past
// pixels + count nor reads past the body. Returns the number of pixels written.
std::size_t decodeRle(Bytes body, std::uint8_t* pixels, std::size_t count);

// The whole resource (header and body) for an image, coded as the game's resources are:
// a run only for 4 or more equal pixels, at most 255 per run, and a pixel of 255 always as a
// run (it cannot be a single byte).
std::vector<std::uint8_t> encodeRle(const Image& image);

}  // namespace tankrusch

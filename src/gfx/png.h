// SPDX-License-Identifier: GPL-3.0-or-later
// Writing PNG files, for the asset tools, the simulation's frames and test screenshots.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/crc32.h"
#include "platform/display.h"

namespace tankrusch {

// An 8-bit indexed PNG of width * height indices (top row first) with the given palette.
std::vector<std::uint8_t> encodePngIndexed(int width, int height,
                                           std::span<const std::uint8_t> indices,
                                           const Palette& palette);

// A 32-bit RGBA PNG of width * height pixels of 4 bytes each (top row first).
std::vector<std::uint8_t> encodePngRgba(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace tankrusch

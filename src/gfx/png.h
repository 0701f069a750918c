// Writing PNG files, for the asset tools, the simulation's frames and test screenshots,
// and the CRC-32 that PNG and zlib share.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/display.h"

namespace tankrusch {

// CRC-32 with the zlib / PNG polynomial.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

// An 8-bit indexed PNG of width * height indices (top row first) with the given palette.
std::vector<std::uint8_t> encodePngIndexed(int width, int height,
                                           std::span<const std::uint8_t> indices,
                                           const Palette& palette);

// A 32-bit RGBA PNG of width * height pixels of 4 bytes each (top row first).
std::vector<std::uint8_t> encodePngRgba(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace tankrusch

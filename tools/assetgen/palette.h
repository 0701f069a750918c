// SPDX-License-Identifier: GPL-3.0-or-later
// The game's 256 colours and the names the art is drawn with.
//
// Most of the palette is ramps of 16 shades, darkest first, so that shading a shape is a
// matter of picking a lower or higher shade of the same ramp. A few indices have fixed
// roles in the game: 0 black, 40 the red ground line, 227 white, 236 transparent and 255
// the interior of a blank image.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace tankrusch::art {

using Colour = std::uint8_t;

constexpr Colour black = 0;
constexpr Colour groundLineRed = 40;
constexpr Colour white = 227;  // 255 is white as well, but may not appear in an image
constexpr Colour clear = 236;  // magenta, skipped when sprites are drawn

// clang-format off
// Ramps: shade 0 is the darkest, 15 the lightest.
constexpr Colour grey(int shade) { return static_cast<Colour>(shade < 1 ? 1 : shade); }
constexpr Colour steel(int shade) { return static_cast<Colour>(16 + shade); }
constexpr Colour red(int shade) { return static_cast<Colour>(32 + shade); }  // red(8) is 40
constexpr Colour orange(int shade) { return static_cast<Colour>(48 + shade); }
constexpr Colour yellow(int shade) { return static_cast<Colour>(64 + shade); }
constexpr Colour grass(int shade) { return static_cast<Colour>(80 + shade); }
constexpr Colour green(int shade) { return static_cast<Colour>(96 + shade); }
constexpr Colour sky(int shade) { return static_cast<Colour>(112 + shade); }
constexpr Colour dairy(int shade) { return static_cast<Colour>(128 + shade); }
constexpr Colour blue(int shade) { return static_cast<Colour>(144 + shade); }
constexpr Colour wood(int shade) { return static_cast<Colour>(160 + shade); }
constexpr Colour asphalt(int shade) { return static_cast<Colour>(176 + shade); }
constexpr Colour milk(int shade) { return static_cast<Colour>(192 + shade); }
constexpr Colour pink(int shade) { return static_cast<Colour>(208 + shade); }
// Eleven shades of dark forest green, around the fixed white at 227.
constexpr Colour forest(int shade) {
    return static_cast<Colour>(shade < 3 ? 224 + shade : 225 + shade);
}
// Fifteen shades of sky-tinted cloud white, 237 to 251.
constexpr Colour cloud(int shade) { return static_cast<Colour>(237 + shade); }
// clang-format on

Palette makePalette();

}  // namespace tankrusch::art

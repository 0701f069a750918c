// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures for looking at the art: a contact sheet of every image, and a composed scene.
#pragma once

#include <cstdint>
#include <vector>

#include "artwork.h"

namespace tankrusch::art {

// Every image at 4x through the palette, labelled with its resource id, as a PNG.
std::vector<std::uint8_t> contactSheet(const Artwork& art);

// A frame as the game would draw it (level 0, truck and ball served, a drop falling, a
// splash, the jug half full, score and lives), `scale` times enlarged, as a PNG.
std::vector<std::uint8_t> composedScreen(const Artwork& art, int scale);

}  // namespace tankrusch::art

// SPDX-License-Identifier: GPL-3.0-or-later
// The playfield background: the scene of the playing area, framed by steel walls, and the
// panel on the right with the emblems, the labels and the full milk jug.
#pragma once

#include <memory>

#include "gfx/image.h"
#include "playfield/layout.h"

namespace tankrusch::art {

using layout::jugHeight;
using layout::jugWidth;
using layout::jugX;
using layout::jugY;

std::unique_ptr<Image> drawBackground();
// The empty, dark jug: the background's jug with the milk taken out, so that the two
// outlines match pixel for pixel.
std::unique_ptr<Image> drawEmptyJug(const Image& background);

}  // namespace tankrusch::art

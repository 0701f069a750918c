// The playfield background: the scene of the playing area, framed by steel walls, and the
// panel on the right with the emblems, the labels and the full milk jug.
#pragma once

#include <memory>

#include "gfx/image.h"

namespace tankrusch::art {

// Where the game draws the jug meter; the background shows the full jug there.
constexpr int jugX = 322, jugY = 163, jugWidth = 35, jugHeight = 59;

std::unique_ptr<Image> drawBackground();
// The empty, dark jug: the background's jug with the milk taken out, so that the two
// outlines match pixel for pixel.
std::unique_ptr<Image> drawEmptyJug(const Image& background);

}  // namespace tankrusch::art

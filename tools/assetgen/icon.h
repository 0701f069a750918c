// SPDX-License-Identifier: GPL-3.0-or-later
// The program icon: a gable-top milk carton with the red ball, as 16 and 32 pixel art.
#pragma once

#include <memory>

#include "gfx/image.h"

namespace tankrusch::art {

std::unique_ptr<Image> drawIcon16();
std::unique_ptr<Image> drawIcon32();

}  // namespace tankrusch::art

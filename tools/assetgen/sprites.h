// SPDX-License-Identifier: GPL-3.0-or-later
// The sprites and small pictures of the game, each at the size the game draws it.
#pragma once

#include <memory>

#include "gfx/image.h"
#include "palette.h"

namespace tankrusch::art {

// The five colours that boxes and drops come in, with the shades a shape is shaded with.
struct Shades {
    Colour outline, dark, mid, light, shine;
};
constexpr Shades shadesOf(Colour (*ramp)(int)) {
    return {ramp(2), ramp(5), ramp(8), ramp(11), ramp(13)};
}
constexpr Shades yellowShades{yellow(3), yellow(6), yellow(9), yellow(12), yellow(14)};
constexpr Shades milkShades{milk(1), milk(6), milk(12), white, white};

// The plain panel colour that digits and life icons stand on.
constexpr Colour plateColour = dairy(2);

std::unique_ptr<Image> drawBall();
std::unique_ptr<Image> drawLifeIcon();
std::unique_ptr<Image> drawDigit(int digit);
std::unique_ptr<Image> drawDrop(const Shades& shades);
std::unique_ptr<Image> drawSplash();
std::unique_ptr<Image> drawMilkBox(const Shades& shades);
std::unique_ptr<Image> drawSteelBlock();
std::unique_ptr<Image> drawTruck();

}  // namespace tankrusch::art

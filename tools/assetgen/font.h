// SPDX-License-Identifier: GPL-3.0-or-later
// Two tiny pixel fonts for the texts painted into the art: a 5 by 7 font for the panel's
// labels and emblems, and a 3 by 5 font for the print on cartons and the tank.
#pragma once

#include <string_view>

#include "gfx/image.h"
#include "palette.h"

namespace tankrusch::art {

enum class Font { label, mini };

// Text is UTF-8; letters without a glyph are skipped. One pixel between letters, `scale`
// times enlarged.
int textWidth(Font font, std::string_view text, int scale = 1);
void drawText(Image& image, int x, int y, Font font, std::string_view text, Colour colour,
              int scale = 1);
// The text with a one-pixel outline all round (drawn first) in `outline`.
void drawOutlinedText(Image& image, int x, int y, Font font, std::string_view text, Colour colour,
                      Colour outline, int scale = 1);

}  // namespace tankrusch::art

// SPDX-License-Identifier: GPL-3.0-or-later
// Loose pictures for the objects tested without a playfield; the headless game to build
// playfields and controllers on is the shared one.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/image.h"
#include "support/headless_game.h"

namespace tankrusch::testing {

// Loose pictures of the real sizes, for objects tested without a playfield.
struct Pictures {
    Pictures() {
        fill(truck, 73, 22, colour::truck);
        fill(ball, 6, 6, colour::ball);
        fill(splash, 20, 8, colour::splash);
        for (int k = 0; k < 5; ++k) {
            fill(drops[k], 7, 18, static_cast<std::uint8_t>(colour::dropBase + k));
            fill(boxes[k], 32, 18, static_cast<std::uint8_t>(colour::boxBase + k));
            dropPointers[k] = &drops[k];
            boxPointers[k] = &boxes[k];
        }
        fill(screen, 400, 300, colour::background);
    }
    static void fill(Image& image, int w, int h, std::uint8_t c) {
        image.resize(w, h);
        image.fillRect(0, 0, w, h, c);
    }

    Image truck, ball, splash, screen;
    std::array<Image, 5> drops, boxes;
    std::array<const Image*, 5> dropPointers{}, boxPointers{};
};

}  // namespace tankrusch::testing

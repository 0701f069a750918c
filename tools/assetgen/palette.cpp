// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette.h"

#include <initializer_list>
#include <utility>

namespace tankrusch::art {

namespace {

// Builds the 256 palette entries from a few anchor colours per ramp. makePalette calls ramp for
// each run of shades, which interpolates between neighbouring anchors, and then sets the single
// entries that no ramp covers. The start indices must agree with the colour functions in
// palette.h, or the art would pick shades from the wrong ramp.
struct Anchor {
    // Counted from the start of the ramp, not a palette index. Shades must rise strictly from
    // anchor to anchor, because their difference is the divisor in ramp.
    int shade;
    Rgb colour;
};

// Fills shades first .. last of a ramp by straight interpolation between anchors.
void ramp(Palette& p, int first, std::initializer_list<Anchor> anchors) {
    const Anchor* a = anchors.begin();
    for (const Anchor* b = a + 1; b != anchors.end(); a = b++) {
        // Both ends are included, so an inner anchor is written by two segments, each time with
        // exactly its own colour.
        for (int s = a->shade; s <= b->shade; ++s) {
            auto mix = [&](std::uint8_t from, std::uint8_t to) {
                int span = b->shade - a->shade;
                // Adding span / 2 rounds to nearest. Red shade 1 lies between 46 at shade 0 and
                // 124 at shade 4: (46 * 3 + 124 * 1 + 2) / 4 = 66.
                return static_cast<std::uint8_t>(
                    (from * (b->shade - s) + to * (s - a->shade) + span / 2) / span);
            };
            p[first + s] = {mix(a->colour.red, b->colour.red),
                            mix(a->colour.green, b->colour.green),
                            mix(a->colour.blue, b->colour.blue)};
        }
    }
}

}  // namespace

Palette makePalette() {
    Palette p{};
    // clang-format off
    ramp(p, 0, {{1, {18, 18, 26}}, {15, {238, 238, 242}}});
    p[0] = {0, 0, 0};
    ramp(p, 16, {{0, {30, 36, 50}}, {6, {100, 114, 136}}, {11, {172, 186, 206}},
                 {15, {244, 248, 255}}});
    // The anchor at shade 8 fixes index 40, the ground line, at exactly {204, 0, 0}.
    ramp(p, 32, {{0, {46, 4, 14}}, {4, {124, 6, 18}}, {8, {204, 0, 0}}, {11, {246, 62, 52}},
                 {13, {255, 132, 112}}, {15, {255, 212, 198}}});
    ramp(p, 48, {{0, {72, 22, 0}}, {6, {204, 84, 0}}, {10, {255, 146, 24}},
                 {15, {255, 228, 172}}});
    ramp(p, 64, {{0, {64, 40, 0}}, {5, {172, 112, 0}}, {9, {248, 198, 0}},
                 {12, {255, 234, 72}}, {15, {255, 252, 208}}});
    ramp(p, 80, {{0, {14, 38, 10}}, {5, {44, 112, 24}}, {9, {94, 174, 40}},
                 {12, {152, 216, 72}}, {15, {220, 246, 162}}});
    ramp(p, 96, {{0, {0, 36, 18}}, {5, {0, 114, 48}}, {9, {26, 178, 74}}, {12, {98, 224, 122}},
                 {15, {202, 250, 208}}});
    ramp(p, 112, {{0, {36, 84, 178}}, {5, {70, 136, 224}}, {10, {132, 192, 246}},
                  {15, {226, 244, 255}}});
    ramp(p, 128, {{0, {6, 14, 52}}, {4, {18, 42, 118}}, {8, {34, 82, 188}},
                  {11, {82, 134, 230}}, {15, {208, 226, 255}}});
    ramp(p, 144, {{0, {4, 20, 72}}, {5, {0, 74, 172}}, {9, {20, 132, 232}},
                  {12, {92, 188, 255}}, {15, {208, 238, 255}}});
    ramp(p, 160, {{0, {36, 18, 8}}, {5, {106, 58, 24}}, {9, {170, 106, 54}},
                  {12, {216, 162, 106}}, {15, {255, 228, 192}}});
    ramp(p, 176, {{0, {22, 22, 28}}, {7, {86, 86, 94}}, {15, {198, 196, 192}}});
    ramp(p, 192, {{0, {96, 110, 142}}, {8, {190, 202, 224}}, {13, {240, 244, 251}},
                  {15, {252, 252, 255}}});
    ramp(p, 208, {{0, {62, 10, 52}}, {8, {204, 82, 172}}, {15, {255, 212, 242}}});
    // The forest shades skip index 227, so ramp cannot write them in place. They are mixed in a
    // scratch palette and copied through forest(), which sends shade 2 to 226 and shade 3 to 228.
    Palette forestRamp{};
    ramp(forestRamp, 0, {{0, {6, 26, 18}}, {6, {32, 86, 46}}, {10, {88, 150, 84}}});
    for (int s = 0; s <= 10; ++s) p[forest(s)] = forestRamp[s];
    ramp(p, 237, {{0, {150, 172, 208}}, {9, {214, 228, 246}}, {14, {250, 252, 255}}});
    // clang-format on
    // White: the art's white, three spare entries and the interior of a blank image.
    for (int i : {227, 252, 253, 254, 255}) p[i] = {255, 255, 255};
    // Index 236 sits between the last forest shade, 235, and the first cloud shade, 237, so no
    // ramp touches it.
    p[clear] = {255, 0, 255};
    return p;
}

}  // namespace tankrusch::art

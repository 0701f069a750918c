// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing on an Image for the asset generator: clipped plots, lines and ellipses, and
// stamping pixel grids written as text.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

#include "gfx/image.h"
#include "palette.h"

namespace tankrusch::art {

// A new image of that size, every pixel `fill`.
std::unique_ptr<Image> canvas(int width, int height, Colour fill);
// A copy of the rectangle of `source` at (x, y).
std::unique_ptr<Image> crop(const Image& source, int x, int y, int width, int height);

void plot(Image& image, int x, int y, Colour colour);
void hline(Image& image, int x0, int x1, int y, Colour colour);
void vline(Image& image, int x, int y0, int y1, Colour colour);
// Every pixel whose centre lies inside the ellipse.
void ellipse(Image& image, double cx, double cy, double rx, double ry, Colour colour);

// What each character of a pixel grid paints; characters not named paint nothing.
class Legend {
  public:
    Legend(std::initializer_list<std::pair<char, Colour>> entries);
    int operator[](char c) const { return c >= 0 ? map[static_cast<unsigned char>(c)] : -1; }

  private:
    std::array<int, 128> map;
};

// Paints the grid with its top-left corner at (x, y).
void stamp(Image& image, int x, int y, std::initializer_list<std::string_view> rows,
           const Legend& legend);

// sin(2·pi·turns) from plain arithmetic (no library calls), so that the generated files
// come out the same on every machine.
double sineTurns(double turns);

// Deterministic pseudo-random numbers (xorshift32) for scattering flowers and grass.
class Scatter {
  public:
    explicit Scatter(std::uint32_t seed) : state(seed ? seed : 1) {}
    std::uint32_t next();
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

  private:
    std::uint32_t state;
};

}  // namespace tankrusch::art

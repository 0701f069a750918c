// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw.h"

#include <cmath>

namespace tankrusch::art {

// Small drawing tools that work on palette-index images. The shapes, lines and stamps all write
// through plot, which drops pixels outside the image, so callers may draw across its edges.
// sineTurns and Scatter supply curves and repeatable scatter without the library's sine or random
// generators.
std::unique_ptr<Image> canvas(int width, int height, Colour fill) {
    auto image = std::make_unique<Image>(width, height);
    image->fillRect(0, 0, width, height, fill);
    return image;
}

std::unique_ptr<Image> crop(const Image& source, int x, int y, int width, int height) {
    auto image = canvas(width, height, black);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) image->setPixel(c, r, source.pixel(x + c, y + r));
    return image;
}

void plot(Image& image, int x, int y, Colour colour) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.setPixel(x, y, colour);
}

void hline(Image& image, int x0, int x1, int y, Colour colour) {
    for (int x = x0; x <= x1; ++x) plot(image, x, y, colour);
}

void vline(Image& image, int x, int y0, int y1, Colour colour) {
    for (int y = y0; y <= y1; ++y) plot(image, x, y, colour);
}

namespace {
bool inside(double x, double y, double cx, double cy, double rx, double ry) {
    double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}
}  // namespace

void ellipse(Image& image, double cx, double cy, double rx, double ry, Colour colour) {
    // floor rounds down for negative bounds too, where a plain cast would round towards zero and
    // lose a column or row.
    for (int y = static_cast<int>(std::floor(cy - ry)); y <= cy + ry; ++y)
        for (int x = static_cast<int>(std::floor(cx - rx)); x <= cx + rx; ++x)
            if (inside(x, y, cx, cy, rx, ry)) plot(image, x, y, colour);
}

Legend::Legend(std::initializer_list<std::pair<char, Colour>> entries) {
    // Characters without an entry stay at -1, which stamp treats as transparent.
    map.fill(-1);
    for (auto [c, colour] : entries) map[static_cast<unsigned char>(c)] = colour;
}

void stamp(Image& image, int x, int y, std::initializer_list<std::string_view> rows,
           const Legend& legend) {
    int r = 0;
    for (std::string_view row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            if (int colour = legend[row[c]]; colour >= 0)
                plot(image, x + static_cast<int>(c), y + r, static_cast<Colour>(colour));
        ++r;
    }
}

double sineTurns(double turns) {
    double t = turns - std::floor(turns);  // 0 .. 1
    // Fold to a quarter turn and use the Taylor series there (error below 1e-6).
    double sign = 1.0;
    if (t >= 0.5) {
        t -= 0.5;
        sign = -1.0;
    }
    // For 0.9 turns, t becomes 0.4 with a negative sign, then 0.1, giving about -0.588.
    if (t > 0.25) t = 0.5 - t;
    double x = t * 6.283185307179586, x2 = x * x;
    double s = x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72 * (1 - x2 / 110)))));
    return sign * s;
}

std::uint32_t Scatter::next() {
    // An xorshift step: the same seed repeats the same sequence, and a state of zero would stay
    // zero.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace tankrusch::art

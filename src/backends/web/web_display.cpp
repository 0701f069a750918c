// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_display.h"

#include <emscripten.h>

namespace tankrusch {

namespace {

// clang-format off
EM_JS(void, putPixels, (const void* pixels, int x, int y, int width, int height), {
    const canvas = document.getElementById("tankrusch-canvas");
    if (!canvas) return;
    const context = canvas.getContext("2d");
    // A fresh view each time: the memory's buffer is replaced when it grows.
    const data = new Uint8ClampedArray(HEAPU8.buffer, pixels, 400 * 300 * 4);
    context.putImageData(new ImageData(data, 400, 300), 0, 0, x, y, width, height);
});
// clang-format on

// clang-format off
EM_JS(int, pageVisible, (), { return document.visibilityState !== "hidden" ? 1 : 0; });
// clang-format on

}  // namespace

WebDisplay::WebDisplay() : pixels(static_cast<std::size_t>(displayWidth * displayHeight), 0) {}

void WebDisplay::usePalette(const Palette& palette) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rgb& c = palette[i];
        // Little-endian memory order R, G, B, A, as ImageData reads it.
        colours[i] = 0xFF000000u | (std::uint32_t{c.blue} << 16) | (std::uint32_t{c.green} << 8) |
                     std::uint32_t{c.red};
    }
    paletteChanged = true;
}

bool WebDisplay::isActive() const {
    // A hidden tab shows nothing, as a minimised window; the frames are still drawn.
    return pageVisible() != 0;
}

void WebDisplay::convert(std::span<const std::uint8_t> indices, FrameRect area) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y * displayWidth);
        for (int x = area.x; x < area.x + area.width; ++x)
            pixels[row + static_cast<std::size_t>(x)] =
                colours[indices[row + static_cast<std::size_t>(x)]];
    }
}

void WebDisplay::showFrame(std::span<const std::uint8_t> indices, const FrameChanges& changes) {
    if (indices.size() < pixels.size()) return;
    if (paletteChanged || changes.isEverywhere()) {
        paletteChanged = false;
        const FrameRect all{0, 0, displayWidth, displayHeight};
        convert(indices, all);
        putPixels(pixels.data(), all.x, all.y, all.width, all.height);
        return;
    }
    // One put of the area around all changes: each put costs the canvas a pass of its own.
    FrameRect area;
    for (const FrameRect& r : changes.rects()) {
        convert(indices, r);
        area = area.isEmpty() ? r : area.united(r);
    }
    if (!area.isEmpty()) putPixels(pixels.data(), area.x, area.y, area.width, area.height);
}

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/screen.h"

#include "gfx/bitmap.h"

namespace tankrusch {

// Builds the palette from a bitmap and passes composed frames to the display. createScreen() must
// succeed before present() shows anything; noted areas then gather until a frame is shown, which
// clears them.
Screen::Screen(const Resources& r, Display& d) : resources(r), display(d) {}

Screen::~Screen() = default;

bool Screen::createScreen() {
    auto bitmap = resources.find(ResourceType::bitmap, paletteBitmapId);
    if (!bitmap) return false;
    auto parsed = parseBitmap(*bitmap);
    if (!parsed) return false;
    // A bitmap that is not 8 bits deep leaves the palette all black, yet createScreen() still
    // succeeds.
    colours = Palette{};
    // Entries beyond the bitmap's colour count stay black.
    if (parsed->bitsPerPixel == 8) {
        std::vector<Rgb> table = bitmapColourTable(*bitmap);
        for (std::size_t i = 0; i < table.size() && i < colours.size(); ++i) colours[i] = table[i];
    }
    realizePalette();
    buffer = std::make_unique<std::uint8_t[]>(frameBytes);  // zero-filled
    drawingShown = false;
    return true;
}

void Screen::realizePalette() {
    display.usePalette(colours);
}

void Screen::present() {
    if (!buffer) return;
    // Only noted drawing counts: the buffer is all zero (black) until the game first draws.
    const bool firstDrawing = !drawingShown && tracked;
    if (!display.isActive() && !firstDrawing) return;
    // Stays set until release() or createScreen(), so only one drawn frame gets past the check for
    // an inactive window.
    drawingShown = drawingShown || tracked;
    const std::span<const std::uint8_t> indices(buffer.get(), frameBytes);
    if (tracked)
        display.showFrame(indices, changes);
    else
        display.showFrame(indices);
    changes = FrameChanges();
    tracked = false;
}

void Screen::release() {
    buffer.reset();
    drawingShown = false;
    // createScreen() does not clear these, so areas noted for the freed buffer would otherwise
    // limit the first frame of a new one.
    changes = FrameChanges();
    tracked = false;
}

}  // namespace tankrusch

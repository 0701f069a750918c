// SPDX-License-Identifier: GPL-3.0-or-later
// A display for tests and tools: keeps the last frame and palette it was given.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace tankrusch {

class MemoryDisplay final : public Display {
  public:
    void usePalette(const Palette& p) override {
        palette = p;
        ++paletteCount;
    }
    bool isActive() const override { return active; }
    using Display::showFrame;
    void showFrame(std::span<const std::uint8_t> indices, const FrameChanges& c) override {
        frame.assign(indices.begin(), indices.end());
        changes = c;
        ++frameCount;
    }

    Palette palette{};
    std::vector<std::uint8_t> frame;
    FrameChanges changes;  // what the last frame was said to change
    int frameCount = 0;
    int paletteCount = 0;
    bool active = true;
};

}  // namespace tankrusch

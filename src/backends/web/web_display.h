// SPDX-License-Identifier: GPL-3.0-or-later
// The frame on the page's <canvas>: the colour indices through the palette into RGBA, only
// where the frame changed, and put on the canvas, which the page scales by whole numbers
// with crisp pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace tankrusch {

class WebDisplay final : public Display {
  public:
    WebDisplay();

    void usePalette(const Palette& palette) override;
    bool isActive() const override;
    void showFrame(std::span<const std::uint8_t> indices, const FrameChanges& changes) override;

  private:
    void convert(std::span<const std::uint8_t> indices, FrameRect area);

    std::array<std::uint32_t, 256> colours{};  // RGBA in memory order, alpha opaque
    std::vector<std::uint32_t> pixels;         // the canvas's picture
    bool paletteChanged = true;
};

}  // namespace tankrusch

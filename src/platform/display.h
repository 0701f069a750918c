// SPDX-License-Identifier: GPL-3.0-or-later
// The display: where the 400 by 300 colour indices of the frame buffer appear through the
// 256-colour palette.
//
// Called by the Screen only: usePalette() when the palette is built or realized again,
// showFrame() once per pass of the main loop.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tankrusch {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 256>;

inline constexpr int displayWidth = 400;
inline constexpr int displayHeight = 300;

class Display {
  public:
    virtual ~Display() = default;

    // The palette through which later frames are shown.
    virtual void usePalette(const Palette& palette) = 0;

    // False while the game window is not the active one; the Screen then presents nothing.
    virtual bool isActive() const = 0;

    // Shows one frame: displayWidth * displayHeight indices, top row first. The indices are
    // copied before showFrame() returns.
    virtual void showFrame(std::span<const std::uint8_t> indices) = 0;
};

}  // namespace tankrusch

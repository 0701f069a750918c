// SPDX-License-Identifier: GPL-3.0-or-later
// Screen: the frame buffer of 400 by 300 colour indices in which every frame is composed, and
// the 256-colour palette from bitmap resource 139 that gives the indices their colours.
//
// One per process. The object exists from start-up so that games can refer to it; the frame
// buffer exists from createScreen() until release().
#pragma once

#include <cstdint>
#include <memory>

#include "platform/display.h"
#include "platform/resources.h"

namespace tankrusch {

inline constexpr int paletteBitmapId = 139;

class Screen {
  public:
    static constexpr int width = displayWidth;
    static constexpr int height = displayHeight;
    static constexpr int frameBytes = width * height;

    Screen(const Resources& resources, Display& display);
    ~Screen();

    // Builds the palette from resource 139, realizes it and creates the frame buffer, all
    // zero. False, and no frame buffer, when the palette bitmap is missing or unreadable.
    bool createScreen();

    // Hands the palette to the display again (the window is about to get the focus).
    void realizePalette();

    // Shows the frame buffer, unless there is none or the window is not active. What was noted
    // meanwhile is kept for the next present() that shows: frames are drawn whether shown
    // or not, and the display compares against the frame it showed last. The first drawn frame
    // is shown even to a window that is not active: a desktop that never activates a window
    // (a kiosk compositor, a window opened behind another) would otherwise show it black.
    void present();
    // What whoever draws says it changed in the frame buffer since the last present(), so that
    // the display looks only there. Until the first note after a present() the display is
    // told that anything may have changed: writing the buffer without noting stays correct.
    void noteChanged(FrameRect area) {
        tracked = true;
        changes.add(area);
    }

    // Releases the frame buffer (teardown); nothing presents any more.
    void release();

    // Pixel (x, y) is byte y * 400 + x; nullptr while there is no frame buffer.
    std::uint8_t* frameBuffer() { return buffer.get(); }
    const Palette& palette() const { return colours; }

  private:
    const Resources& resources;
    Display& display;
    Palette colours{};
    std::unique_ptr<std::uint8_t[]> buffer;
    FrameChanges changes;
    bool tracked = false;
    bool drawingShown = false;  // a frame with something drawn in it reached the display
};

}  // namespace tankrusch

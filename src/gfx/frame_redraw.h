// SPDX-License-Identifier: GPL-3.0-or-later
// FrameRedraw: what the last frame drew over its background, kept until the next frame, so
// that the next one puts the background back only there instead of over the whole screen.
//
// A frame is the background, then everything drawn over it. The frame buffer keeps the last
// frame, so wherever that frame drew nothing the background is already in place; restoring it
// inside the rectangles drawn last time gives exactly the bytes of restoring it everywhere,
// with the same rule for transparent background pixels. That holds only while this is the
// only writer of the buffer: the first frame into a buffer is drawn whole, and whoever else
// writes into it (or changes the background) calls redrawAll().
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace tankrusch {

class Image;
class Screen;
class ScreenImage;

class FrameRedraw {
  public:
    // Puts the background back where the last frame drew (everywhere when that is unknown)
    // and notes every drawing onto `image` from now until finish().
    void begin(ScreenImage& image, const Image& background);
    // Stops noting and tells the screen where this frame may differ from the last one.
    void finish(ScreenImage& image, Screen& screen);
    // The next frame is drawn whole.
    void redrawAll() { drawnInto = nullptr; }

    // What the frame drew (clipped to it), in drawing order.
    const std::vector<FrameRect>& drawn() const { return current; }
    // Whether the last begin() restored the whole background.
    bool wasWhole() const { return whole; }

  private:
    std::vector<FrameRect> previous;
    std::vector<FrameRect> current;
    const std::uint8_t* drawnInto = nullptr;  // the buffer that `current` describes
    bool whole = true;
};

}  // namespace tankrusch

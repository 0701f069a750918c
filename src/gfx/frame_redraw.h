// SPDX-License-Identifier: GPL-3.0-or-later
// FrameRedraw: a frame drawn only where it differs from the one before.
//
// A frame is the background and then a list of drawings over it. The frame buffer keeps the
// last frame, so only where a drawing of the last list is not in the new one, or one of the
// new list was not in the last, can a pixel differ. Inside those rectangles the background is
// put back and the new list drawn again, clipped to them and in order; everywhere else the
// pixels already are what drawing everything whole would give, with the same rule for
// transparent background pixels. Drawings are matched in list order, so a pixel outside the
// rectangles is covered by the same drawings in the same order in both frames.
//
// That holds only while this is the only writer of the buffer: the first frame into a buffer
// is drawn whole, and whoever else writes into it (or changes the background) calls
// redrawAll(). A source image changed in between is a different drawing (its version).
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/image.h"

namespace tankrusch {

class Screen;
class ScreenImage;

class FrameRedraw {
  public:
    // Starts a frame: from now until finish() drawing onto `image` is only listed.
    void begin(ScreenImage& image);
    // Draws the frame listed since begin() over `background` where it differs from the
    // last one, and tells the screen where that is.
    void finish(ScreenImage& image, const Image& background, Screen& screen);
    // The next frame is drawn whole.
    void redrawAll() { drawnInto = nullptr; }

    // Whether the last finish() drew the whole frame.
    bool wasWhole() const { return whole; }
    // Where the last finish() found the frame different from the one before (nothing when it
    // did not know the one before).
    const std::vector<FrameRect>& changedAreas() const { return changes; }

  private:
    // Fills `changes` with the areas of the drawings of one list that the other lacks.
    void compareLists();

    std::vector<DrawOp> previous;
    std::vector<DrawOp> current;
    std::vector<FrameRect> changes;
    std::int64_t changedBytes = 0;                // the sum of the areas in `changes`
    const std::uint8_t* drawnInto = nullptr;      // the buffer that `current` was drawn into
    const std::uint8_t* lastDrawnInto = nullptr;  // the same for `previous`, while drawing
    bool whole = true;
};

}  // namespace tankrusch

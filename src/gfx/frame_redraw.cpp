// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/frame_redraw.h"

#include <cstddef>

#include "gfx/screen.h"
#include "gfx/screen_image.h"

namespace tankrusch {

namespace {

bool inside(const FrameRect& inner, const FrameRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Whether rectangle i of `from` lies inside one of `within`. Most of a frame is drawn where
// it was drawn before, in the same order; new sprites join at the front, so the rectangle at
// the same distance from the end is tried first.
bool covered(const std::vector<FrameRect>& from, std::size_t i,
             const std::vector<FrameRect>& within) {
    const std::size_t fromEnd = from.size() - i;
    if (fromEnd <= within.size() && inside(from[i], within[within.size() - fromEnd])) return true;
    for (const FrameRect& r : within)
        if (inside(from[i], r)) return true;
    return false;
}

}  // namespace

void FrameRedraw::begin(ScreenImage& image, const Image& background) {
    previous.swap(current);
    current.clear();
    whole = !drawnInto || drawnInto != image.pixels;
    if (whole) {
        image.blit(background, 0, 0);
    } else {
        for (const FrameRect& r : previous) image.blitArea(background, r);
    }
    image.drawnAreas = &current;
}

void FrameRedraw::finish(ScreenImage& image, Screen& screen) {
    image.drawnAreas = nullptr;
    drawnInto = image.pixels;
    // Nothing was drawn without a frame buffer, and nothing is to be said about it.
    if (!drawnInto) return;
    if (whole) {
        screen.noteChanged({0, 0, image.width, image.height});
        return;
    }
    // The union of what was put back and what was drawn; a rectangle drawn again in the same
    // place is noted once, which keeps a field of standing boxes within the display's list.
    for (const FrameRect& r : current) screen.noteChanged(r);
    for (std::size_t i = 0; i < previous.size(); ++i)
        if (!covered(previous, i, current)) screen.noteChanged(previous[i]);
}

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/frame_redraw.h"

#include <cstddef>

#include "gfx/screen.h"
#include "gfx/screen_image.h"

namespace tankrusch {

namespace {

// Past these, drawing the frame whole costs less than drawing the changes: every change
// tests every drawing, and the background is put back wherever they lie.
constexpr std::size_t maxChangeTests = 4096;
constexpr std::int64_t maxChangedBytes = Screen::frameBytes / 2;

}  // namespace

void FrameRedraw::begin(ScreenImage& image) {
    previous.swap(current);
    current.clear();
    // Unknown until finish(): a frame left unfinished drew nothing of its list.
    lastDrawnInto = drawnInto;
    drawnInto = nullptr;
    image.deferred = &current;
}

void FrameRedraw::finish(ScreenImage& image, const Image& background, Screen& screen) {
    image.deferred = nullptr;
    const bool known = lastDrawnInto && lastDrawnInto == image.pixels;
    drawnInto = image.pixels;
    whole = true;
    changes.clear();
    changedBytes = 0;
    // Nothing is drawn without a frame buffer, and nothing is to be said about it.
    if (!drawnInto) return;
    if (known) {
        compareLists();
        whole = changes.size() * current.size() > maxChangeTests || changedBytes > maxChangedBytes;
    }

    const FrameRect everything{0, 0, image.width, image.height};
    if (whole) {
        image.blit(background, 0, 0);
        for (const DrawOp& op : current) image.replay(op, everything);
    } else {
        for (const FrameRect& area : changes) {
            image.blitArea(background, area);
            // Tested here, where it inlines: most drawings lie outside any one change.
            for (const DrawOp& op : current)
                if (!op.area.intersected(area).isEmpty()) image.replay(op, area);
        }
    }

    if (!known) {
        screen.noteChanged(everything);
        return;
    }
    // Noted even when there are none: a frame with nothing noted may differ anywhere.
    screen.noteChanged({});
    for (const FrameRect& area : changes) screen.noteChanged(area);
}

void FrameRedraw::compareLists() {
    auto changed = [this](const FrameRect& area) {
        changes.push_back(area);
        changedBytes += std::int64_t{area.width} * area.height;
    };
    // One pass in order: a drawing gone from the list, one new in it, or one replaced by
    // another (a sprite moved, a digit changed) is a change; equal ones are passed over.
    const std::size_t was = previous.size(), is = current.size();
    std::size_t i = 0, j = 0;
    while (i < was && j < is) {
        if (previous[i] == current[j]) {
            ++i, ++j;
        } else if (i + 1 < was && previous[i + 1] == current[j]) {
            changed(previous[i++].area);
        } else if (j + 1 < is && previous[i] == current[j + 1]) {
            changed(current[j++].area);
        } else {
            changed(previous[i].area);
            if (!(current[j].area == previous[i].area)) changed(current[j].area);
            ++i, ++j;
        }
    }
    for (; i < was; ++i) changed(previous[i].area);
    for (; j < is; ++j) changed(current[j].area);
}

}  // namespace tankrusch

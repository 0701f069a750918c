// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/screen_image.h"

#include "gfx/screen.h"

namespace tankrusch {

ScreenImage::ScreenImage(int w, int h) : Image(Unframed{}, 0, 0) {
    // No buffer of its own: the frame buffer is borrowed at the first attach().
    width = w;
    height = h;
    borrowed = true;
}

// The frame buffer is borrowed, so the base destructor leaves it alone.
ScreenImage::~ScreenImage() = default;

void ScreenImage::attach(Screen& screen) {
    if (attached || !screen.frameBuffer()) return;
    pixels = screen.frameBuffer();
    attached = true;
}

}  // namespace tankrusch

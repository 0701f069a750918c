// SPDX-License-Identifier: GPL-3.0-or-later
// ScreenImage: the frame being composed. Its pixels are the Screen's frame buffer, borrowed
// from the first attach() on; until then it has none and drawing onto it changes nothing.
#pragma once

#include "gfx/image.h"

namespace tankrusch {

class Screen;

class ScreenImage final : public Image {
  public:
    ScreenImage(int width, int height);
    ~ScreenImage() override;

    // The first call with a screen that has a frame buffer borrows it; later calls do nothing.
    // Attaching when drawing starts matters: a game's playfield is built before the Screen
    // has its frame buffer.
    void attach(Screen& screen);

    bool attached = false;
};

}  // namespace tankrusch

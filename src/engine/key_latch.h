// SPDX-License-Identifier: GPL-3.0-or-later
// KeyLatch: the presses and releases of the space bar and the four arrow keys, recorded by
// the window procedure and read at the game's own pace by the Keyboard.
//
// The window procedure only ever sets flags (keyDown/keyUp with a virtual key code); only the
// Keyboard clears them. It outlives every game: the run state holds it.
#pragma once

#include "platform/key_codes.h"

namespace tankrusch {

struct KeyLatch {
    bool spacePressed = false, spaceReleased = false;
    bool leftPressed = false, leftReleased = false;
    bool rightPressed = false, rightReleased = false;
    bool upPressed = false, upReleased = false;
    bool downPressed = false, downReleased = false;

    // Sets the key's pressed (or released) flag; any other key changes nothing.
    void keyDown(int virtualKey);
    void keyUp(int virtualKey);
};

}  // namespace tankrusch

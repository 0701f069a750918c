// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/key_latch.h"

namespace tankrusch {

// Leaves a waiting release untouched: a key let go and pressed again between two polls reads as up
// until a further press, such as an auto-repeat, arrives.
void KeyLatch::keyDown(int virtualKey) {
    switch (virtualKey) {
        case vk::space:
            spacePressed = true;
            break;
        case vk::left:
            leftPressed = true;
            break;
        case vk::right:
            rightPressed = true;
            break;
        case vk::up:
            upPressed = true;
            break;
        case vk::down:
            downPressed = true;
            break;
        default:
            break;
    }
}

// Records the release beside the press instead of clearing the press, so that Keyboard::poll()
// settles both flags together.
void KeyLatch::keyUp(int virtualKey) {
    switch (virtualKey) {
        case vk::space:
            spaceReleased = true;
            break;
        case vk::left:
            leftReleased = true;
            break;
        case vk::right:
            rightReleased = true;
            break;
        case vk::up:
            upReleased = true;
            break;
        case vk::down:
            downReleased = true;
            break;
        default:
            break;
    }
}

}  // namespace tankrusch

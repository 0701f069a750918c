// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/keyboard.h"

namespace tankrusch {

namespace {

// A released key is no longer pressed; the release itself is consumed.
void settle(bool& pressed, bool& released) {
    if (released) {
        released = false;
        pressed = false;
    }
}

}  // namespace

void Keyboard::poll() {
    KeyLatch& k = latch;
    settle(k.leftPressed, k.leftReleased);
    settle(k.rightPressed, k.rightReleased);
    settle(k.upPressed, k.upReleased);
    settle(k.downPressed, k.downReleased);
    settle(k.spacePressed, k.spaceReleased);

    horizontal = 0;
    vertical = 0;
    // Both arrows of a pair held: the second one tested (right, down) wins.
    if (k.leftPressed) horizontal = -1;
    if (k.rightPressed) horizontal = +1;
    if (k.upPressed) vertical = -1;
    if (k.downPressed) vertical = +1;
    fire = k.spacePressed;
}

void Keyboard::reset() {
    latch = KeyLatch{};
}

}  // namespace tankrusch

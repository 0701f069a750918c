// KeyLatch: the presses and releases of the space bar and the four arrow keys, recorded by
// the window procedure and read at the game's own pace by the Keyboard.
//
// The window procedure only ever sets flags (keyDown/keyUp with a virtual key code); only the
// Keyboard clears them. Process-wide: it outlives every game.
#pragma once

namespace tankrusch {

namespace vk {
inline constexpr int space = 0x20;
inline constexpr int left = 0x25;
inline constexpr int up = 0x26;
inline constexpr int right = 0x27;
inline constexpr int down = 0x28;
inline constexpr int f1 = 0x70;
}  // namespace vk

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

extern KeyLatch keyLatch;

}  // namespace tankrusch

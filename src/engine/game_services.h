// SPDX-License-Identifier: GPL-3.0-or-later
// What a game uses from outside, handed to the controller and each playfield: the platform
// services and the parts of the run state that outlive a game.
#pragma once

namespace tankrusch {

class Clock;
struct KeyLatch;
class Resources;
class SoundPlayer;
class Screen;

struct GameServices {
    Clock& clock;
    const Resources& resources;
    SoundPlayer& sound;
    Screen& screen;      // updateBeforeDraw() attaches the playfield's screen image to its buffer
    KeyLatch& keyLatch;  // filled by the window procedure, read by each game's keyboard
    bool& tamperFlag;    // raised by the counters' guard checks, lowered by each new game
};

}  // namespace tankrusch

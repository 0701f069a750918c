// The platform services a game uses, handed to the controller and each playfield.
#pragma once

namespace tankrusch {

class Clock;
class Resources;
class SoundPlayer;
class Screen;

struct GameServices {
    Clock& clock;
    const Resources& resources;
    SoundPlayer& sound;
    Screen& screen;  // render() attaches the playfield's screen image to its frame buffer
};

}  // namespace tankrusch

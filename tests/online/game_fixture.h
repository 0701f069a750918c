// A real game controller on headless services, for the dialog's flags and its clock.
#pragma once

#include "app/game_controller.h"
#include "gfx/screen.h"
#include "platform/embedded_resources.h"
#include "platform/headless/memory_display.h"
#include "platform/headless/recording_sound.h"
#include "platform/headless/virtual_clock.h"

namespace tankrusch::testing {

struct HeadlessGame {
    VirtualClock clock{50'000};
    EmbeddedResources resources;
    RecordingSound sound;
    MemoryDisplay display;
    Screen screen{resources, display};
    GameController controller{GameServices{clock, resources, sound, screen}};
};

}  // namespace tankrusch::testing

// A real GameController over headless services, for the dialog procedures to act on.
#pragma once

#include <gtest/gtest.h>

#include "app/game_controller.h"
#include "engine/game_services.h"
#include "gfx/screen.h"
#include "platform/headless/memory_display.h"
#include "platform/headless/memory_resources.h"
#include "platform/headless/recording_sound.h"
#include "platform/headless/virtual_clock.h"

namespace tankrusch {

class GameFixture : public ::testing::Test {
  protected:
    // The clock has run on since the last frame: a dialog was open for a while.
    void spendTimeInDialog() {
        controller.frameCount = 25;
        clock.advance(5000);
    }
    // No frames are owed: the next one is due now.
    bool frameClockRebased() {
        return controller.startTime ==
               clock.now() - GameController::frameLength * controller.frameCount;
    }

    VirtualClock clock{100000};
    MemoryResources resources;  // empty: every image falls back to its placeholder
    RecordingSound sound;
    MemoryDisplay display;
    Screen screen{resources, display};
    GameController controller{GameServices{clock, resources, sound, screen}};
};

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
// The shared headless game with its controller, as a test fixture for the dialog procedures.
#pragma once

#include <gtest/gtest.h>

#include "support/headless_game.h"

namespace tankrusch {

class GameFixture : public ::testing::Test, protected testing::ControlledGame {
  protected:
    GameFixture() : ControlledGame(100000) {}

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
};

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
// The window procedure of the game window: turns window messages into state the game reads
// at its own pace. Keys go into the KeyLatch, menu commands become controller requests or
// open web pages, focus realizes the palette again, closing the window ends the program.
// It never draws.
#pragma once

#include <cstdint>

#include "platform/game_window.h"

namespace tankrusch {

class MainLoop;

// Called by the main loop with each message it takes (never the quit message). Returns 0:
// every message the game window receives is handled here.
std::int32_t windowProcedure(MainLoop& shell, const WindowMessage& message);

// A menu command; commands that set controller requests do nothing without a controller.
void menuCommand(MainLoop& shell, int command);

}  // namespace tankrusch

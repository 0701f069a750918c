// SPDX-License-Identifier: GPL-3.0-or-later
// One simulated run of the game on a virtual clock: the controller and its screen, fed with
// script events, with sounds recorded instead of played and no dialogs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/game_controller.h"
#include "app/run_state.h"
#include "backends/headless/memory_display.h"
#include "backends/headless/recording_sound.h"
#include "backends/headless/virtual_clock.h"
#include "gfx/screen.h"
#include "script.h"

namespace tankrusch::sim {

class Simulation {
  public:
    // Builds the controller (and its first game) at clock value clockStart; building takes no
    // virtual time. The screen's frame buffer exists from the start, all zero.
    Simulation(const Resources& resources, std::uint32_t clockStart,
               std::vector<ScriptEvent> events = {});

    // Applies the events of the next tick, then runs the controller's tick().
    void runTick();

    std::uint64_t ticksRun() const { return nextTick; }
    // The 400 x 300 colour indices of the frame buffer.
    std::span<const std::uint8_t> frame();
    const Palette& palette() const { return screen.palette(); }
    // The sounds started during the last tick.
    const std::vector<int>& lastSounds() const { return sounds; }
    // The report of the last tick, one JSON object on one line (without the line break).
    std::string report();
    // The current game's record as the game made it: up to the end of the tick in which the
    // game was over, when it is. The real game asks whether to play again before it ticks once
    // more, so a record that goes on past that tick is one no game made, and replays refuse it.
    GameRecord recordOfGame() const;

    VirtualClock clock;
    RecordingSound sound;
    MemoryDisplay display;
    Screen screen;
    RunState run;  // its key latch takes the script's keys
    std::unique_ptr<GameController> controller;

  private:
    std::vector<ScriptEvent> events;
    std::size_t nextEvent = 0;
    std::uint64_t nextTick = 0;
    std::vector<int> sounds;
    std::vector<std::uint8_t> blank;  // the frame while the screen has no buffer
    // The record whose game over was seen, and how many ticks it then held.
    const GameRecord* overRecord = nullptr;
    std::uint64_t overTicks = 0;
};

}  // namespace tankrusch::sim

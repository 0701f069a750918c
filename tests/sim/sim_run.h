// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated game on the fixture resources, fed with a script in the simulation's format.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/game_fixture.h"
#include "objects/ball.h"
#include "objects/drop.h"
#include "objects/milk_box.h"
#include "objects/tank_truck.h"
#include "playfield/playfield.h"
#include "simulation.h"

namespace tankrusch::testing {

// Runs a simulated game from script text and gives tests short access to its state. SimRun parses
// the text and builds the simulation, tick() advances it, and the accessors follow the
// controller's current playfield on each call, so they stay right after a restart. A script file
// that cannot be opened reads as empty text.
inline std::string readScriptFile(const std::string& name) {
    std::ifstream in(std::string(TANKRUSCH_SOURCE_DIR) + "/tests/sim/scripts/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SimRun {
    explicit SimRun(const std::string& script, std::uint32_t clockStart = 0) {
        sim::ScriptResult parsed = sim::parseScript(script);
        // Not an ASSERT, because that returns from the function, which a constructor does not
        // permit.
        EXPECT_EQ(parsed.error, "");
        simulation = std::make_unique<sim::Simulation>(resources, clockStart, parsed.events);
    }

    void tick() { simulation->runTick(); }
    GameController& controller() { return *simulation->controller; }
    Playfield& game() { return *simulation->controller->playfield; }
    // Needs i below the ball count; the cast is unchecked and relies on balls holding nothing but
    // Ball objects.
    Ball& ball(std::int32_t i = 0) { return *static_cast<Ball*>(game().balls.at(i)); }
    bool soundStarted(int id) const {
        for (int s : simulation->lastSounds())
            if (s == id) return true;
        return false;
    }

    // Declared before simulation, so it is built first and destroyed last.
    MemoryResources resources = gameResources();
    std::unique_ptr<sim::Simulation> simulation;
};

}  // namespace tankrusch::testing

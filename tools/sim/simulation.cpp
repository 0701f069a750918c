// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation.h"

#include <utility>

#include "engine/key_latch.h"
#include "playfield/playfield.h"
#include "report.h"

namespace tankrusch::sim {

Simulation::Simulation(const Resources& resources, std::uint32_t clockStart,
                       std::vector<ScriptEvent> script)
    : clock(clockStart),
      screen(resources, display),
      events(std::move(script)),
      blank(Screen::frameBytes, 0) {
    screen.createScreen();
    controller = std::make_unique<GameController>(
        GameServices{clock, resources, sound, screen, run.keyLatch, run.tamperFlag});
}

std::span<const std::uint8_t> Simulation::frame() {
    std::uint8_t* buffer = screen.frameBuffer();
    if (!buffer) return blank;
    return {buffer, static_cast<std::size_t>(Screen::frameBytes)};
}

void Simulation::runTick() {
    for (; nextEvent < events.size() && events[nextEvent].tick <= nextTick; ++nextEvent) {
        const ScriptEvent& e = events[nextEvent];
        if (e.tick < nextTick) continue;
        switch (e.kind) {
            case ScriptEvent::Kind::keyDown:
                run.keyLatch.keyDown(e.key);
                break;
            case ScriptEvent::Kind::keyUp:
                run.keyLatch.keyUp(e.key);
                break;
            case ScriptEvent::Kind::f1:
                controller->restartRequested = true;
                break;
            case ScriptEvent::Kind::late:
                clock.advance(e.milliseconds);
                break;
        }
    }
    const std::size_t soundsBefore = sound.started.size();
    controller->tick();
    sounds.assign(sound.started.begin() + static_cast<std::ptrdiff_t>(soundsBefore),
                  sound.started.end());
    // Nobody else reads the recording: keep it from growing over a long run.
    sound.started.clear();
    ++nextTick;
    // The controller's own flag stays raised after a restart; the game's is the current one's.
    const GameRecord* record = controller->record.get();
    if (record && record != overRecord && controller->playfield &&
        controller->playfield->gameOver) {
        overRecord = record;
        overTicks = record->ticks();
    }
}

GameRecord Simulation::recordOfGame() const {
    const GameRecord& record = *controller->record;
    if (&record != overRecord) return record;
    return record.firstTicks(overTicks);
}

std::string Simulation::report() {
    const GameController& c = *controller;
    TickFacts facts;
    facts.tick = static_cast<std::int64_t>(nextTick) - 1;
    facts.clock = clock.now();
    facts.frameCount = c.frameCount;
    facts.drawn = c.drewLastTick;
    facts.gameOver = c.gameOver;
    facts.tamper = run.tamperFlag;
    return reportTick(facts, c.playfield.get(), sounds, frame());
}

}  // namespace tankrusch::sim

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game_controller.h"

#include <new>

#include "gfx/screen.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "playfield/playfield.h"

namespace tankrusch {

GameController::GameController(const GameServices& s) : services(s) {
    busy = true;
    quitRequested = gameOver = openInfoDialog = restartRequested = false;
    askPlayAgain = askRegister = openRegisterDialog = false;
    newPlayfield();
    tickTime = startTime = services.clock.now();
    frameCount = 0;
    busy = false;
}

GameController::~GameController() = default;

void GameController::newPlayfield() {
    playfield.reset();
    try {
        record = std::make_shared<GameRecord>();
        playfield = std::make_unique<Playfield>(services);
    } catch (const std::bad_alloc&) {
        // Out of memory while building: the controller carries on without a game, as the
        // main loop does without a controller.
        playfield.reset();
    }
}

// The steering is all an update reads from outside the game: what the truck's poll of the
// keyboard left. Everything else it reads is the game's own state.
void GameController::recordUpdate() {
    const Keyboard& k = playfield->keyboard;
    record->addUpdate({k.fire, static_cast<std::int8_t>(k.horizontal)});
}

void GameController::waitForFrame() {
    const std::uint32_t due = frameLength * static_cast<std::uint32_t>(frameCount);
    // Unsigned differences: the schedule survives the wrap of the millisecond clock.
    while (services.clock.now() - startTime < due) services.clock.sleepUntil(startTime + due);
}

void GameController::tick() {
    // Nothing inside a tick dispatches messages, so this means a broken main loop.
    if (busy) fatalError("tick() while a tick is in progress", "Error");
    busy = true;
    drewLastTick = false;

    const std::uint32_t afterSleep = services.clock.now() + tickSleep;
    const std::uint32_t due = frameLength * static_cast<std::uint32_t>(frameCount);
    if (due > afterSleep - startTime) {
        // The frame is due after the tick's sleep: the sleep lies within the wait, and one
        // wake-up at the due millisecond does both. tickTime is what the clock reads after
        // the sleep.
        tickTime = afterSleep;
    } else {
        services.clock.sleep(tickSleep);
        tickTime = services.clock.now();
    }
    waitForFrame();

    if (restartRequested) {
        newPlayfield();
        tickTime = startTime = services.clock.now();
        frameCount = 0;
        restartRequested = false;
    }

    if (playfield) {
        playfield->update();
        recordUpdate();
        // Started before this frame was due: on time, so it is drawn. Frame 0 never is.
        if (frameLength * static_cast<std::uint32_t>(frameCount) > tickTime - startTime) {
            playfield->updateBeforeDraw();
            recordUpdate();
            // Drawn also while nothing shows it (the window minimised or not the active one):
            // only the present is left out then, so the first one after a restore shows the
            // frame drawn last, however late the ticks after it are. Drawing a frame that
            // differs little from the last costs little.
            playfield->draw();
            drewLastTick = true;
        }
        if (playfield->gameOver) gameOver = true;
    }

    if (record) record->endTick();
    busy = false;
    // Wraps like the clock instead of overflowing, after years of frames.
    frameCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(frameCount) + 1);
}

void GameController::resumeTiming() {
    startTime = services.clock.now() - frameLength * static_cast<std::uint32_t>(frameCount);
}

}  // namespace tankrusch

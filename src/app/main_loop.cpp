// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_loop.h"

#include <new>

#include "app/information_dialog.h"
#include "app/question_dialog.h"
#include "app/registration_dialog.h"
#include "app/window_procedure.h"
#include "engine/game_services.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fatal.h"
#include "platform/game_window.h"
#include "playfield/playfield.h"

namespace tankrusch {

MainLoop::MainLoop(const ShellServices& services)
    : services(services), frame(services.resources, services.display) {}

MainLoop::~MainLoop() = default;

void MainLoop::startUp() {
    // The first game is built before any window or frame buffer exists; its screen image
    // attaches to the frame buffer only when it first draws.
    try {
        GameServices gameServices{services.clock, services.resources, services.sound,
                                  frame,          state.keyLatch,     state.tamperFlag};
        game = std::make_unique<GameController>(gameServices);
    } catch (const std::bad_alloc&) {
        game.reset();  // the loop then runs without a game and only pumps messages
    }

    services.window.open();

    if (!frame.createScreen()) {
        // The palette bitmap is compiled into the program; without it nothing can be shown.
        fatalError("Palettbilden 139 saknas i programmet.", "Telvo Tankrusch!");
    }
}

int MainLoop::run() {
    while (pass()) {
    }
    return quitCode;
}

bool MainLoop::pass() {
    if (GameController* controller = game.get()) {
        // A best score above the one last offered is offered once; every other game over
        // goes straight to the play-again question. The offer keeps the play time and record
        // captured with the best score: the game that ends here may be a worse one after it
        // (the best game left with F1), and even the best game's own time at its end would no
        // longer match the ticks of its record. A tamper flag raised since marks it all the
        // same.
        bool over = controller->gameOver;
        if (over && state.BestScore.get() > state.offeredScore) {
            state.offeredScore = state.BestScore.get();
            if (state.tamperFlag) state.bestScoreTampered = true;
            controller->askRegister = true;
        } else if (over) {
            controller->askPlayAgain = true;
        }

        openDialogs(*controller);

        services.window.beginPaint();
        controller->tick();
        frame.present();
        services.window.endPaint();

        captureBestScore(*controller);

        if (services.window.pollF1()) controller->restartRequested = true;
        if (controller->quitRequested) teardown();
    }

    if (services.window.peekMessage()) {
        WindowMessage message = services.window.takeMessage();
        if (message.kind == WindowMessage::Kind::quit) {
            quitCode = message.value;
            return false;
        }
        windowProcedure(*this, message);
    }
    return true;
}

// The order lets one pass chain the dialogs: "Ja" to the register question opens the
// registration dialog right after it, "Nej" leads to the play-again question.
void MainLoop::openDialogs(GameController& controller) {
    if (controller.askRegister) {
        QuestionDialog question(controller);
        services.dialogs.run(QuestionDialog::dialogTemplate(), question);
        controller.askRegister = false;
    }
    if (controller.openRegisterDialog) {
        RegistrationDialog registration(controller, state, services.submitter, services.browser,
                                        services.clock);
        services.dialogs.run(RegistrationDialog::dialogTemplate(), registration);
        controller.openRegisterDialog = false;
    }
    if (controller.askPlayAgain) {
        QuestionDialog question(controller);
        services.dialogs.run(QuestionDialog::dialogTemplate(), question);
        controller.askPlayAgain = false;
    }
    if (controller.openInfoDialog) {
        InformationDialog information(controller, state.infoTextIndex);
        services.dialogs.run(InformationDialog::dialogTemplate(), information);
        controller.openInfoDialog = false;
    }
}

void MainLoop::captureBestScore(GameController& controller) {
    if (!controller.playfield) return;
    std::int32_t score = controller.playfield->score.get();
    if (score > state.BestScore.get()) {
        state.BestScore.set(score);
        // The play time and the record's ticks are taken together, right after the tick whose
        // updates raised the score: tick n (from 0) never ends before its frame was due at
        // 40 n ms, so the time is at least 40 (ticks - 1) ms, and beyond that only by how
        // late this tick ran.
        state.bestScoreTime = sinceStart(controller);
        state.bestScoreTampered = state.tamperFlag;
        // Up to the end of this tick: the score after its last update is the best score.
        const bool complete = controller.record && !controller.record->full();
        state.bestScoreRecord = complete ? controller.record : nullptr;
        state.bestScoreTicks = complete ? controller.record->ticks() : 0;
        // A new best score is a new submission: its client facts are measured anew.
        state.highScoreRecord.clientFacts.reset();
    }
}

std::int32_t MainLoop::sinceStart(const GameController& controller) {
    return static_cast<std::int32_t>(services.clock.now() - controller.startTime);
}

void MainLoop::teardown() {
    if (game) {
        // Nothing inside a tick dispatches messages, so this is a programming error.
        if (game->busy)
            fatalError("Internt fel: programmet avslutas mitt i en tick.", "Telvo Tankrusch!");
        game.reset();
    }
    frame.release();
    services.window.postQuit(0);
}

}  // namespace tankrusch

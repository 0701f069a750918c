// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_procedure.h"

#include "app/game_controller.h"
#include "app/information_texts.h"
#include "app/main_loop.h"
#include "app/menu.h"
#include "platform/browser.h"
#include "protocol/web_address.h"

namespace tankrusch {

// Runs after the pass has finished its tick and painting, so a change made here is first seen by
// the game or the dialogs on a later pass.
std::int32_t windowProcedure(MainLoop& shell, const WindowMessage& message) {
    switch (message.kind) {
        case WindowMessage::Kind::keyDown:
            // Only latched here; the game's keyboard reads the flag at its own pace.
            shell.runState().keyLatch.keyDown(message.value);
            break;
        case WindowMessage::Kind::keyUp:
            shell.runState().keyLatch.keyUp(message.value);
            break;
        case WindowMessage::Kind::command:
            menuCommand(shell, message.value);
            break;
        case WindowMessage::Kind::close:
            // Destroys the game at once, but the loop runs on until it takes the quit message that
            // teardown posts.
            shell.teardown();
            break;
        case WindowMessage::Kind::focusIn:
            shell.screen().realizePalette();
            break;
        case WindowMessage::Kind::quit:
            break;  // taken by the main loop itself
    }
    return 0;
}

namespace {

void showInformation(MainLoop& shell, std::int32_t textIndex) {
    // The index is stored even without a controller, but only the controller's flag makes the main
    // loop open the dialog.
    shell.runState().infoTextIndex = textIndex;
    if (GameController* controller = shell.controller()) controller->openInfoDialog = true;
}

}  // namespace

void menuCommand(MainLoop& shell, int id) {
    // Null after teardown or when the first game could not be built, so each use below is tested.
    GameController* controller = shell.controller();
    switch (id) {
        case command::newGame:
            if (controller) controller->restartRequested = true;
            break;
        case command::gameRules:
            showInformation(shell, gameRulesText);
            break;
        case command::quit:
            shell.teardown();
            break;
        case command::competitionRules:
            showInformation(shell, competitionRulesText);
            break;
        case command::aboutPortal:
            showInformation(shell, portalText);
            break;
        case command::registerScore:
            // Goes straight to the registration dialog without the yes/no question, whatever the
            // best score is, even 0.
            if (controller) controller->openRegisterDialog = true;
            break;
        case command::challengeFriends:
            // The web commands go directly to the browser and leave the game's state untouched.
            shell.browser().open(portalAddress("/index2.htm"));
            break;
        case command::sponsorHome:
            shell.browser().open(sponsorAddress("/"));
            break;
        case command::portalHome:
            shell.browser().open(portalAddress("/"));
            break;
        default:
            break;
    }
}

}  // namespace tankrusch

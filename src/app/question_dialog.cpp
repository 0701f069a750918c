// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/question_dialog.h"

#include "app/game_controller.h"

namespace tankrusch {

QuestionDialog::QuestionDialog(GameController& controller) : controller(controller) {}

// The lambda runs on the first call only; later calls return a reference to the same static
// template.
const DialogTemplate& QuestionDialog::dialogTemplate() {
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.resourceId = 135;
        t.width = 142;
        t.height = 53;
        t.systemMenu = true;
        // clang-format off
        t.controls = {
            {.id = yesButton, .kind = ControlKind::defaultPushButton, .text = "Ja",
             .x = 7, .y = 32, .width = 50, .height = 14, .tabStop = true},
            {.id = noButton, .kind = ControlKind::pushButton, .text = "Nej",
             .x = 85, .y = 32, .width = 50, .height = 14, .tabStop = true},
            {.id = questionText, .kind = ControlKind::edit, .text = "",
             .x = 7, .y = 7, .width = 122, .height = 22,
             .readOnly = true, .autoHorizontalScroll = true},
        };
        // clang-format on
        return t;
    }();
    return dialog;
}

// The role is read from the controller's flags at each message, and the dialog never clears
// askPlayAgain or askRegister itself: the main loop lowers them once the dialog has ended.
std::optional<ControlColours> QuestionDialog::onMessage(DialogWindow& dialog,
                                                        const DialogMessage& message) {
    dialog.emptyPaintCycleOnOwner();
    if (message.kind == DialogMessage::Kind::init) {
        // Register wins over play-again when both are asked: its text is set last.
        if (controller.askPlayAgain) {
            dialog.setCaption("Spela Igen");
            dialog.setItemText(questionText, "Vill du spela igen?");
        }
        if (controller.askRegister) {
            dialog.setCaption("Registrera");
            dialog.setItemText(questionText, "Vill du skicka din highscore till Internet?");
        }
    } else if (message.kind == DialogMessage::Kind::command && message.id == yesButton) {
        if (controller.askPlayAgain) {
            // The main loop asks again on every pass that finds gameOver set, so it has to be
            // cleared together with the restart request.
            controller.restartRequested = true;
            controller.gameOver = false;
            controller.resumeTiming();
        }
        // The main loop tests openRegisterDialog right after this question returns, so the
        // registration dialog opens in the same pass.
        if (controller.askRegister) controller.openRegisterDialog = true;
        dialog.end(dialogDone);
    } else if (message.kind == DialogMessage::Kind::command && message.id == noButton) {
        // The play-again test comes first, so "no" to the register question sets
        // askPlayAgain only after it: the play-again question follows, not the end.
        if (controller.askPlayAgain) controller.quitRequested = true;
        // The main loop has not yet reached its askPlayAgain test when this question ends, so the
        // second question follows without a tick in between.
        if (controller.askRegister) controller.askPlayAgain = true;
        dialog.end(dialogDone);
    }
    // No message is answered with colours of its own.
    return std::nullopt;
}

}  // namespace tankrusch

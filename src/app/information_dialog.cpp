// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/information_dialog.h"

#include <string>

#include "app/game_controller.h"
#include "app/information_texts.h"

namespace tankrusch {

// Fills a text field from informationText() when the dialog opens, answers colour queries with
// fixed colours, and ends the dialog on OK. The layout is built once and shared by all instances.
// The controller is held by reference and must outlive the dialog.
InformationDialog::InformationDialog(GameController& controller, std::int32_t textIndex)
    : controller(controller), textIndex(textIndex) {}

const DialogTemplate& InformationDialog::dialogTemplate() {
    // Built by the lambda on the first call; the returned reference stays valid from then on.
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.resourceId = 129;
        t.caption = "Information";
        t.width = 263;
        t.height = 170;
        t.systemMenu = false;
        // clang-format off
        t.controls = {
            {.id = okButton, .kind = ControlKind::defaultPushButton, .text = "OK",
             .x = 105, .y = 149, .width = 50, .height = 14, .tabStop = true},
            {.id = textField, .kind = ControlKind::edit, .text = "",
             .x = 7, .y = 7, .width = 249, .height = 124, .tabStop = true,
             .readOnly = true, .multiLine = true, .sunkenEdge = true, .verticalScrollBar = true},
        };
        // clang-format on
        return t;
    }();
    return dialog;
}

std::optional<ControlColours> InformationDialog::onMessage(DialogWindow& dialog,
                                                           const DialogMessage& message) {
    dialog.emptyPaintCycleOnOwner();
    switch (message.kind) {
        case DialogMessage::Kind::init:
            dialog.setItemText(textField, std::string(informationText(textIndex)));
            break;
        case DialogMessage::Kind::command:
            // Only OK closes it; Esc (the cancel command) is ignored on purpose.
            if (message.id == okButton) {
                // Moves startTime so that the next frame is due now. Without it, a dialog open for
                // 60 s would leave the game 1500 frames behind, with late ticks updating but not
                // drawing until it caught up.
                controller.resumeTiming();
                dialog.end(dialogDone);
            }
            break;
        case DialogMessage::Kind::colourQuery:
            // Black on white behind the text, the rest of the field light grey.
            return ControlColours{
                .textBackground = {255, 255, 255}, .text = {0, 0, 0}, .brush = {192, 192, 192}};
    }
    // Only the colour query has an answer to give.
    return std::nullopt;
}

}  // namespace tankrusch

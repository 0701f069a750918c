// SPDX-License-Identifier: GPL-3.0-or-later
// The yes/no question (dialog 135) that the main loop raises between frames: "play again?"
// after a game has ended, or "send the best score?" after a new best score.
//
// It gives no result to its caller; it answers by setting the controller's request flags,
// which the main loop acts on once the dialog has ended. The role is read from the flags:
// askPlayAgain and/or askRegister (register wins when both are set).
#pragma once

#include "platform/dialogs.h"

namespace tankrusch {

class GameController;

class QuestionDialog final : public DialogProcedure {
  public:
    static constexpr int yesButton = okCommand;
    static constexpr int noButton = cancelCommand;
    static constexpr int questionText = 1000;

    explicit QuestionDialog(GameController& controller);

    // 142 x 53 units, empty caption, system menu (so a close box, sending "no").
    static const DialogTemplate& dialogTemplate();

    std::optional<ControlColours> onMessage(DialogWindow& dialog,
                                            const DialogMessage& message) override;

  private:
    GameController& controller;
};

}  // namespace tankrusch

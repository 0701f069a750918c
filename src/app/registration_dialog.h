// SPDX-License-Identifier: GPL-3.0-or-later
// RegistrationDialog: the procedure of dialog 131, where the player sends the best score of
// the run to the portal with an account (e-mail address and password).
//
// Opened by the main loop when the controller's openRegisterDialog is set. OK submits and
// acts on the reply (pages opened in the browser, another attempt, or the best score reset
// and the dialog ended); "Avbryt" ends it; "Ny användare" opens the sign-up page.
#pragma once

#include "app/game_controller.h"
#include "app/run_state.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "protocol/submitter.h"

namespace tankrusch {

class RegistrationDialog final : public DialogProcedure {
  public:
    static constexpr int okButton = okCommand;
    static constexpr int cancelButton = cancelCommand;
    static constexpr int newUserButton = 3;
    static constexpr int userNameField = 1003;
    static constexpr int passwordField = 1004;

    RegistrationDialog(GameController& controller, RunState& run, Submitter& submitter,
                       Browser& browser, Clock& clock);

    static const DialogTemplate& dialogTemplate();

    std::optional<ControlColours> onMessage(DialogWindow& dialog,
                                            const DialogMessage& message) override;

  private:
    void submitScore(DialogWindow& dialog);
    void openPage(const std::string& path);

    GameController& controller;
    RunState& run;
    HighScoreRecord& record;  // the run's
    Submitter& submitter;
    Browser& browser;
    Clock& clock;
    bool submitting = false;  // a submission is in flight
};

}  // namespace tankrusch

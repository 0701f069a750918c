// SPDX-License-Identifier: GPL-3.0-or-later
// The game's dialogs as HTML over the canvas, built from their templates at the dialog units'
// pixel sizes, with the game's own texts. run() is modal as the game expects: it returns only
// when the procedure ended the dialog, and meanwhile the game sleeps (Asyncify) while the page
// takes the clicks and keys of the dialog. No game tick runs meanwhile.
#pragma once

#include "platform/dialogs.h"
#include "web_game_window.h"

namespace tankrusch {

class WebDialogHost final : public DialogHost {
  public:
    explicit WebDialogHost(WebGameWindow& owner) : owner(owner) {}
    int run(const DialogTemplate& dialogTemplate, DialogProcedure& procedure) override;

  private:
    WebGameWindow& owner;
};

}  // namespace tankrusch

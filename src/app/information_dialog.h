// SPDX-License-Identifier: GPL-3.0-or-later
// The information dialog (dialog 129): one of the three fixed texts in a read-only,
// scrolling field, closed only through OK (Esc is ignored and there is no close box).
//
// Closing it re-bases the frame clock, so no frames are owed for the time it was open.
#pragma once

#include <cstdint>

#include "platform/dialogs.h"

namespace tankrusch {

class GameController;

class InformationDialog final : public DialogProcedure {
  public:
    static constexpr int okButton = okCommand;
    static constexpr int textField = 1000;

    // textIndex chooses the text (see information_texts.h); any other value leaves the
    // field empty.
    InformationDialog(GameController& controller, std::int32_t textIndex);

    // 263 x 170 units, caption "Information", no system menu.
    static const DialogTemplate& dialogTemplate();

    std::optional<ControlColours> onMessage(DialogWindow& dialog,
                                            const DialogMessage& message) override;

  private:
    GameController& controller;
    std::int32_t textIndex;
};

}  // namespace tankrusch

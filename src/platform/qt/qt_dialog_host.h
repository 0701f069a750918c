// The Qt dialog host: shows a DialogTemplate as a modal QDialog owned by the game window and
// feeds the template's DialogProcedure its messages.
//
// Called by the main loop (one run() per dialog it opens). Promises:
// - Controls are laid out from dialog units through the metrics of the dialog's font, the
//   rule of the original platform: one horizontal unit is a quarter of the font's average
//   character width, one vertical unit an eighth of its height. The template's bitmap font
//   does not exist here; the default sans-serif font at the template's point size is used.
// - Texts cross as Latin-1 bytes; CR LF shows as a line break. Typed text reads back as
//   Latin-1, a character outside it becoming '?', with CR LF line breaks.
// - Enter sends command 1 (the default button), Esc command 2, the close box command 2 where
//   the template has a system menu; a dialog without one has no close box.
// - Read-only edit fields ask the procedure for their colours before they are first drawn.
// - end(result) makes run() return result once the current message has been handled.
#pragma once

#include "platform/dialogs.h"

class QWidget;

namespace tankrusch {

class QtDialogHost : public DialogHost {
  public:
    explicit QtDialogHost(QWidget* owner);

    int run(const DialogTemplate& dialogTemplate, DialogProcedure& procedure) override;

  private:
    QWidget* owner;
};

}  // namespace tankrusch

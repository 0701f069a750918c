// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt dialog host: shows a DialogTemplate as a modal QDialog owned by the game window and
// feeds the template's DialogProcedure its messages.
//
// Called by the main loop (one run() per dialog it opens). Promises:
// - Controls are laid out from dialog units through the metrics of the dialog's font by the
//   classic dialog-unit rule: one horizontal unit is a quarter of the font's average
//   letter width, one vertical unit an eighth of its height. The templates' bitmap font does
//   not exist here; a font of Helvetica's proportions (Liberation Sans, else Nimbus Sans,
//   Helvetica or Arial) at the template's point size stands in, the default sans-serif when
//   none is installed.
// - Texts cross as Latin-1 bytes; CR LF shows as a line break (in a single-line field as a
//   space). Typed text reads back as Latin-1, a character outside it becoming '?', with CR LF
//   line breaks, cut to the characters asked for.
// - Focus starts at the first tab stop; Tab follows the template's order.
// - Enter sends the focused push button's id, otherwise the default button's (1); Esc sends
//   command 2; the close box sends command 2 where the template has a system menu, and a
//   dialog without one has no close box and ignores the window manager's close.
// - Read-only edit fields ask the procedure for their colours (ColourQuery) once, before the
//   dialog is first drawn; without an answer they take the dialog's background.
// - end(result) makes run() return result once the current message has been handled; the
//   procedure gets no message after it.
// - While the procedure is busy (setBusy) the wait cursor shows; a message that arrives
//   meanwhile is delivered after the current one, never nested inside it. While it waits
//   for an exchange (waitWhile) the events flow, so every window keeps drawing, and a
//   command that arrives is dropped.
// - Once no dialog is left open, the owner is activated again and takes the keyboard back.
// - emptyPaintCycleOnOwner() does nothing: the owner keeps showing its last frame by itself.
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

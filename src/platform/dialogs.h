// SPDX-License-Identifier: GPL-3.0-or-later
// Modal dialogs built from templates and driven by dialog procedures.
//
// The game's dialogs (question 135, information 129, registration 131) are described as data
// (DialogTemplate) and behave through a DialogProcedure that lives with the game code. A
// DialogHost shows a template modally and feeds its procedure messages; the procedure acts
// only through the narrow DialogWindow it is handed. The Qt host builds real widgets; tests
// use a fake host that records what the procedure did.
//
// Texts crossing this interface are Latin-1 bytes with CR LF line breaks, as the game holds
// them; the host converts for display and converts typed text back (a character outside
// Latin-1 becomes '?').
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"

namespace tankrusch {

// The commands of Enter (the default button's id, when it has none of its own) and of Esc or
// the close box.
inline constexpr int okCommand = 1;
inline constexpr int cancelCommand = 2;

// What the game's dialog procedures end with: they answer through flags, not results.
inline constexpr int dialogDone = 0;
// What a host returns for a dialog that never ended.
inline constexpr int dialogNotEnded = -1;

enum class ControlKind {
    pushButton,
    defaultPushButton,  // Enter sends its id as a command
    groupBox,
    edit,
};

struct DialogControl {
    int id = -1;  // -1: a control that sends nothing and is never addressed
    ControlKind kind = ControlKind::pushButton;
    std::string text;                         // Latin-1
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    bool tabStop = false;
    // Edit fields only:
    bool readOnly = false;
    bool multiLine = false;  // lines wrap at the field's width; CR LF breaks lines
    bool border = false;
    bool sunkenEdge = false;
    bool verticalScrollBar = false;
    bool autoHorizontalScroll = false;
    bool password = false;  // shows a mask character for every typed one
};

struct DialogTemplate {
    int resourceId = 0;
    std::string caption;        // Latin-1
    int width = 0, height = 0;  // dialog units
    std::string fontName = "MS Sans Serif";
    int pointSize = 8;
    bool systemMenu = false;  // with a system menu the dialog has a close box, sending command 2
    std::vector<DialogControl> controls;  // also the tab order
};

// What a dialog procedure may do to its dialog.
class DialogWindow {
  public:
    virtual ~DialogWindow() = default;
    virtual void setCaption(const std::string& latin1) = 0;
    virtual void setItemText(int controlId, const std::string& latin1) = 0;
    // The control's text, cut to its first maxChars characters.
    virtual std::string itemText(int controlId, int maxChars) const = 0;
    // Ends the modal loop once the current message has been handled.
    virtual void end(int result) = 0;
    // A wait cursor while the procedure blocks (a submission).
    virtual void setBusy(bool busy) = 0;
    // Returns once inFlight() is false, keeping the dialog and its owner drawn and the
    // events flowing meanwhile, while the procedure waits for an exchange that runs
    // elsewhere. A command given meanwhile is dropped, not kept for later: a second OK must
    // not send the score again.
    virtual void waitWhile(const std::function<bool()>& inFlight) = 0;
    // Invalidates, updates and validates the owner (game) window without drawing anything,
    // so that no paint request of it stays pending while the dialog runs.
    virtual void emptyPaintCycleOnOwner() = 0;
};

struct DialogMessage {
    enum class Kind {
        init,         // the dialog is about to be shown
        command,      // a button, Enter (the default button's id, 1) or Esc / close box (2)
        colourQuery,  // a read-only text control asks for its colours before drawing
    };
    Kind kind = Kind::init;
    int id = 0;  // the command, or the control asking for colours
};

struct ControlColours {
    Rgb textBackground;
    Rgb text;
    Rgb brush;  // paints the rest of the control
};

class DialogProcedure {
  public:
    virtual ~DialogProcedure() = default;
    // Colour queries may answer colours; every other message answers nothing.
    virtual std::optional<ControlColours> onMessage(DialogWindow& dialog,
                                                    const DialogMessage& message) = 0;
};

class DialogHost {
  public:
    virtual ~DialogHost() = default;
    // Shows the dialog modally and returns the result given to end(). No game tick runs
    // meanwhile.
    virtual int run(const DialogTemplate& dialogTemplate, DialogProcedure& procedure) = 0;
};

}  // namespace tankrusch

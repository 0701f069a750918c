// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_dialog_host.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "latin1.h"

namespace tankrusch {

namespace {

// How often the page is asked for a command while a dialog is open, in milliseconds.
constexpr unsigned commandPoll = 15;

// The dialog: "caption US width US height US closeBox US defaultId" then one record per
// control, "id US kind US x US y US width US height US flags US text" (fields separated by
// the unit separator 0x1F, records by the record separator 0x1E). Dialog units become pixels
// as for MS Sans Serif 8 at 96 dpi: a quarter of a 6-pixel average character across, an
// eighth of a 13-pixel line down.
// clang-format off
EM_JS(void, openDialog, (const char* description), {
    // No escapes in here: this Emscripten passes them to its metadata unescaped.
    const US = String.fromCharCode(31), RS = String.fromCharCode(30);
    const CRLF = String.fromCharCode(13, 10), LF = String.fromCharCode(10);
    const records = UTF8ToString(description).split(RS);
    const head = records[0].split(US);
    const ux = (units) => Math.round(units * 6 / 4) + "px";
    const uy = (units) => Math.round(units * 13 / 8) + "px";
    const overlay = document.createElement("div");
    overlay.className = "tankrusch-dialog";
    const frame = document.createElement("div");
    frame.className = "tankrusch-dialog-frame";
    frame.setAttribute("role", "dialog");
    frame.setAttribute("aria-modal", "true");
    const bar = document.createElement("div");
    bar.className = "tankrusch-dialog-caption";
    const caption = document.createElement("span");
    caption.textContent = head[0];
    bar.appendChild(caption);
    Module.tankruschCommands = [];
    const send = (id) => Module.tankruschCommands.push(id);
    if (head[3] === "1") {
        // Only a template with a system menu gets this button. It sends 2, the same command as
        // Escape, so the procedure cannot tell the two apart.
        const close = document.createElement("button");
        close.type = "button";
        close.className = "tankrusch-dialog-close";
        close.textContent = String.fromCharCode(215);  // the multiplication sign
        close.addEventListener("click", () => send(2));
        bar.appendChild(close);
    }
    const body = document.createElement("div");
    body.className = "tankrusch-dialog-body";
    body.style.width = ux(Number(head[1]));
    body.style.height = uy(Number(head[2]));
    let first = null;
    for (let i = 1; i < records.length; ++i) {
        const f = records[i].split(US);
        // The text is the last field and is joined again from index 7 on, so a unit separator
        // inside it does not cut it short.
        const id = Number(f[0]), kind = f[1], flags = f[6], text = f.slice(7).join(US);
        let element;
        if (kind === "button" || kind === "default") {
            element = document.createElement("button");
            element.type = "button";
            element.textContent = text;
            if (kind === "default") element.classList.add("tankrusch-default");
            element.addEventListener("click", () => send(id));
        } else if (kind === "group") {
            element = document.createElement("fieldset");
            const legend = document.createElement("legend");
            legend.textContent = text;
            element.appendChild(legend);
        } else if (flags.includes("m")) {
            element = document.createElement("textarea");
            // A textarea breaks lines with LF alone; controlText() turns them back into CR LF when
            // the text is read.
            element.value = text.split(CRLF).join(LF);
        } else {
            element = document.createElement("input");
            element.type = flags.includes("p") ? "password" : "text";
            element.value = text;
        }
        if (kind === "edit") {
            element.readOnly = flags.includes("r");
            element.spellcheck = false;
            element.autocomplete = "off";
        }
        // Without a tab stop the control leaves the Tab order but can still be clicked. A fieldset
        // takes no focus by itself and needs no such mark.
        if (!flags.includes("t") && kind !== "group") element.tabIndex = -1;
        // Focus goes to the first control in template order that has a tab stop and is not
        // read-only. Buttons have no readOnly property, so they qualify too.
        if (!first && flags.includes("t") && !element.readOnly) first = element;
        element.classList.add("tankrusch-control");
        // This is the key by which setControlText(), controlText() and setControlColours() find
        // the element again.
        element.dataset.control = String(id);
        // Positions are relative to the dialog body. Across, 50 units give 50 * 6 / 4 = 75 px;
        // down, 14 units give 22.75, rounded to 23 px.
        element.style.left = ux(Number(f[2]));
        element.style.top = uy(Number(f[3]));
        element.style.width = ux(Number(f[4]));
        element.style.height = uy(Number(f[5]));
        // Appending in template order also makes that the order in which Tab visits the controls.
        body.appendChild(element);
    }
    frame.addEventListener(
        "keydown", (event) => {
            if (event.key === "Enter" && event.target.tagName !== "BUTTON") {
                // Enter outside a button stands for the default button, in a textarea too, where
                // it therefore adds no line break. On a focused button it is left to the browser,
                // whose click sends that button's own id.
                event.preventDefault();
                send(Number(head[4]));
            } else if (event.key === "Escape") {
                event.preventDefault();
                send(2);
            }
            event.stopPropagation();
        });
    // clang-format on
    frame.appendChild(bar);
    frame.appendChild(body);
    overlay.appendChild(frame);
    (document.getElementById("tankrusch-game") || document.body).appendChild(overlay);
    (first || frame.querySelector("button") || frame).focus();
});

// clang-format off
EM_JS(int, takeCommand, (), {
    const commands = Module.tankruschCommands;
    return commands && commands.length ? commands.shift() : -1;
});
// clang-format on

// clang-format off
EM_JS(void, closeDialog, (), {
    for (const dialog of document.querySelectorAll(".tankrusch-dialog")) dialog.remove();
    Module.tankruschCommands = [];
    document.body.style.cursor = "";
});
// clang-format on

// clang-format off
EM_JS(void, setDialogCaption, (const char* text), {
    const caption = document.querySelector(".tankrusch-dialog-caption span");
    if (caption) caption.textContent = UTF8ToString(text);
});
// clang-format on

// clang-format off
EM_JS(void, setControlText, (int id, const char* text), {
    const element = document.querySelector('.tankrusch-dialog [data-control="' + id + '"]');
    if (!element) return;
    const value = UTF8ToString(text);
    const CRLF = String.fromCharCode(13, 10), LF = String.fromCharCode(10);
    if (element.tagName === "INPUT" || element.tagName === "TEXTAREA")
        element.value = value.split(CRLF).join(LF);
    else if (element.tagName === "FIELDSET")
        element.querySelector("legend").textContent = value;
    else
        element.textContent = value;
});
// clang-format on

// The control's text as UTF-8, in memory the caller frees.
// clang-format off
EM_JS(char*, controlText, (int id), {
    const element = document.querySelector('.tankrusch-dialog [data-control="' + id + '"]');
    let value = "";
    if (element) value = element.value !== undefined ? element.value : element.textContent;
    const CRLF = String.fromCharCode(13, 10), LF = String.fromCharCode(10);
    value = value.split(CRLF).join(LF).split(LF).join(CRLF);
    const size = lengthBytesUTF8(value) + 1;
    const memory = _malloc(size);
    stringToUTF8(value, memory, size);
    return memory;
});
// clang-format on

// clang-format off
EM_JS(void, setControlColours, (int id, int text, int background), {
    const element = document.querySelector('.tankrusch-dialog [data-control="' + id + '"]');
    if (!element) return;
    const css = (rgb) => "#" + (rgb >>> 0).toString(16).padStart(6, "0");
    element.style.color = css(text);
    element.style.backgroundColor = css(background);
});
// clang-format on

// clang-format off
EM_JS(void, setBusyCursor, (int busy), { document.body.style.cursor = busy ? "wait" : ""; });
// clang-format on

int rgbValue(const Rgb& c) {
    // Packs the colour as 0xRRGGBB, the form css() in setControlColours() expects: red 255, green
    // 128, blue 0 give 0xFF8000, hence "#ff8000".
    return (c.red << 16) | (c.green << 8) | c.blue;
}

// Writes the template as the single string openDialog() splits again. The order of the fields is a
// contract between the two: a field added or moved here must change its index there as well.
std::string describe(const DialogTemplate& t) {
    const char unit = '\x1f', record = '\x1e';
    // With no default push button in the template, Enter sends okCommand; with several, the last
    // one in the list wins.
    int defaultId = okCommand;
    for (const DialogControl& c : t.controls)
        if (c.kind == ControlKind::defaultPushButton) defaultId = c.id;
    std::string text = latin1ToUtf8(t.caption) + unit + std::to_string(t.width) + unit +
                       std::to_string(t.height) + unit + (t.systemMenu ? "1" : "0") + unit +
                       std::to_string(defaultId);
    for (const DialogControl& c : t.controls) {
        const char* kind = c.kind == ControlKind::pushButton          ? "button"
                           : c.kind == ControlKind::defaultPushButton ? "default"
                           : c.kind == ControlKind::groupBox          ? "group"
                                                                      : "edit";
        // One letter for each property that is set, in no order that matters, since the page only
        // tests whether a letter is included. With none set the field is empty but its separators
        // remain, so the text stays at index 7.
        std::string flags;
        if (c.tabStop) flags += 't';
        if (c.readOnly) flags += 'r';
        if (c.multiLine) flags += 'm';
        if (c.password) flags += 'p';
        // The record separator goes in front of each control, so the header is record 0 and no
        // empty record trails at the end.
        text += record + std::to_string(c.id) + unit + kind + unit + std::to_string(c.x) + unit +
                std::to_string(c.y) + unit + std::to_string(c.width) + unit +
                std::to_string(c.height) + unit + flags + unit + latin1ToUtf8(c.text);
    }
    return text;
}

// The procedure's handle on the open dialog. It holds no reference to the page's elements: each
// call looks them up by control id, so it is of use only between openDialog() and closeDialog().
class WebDialogWindow final : public DialogWindow {
  public:
    void setCaption(const std::string& latin1) override {
        setDialogCaption(latin1ToUtf8(latin1).c_str());
    }
    void setItemText(int controlId, const std::string& latin1) override {
        setControlText(controlId, latin1ToUtf8(latin1).c_str());
    }
    // An id with no element gives an empty string. The limit is applied after the conversion to
    // Latin-1, where one byte is one character, so it counts characters and cannot split one; a
    // negative maxChars means no limit. Line breaks count as two, CR and LF.
    std::string itemText(int controlId, int maxChars) const override {
        char* utf8 = controlText(controlId);
        std::string text = utf8ToLatin1(utf8);
        // controlText() took this memory with _malloc, so it is released here, after
        // utf8ToLatin1() has made its own copy.
        std::free(utf8);
        if (maxChars >= 0 && text.size() > static_cast<std::size_t>(maxChars))
            text.resize(static_cast<std::size_t>(maxChars));
        return text;
    }
    // Only records the result. The dialog stays on the page until the procedure returns and the
    // loop in run() sees the flag, so the procedure may still read its controls after this call.
    void end(int value) override {
        ended = true;
        result = value;
    }
    void setBusy(bool busy) override { setBusyCursor(busy ? 1 : 0); }
    // The page's events run while this sleeps (Asyncify); the commands they bring meanwhile
    // are taken and dropped, so that a second OK does not send the score again.
    void waitWhile(const std::function<bool()>& inFlight) override {
        while (inFlight()) {
            // Empties the whole queue on each pass; takeCommand() answers -1 once nothing is left.
            while (takeCommand() >= 0) {
            }
            emscripten_sleep(commandPoll);
        }
    }
    void emptyPaintCycleOnOwner() override {}

    // Kept apart from the result, so that any value, 0 or a negative one included, can end the
    // dialog.
    bool ended = false;
    int result = dialogNotEnded;
};

}  // namespace

// Shows the dialog and returns only when the procedure has called end(), with the value given
// there. The owner is modal from before the dialog appears until after it is gone.
int WebDialogHost::run(const DialogTemplate& dialogTemplate, DialogProcedure& procedure) {
    owner.setModal(true);
    openDialog(describe(dialogTemplate).c_str());
    WebDialogWindow window;
    // Sent once the controls are on the page, so the procedure can fill them in, and before any
    // command is taken. If it ends the dialog here, the command loop below is never entered.
    procedure.onMessage(window, {DialogMessage::Kind::init, 0});
    for (const DialogControl& c : dialogTemplate.controls) {
        // Only read-only edit fields are asked about, and once, after the init message: colours
        // that change later are not picked up.
        if (c.kind != ControlKind::edit || !c.readOnly) continue;
        if (auto colours = procedure.onMessage(window, {DialogMessage::Kind::colourQuery, c.id}))
            setControlColours(c.id, rgbValue(colours->text), rgbValue(colours->textBackground));
    }
    while (!window.ended) {
        // One command per pass, oldest first, with the flag checked in between: once a command
        // ends the dialog, those queued behind it are not delivered, and closeDialog() clears
        // them.
        const int command = takeCommand();
        if (command < 0) {
            // Clicks and keys reach the queue only while the program is suspended here; a loop
            // without this pause would block the page and wait for ever.
            emscripten_sleep(commandPoll);
            continue;
        }
        procedure.onMessage(window, {DialogMessage::Kind::command, command});
    }
    // This also resets the page's cursor, so a dialog ended while busy leaves no wait cursor
    // behind.
    closeDialog();
    owner.setModal(false);
    return window.result;
}

}  // namespace tankrusch

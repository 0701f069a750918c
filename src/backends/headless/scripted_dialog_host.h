// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog host for tests: runs a dialog procedure against a recorded, scriptable dialog
// instead of real widgets.
//
// ScriptedDialog plays the player's part on one dialog (type into a field, press a button,
// let a read-only field ask for its colours) and records what the procedure did to it.
// ScriptedDialogHost runs one queued script per run() and keeps a record of every dialog it
// showed, for tests of code that opens dialogs (the main loop).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

namespace tankrusch {

// What became of one dialog.
struct DialogRecord {
    int resourceId = 0;
    std::string caption;
    std::map<int, std::string> items;  // by control id, Latin-1
    bool ended = false;
    int result = dialogNotEnded;
    std::vector<bool> busyChanges;  // every setBusy() in order
    int emptyPaintCycles = 0;
    int messages = 0;  // messages delivered to the procedure
    int waits = 0;     // waitWhile() calls
};

class ScriptedDialog final : public DialogWindow {
  public:
    ScriptedDialog(const DialogTemplate& dialogTemplate, DialogProcedure& procedure)
        : procedure(procedure) {
        record.resourceId = dialogTemplate.resourceId;
        record.caption = dialogTemplate.caption;
        for (const DialogControl& control : dialogTemplate.controls) {
            if (control.id != -1) record.items[control.id] = control.text;
        }
    }

    // The dialog opens: the procedure gets its Init message.
    void open() { send({DialogMessage::Kind::init, 0}); }
    // A button, Enter (1), Esc or the close box (2).
    void command(int id) { send({DialogMessage::Kind::command, id}); }
    // A read-only field about to be drawn asks for its colours.
    std::optional<ControlColours> colourQuery(int controlId) {
        return send({DialogMessage::Kind::colourQuery, controlId});
    }
    // The player replaces a field's text.
    void type(int controlId, std::string latin1) { record.items[controlId] = std::move(latin1); }

    bool ended() const { return record.ended; }
    const std::string& text(int controlId) const {
        static const std::string none;
        auto it = record.items.find(controlId);
        return it == record.items.end() ? none : it->second;
    }

    void setCaption(const std::string& latin1) override { record.caption = latin1; }
    void setItemText(int controlId, const std::string& latin1) override {
        record.items[controlId] = latin1;
    }
    std::string itemText(int controlId, int maxChars) const override {
        if (maxChars <= 0) return {};
        return text(controlId).substr(0, static_cast<std::size_t>(maxChars));
    }
    void end(int result) override {
        record.ended = true;
        record.result = result;
    }
    void setBusy(bool busy) override { record.busyChanges.push_back(busy); }
    // The player's part while an exchange is in flight runs once, then the wait spins until
    // the exchange has ended.
    void waitWhile(const std::function<bool()>& inFlight) override {
        ++record.waits;
        if (duringWait) {
            auto script = std::move(duringWait);
            duringWait = nullptr;
            script(*this);
        }
        while (inFlight()) std::this_thread::yield();
    }
    void emptyPaintCycleOnOwner() override { ++record.emptyPaintCycles; }

    DialogRecord record;
    // What the player does while the next wait is in flight (presses OK again, say).
    std::function<void(ScriptedDialog&)> duringWait;

  private:
    // Like a closed window, an ended dialog gets no more messages.
    std::optional<ControlColours> send(const DialogMessage& message) {
        if (record.ended) return std::nullopt;
        ++record.messages;
        return procedure.onMessage(*this, message);
    }

    DialogProcedure& procedure;
};

class ScriptedDialogHost final : public DialogHost {
  public:
    // What the player does once a dialog has opened (after its Init).
    using Script = std::function<void(ScriptedDialog&)>;

    // Queues the script for the next dialog shown.
    void then(Script script) { scripts.push_back(std::move(script)); }

    // Opens the dialog, plays the next queued script (none: the player does nothing) and
    // returns the result given to end(). A real modal dialog that is never ended would block
    // for ever; here run() returns -1 and the record says it did not end.
    int run(const DialogTemplate& dialogTemplate, DialogProcedure& procedure) override {
        ScriptedDialog dialog(dialogTemplate, procedure);
        dialog.open();
        if (!scripts.empty()) {
            Script script = std::move(scripts.front());
            scripts.pop_front();
            script(dialog);
        }
        shown.push_back(dialog.record);
        return dialog.ended() ? dialog.record.result : dialogNotEnded;
    }

    std::vector<DialogRecord> shown;
    std::deque<Script> scripts;
};

}  // namespace tankrusch

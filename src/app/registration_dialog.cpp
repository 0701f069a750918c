// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/registration_dialog.h"

#include "protocol/web_address.h"

namespace tankrusch {

namespace {

// Latin-1 bytes: \xE4 is "ä", \xF6 is "ö".
constexpr char sendingText[] = "Skickar...";
// A hex escape runs on for as long as hex digits follow, so the letter after each \xF6 matters:
// "r" and "k" end it, while a letter from a to f would be taken into the number.
constexpr char retryText[] = "F\xF6rs\xF6k igen";

// The user name goes into a query: every byte but the unreserved ones is percent-encoded,
// so that no typed character can change the address. The portal decodes it to Latin-1.
std::string percentEncoded(const std::string& latin1) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : latin1) {
        // Plain char may be signed: without the cast, a byte such as 0xF6 could be negative and
        // index outside the digits below.
        auto b = static_cast<unsigned char>(c);
        bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                          (b >= '0' && b <= '9') || b == '-' || b == '_' || b == '.' || b == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            // High half first: "@" is 0x40 and becomes %40, "ö" is 0xF6 and becomes %F6.
            out += digits[b >> 4];
            out += digits[b & 0x0F];
        }
    }
    return out;
}

}  // namespace

// The main loop builds a new dialog for each opening, but record refers into the run state, so the
// account and the last reply outlive the dialog.
RegistrationDialog::RegistrationDialog(GameController& controller, RunState& run,
                                       Submitter& submitter, Browser& browser, Clock& clock)
    : controller(controller),
      run(run),
      record(run.highScoreRecord),
      submitter(submitter),
      browser(browser),
      clock(clock) {}

const DialogTemplate& RegistrationDialog::dialogTemplate() {
    // Built by the first call and shared by all later ones, so the returned reference stays valid.
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.resourceId = 131;
        t.caption = "Anm\xE4l din high-score";
        t.width = 196;
        t.height = 109;
        t.systemMenu = false;
        // clang-format off
        t.controls = {
            {.id = okButton, .kind = ControlKind::defaultPushButton, .text = "OK",
             .x = 7, .y = 88, .width = 50, .height = 14, .tabStop = true},
            {.id = cancelButton, .kind = ControlKind::pushButton, .text = "Avbryt",
             .x = 73, .y = 88, .width = 50, .height = 14, .tabStop = true},
            {.id = -1, .kind = ControlKind::groupBox, .text = "Anv\xE4ndarnamn (e-mailadress)",
             .x = 7, .y = 11, .width = 182, .height = 29},
            {.id = -1, .kind = ControlKind::groupBox, .text = "L\xF6senord",
             .x = 7, .y = 45, .width = 182, .height = 31},
            {.id = userNameField, .kind = ControlKind::edit, .text = "",
             .x = 11, .y = 21, .width = 171, .height = 12, .tabStop = true,
             .border = true, .autoHorizontalScroll = true},
            {.id = passwordField, .kind = ControlKind::edit, .text = "",
             .x = 11, .y = 56, .width = 171, .height = 12, .tabStop = true,
             .border = true, .autoHorizontalScroll = true, .password = true},
            {.id = newUserButton, .kind = ControlKind::pushButton, .text = "Ny anv\xE4ndare",
             .x = 139, .y = 88, .width = 50, .height = 14, .tabStop = true},
        };
        // clang-format on
        return t;
    }();
    return dialog;
}

std::optional<ControlColours> RegistrationDialog::onMessage(DialogWindow& dialog,
                                                            const DialogMessage& message) {
    dialog.emptyPaintCycleOnOwner();
    if (message.kind == DialogMessage::Kind::init) {
        dialog.setCaption("Registrera din po\xE4ng (" + std::to_string(run.BestScore.get()) + ")");
        dialog.setItemText(userNameField, record.userName);
        // waitWhile() keeps the dialog alive during a submission, so a second OK could otherwise
        // start another one inside the first.
        dialog.setItemText(passwordField, record.password);
    } else if (message.kind == DialogMessage::Kind::command && !submitting) {
        // While a submission is in flight no command counts: the reply decides what follows.
        switch (message.id) {
            case okButton:
                submitScore(dialog);
                break;
            case cancelButton:
                // The main loop tests askPlayAgain after this dialog has returned, so the question
                // follows in the same pass. With a game still running there is nothing to ask.
                if (controller.gameOver) controller.askPlayAgain = true;
                controller.resumeTiming();
                dialog.end(dialogDone);
                break;
            case newUserButton:
                openPage("/reg3.htm");
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

// Fills the run's record from the fields and the facts captured with the best score, waits for the
// exchange, then acts on the version and status the submitter left in that same record.
void RegistrationDialog::submitScore(DialogWindow& dialog) {
    // What was typed replaces the record's account at once, so that the next opening shows
    // it even when nothing is sent.
    record.userName = dialog.itemText(userNameField, HighScoreRecord::userNameLength);
    record.password = dialog.itemText(passwordField, HighScoreRecord::passwordLength);
    clock.sleep(10);
    // With either field empty nothing is sent, and the dialog stays open for another try.
    if (record.userName.empty() || record.password.empty()) return;

    record.highScore = run.BestScore.get();
    record.tamperMark = run.bestScoreTampered;
    record.playTime = run.bestScoreTime;
    // The guard check of that very get() may have raised the flag.
    if (run.tamperFlag) record.tamperMark = true;
    // The record is reused by every submission of the run, so a game left from an earlier one must
    // not go out with a score that has none.
    record.gameRecord.clear();
    if (run.bestScoreRecord) {
        // The shared record may have grown since the best score: if that came after 600 ticks and
        // the game ran on to 900, only the first 600 are sent. The tamper mark goes on this
        // separate object, as the shared record is const.
        GameRecord game = run.bestScoreRecord->firstTicks(run.bestScoreTicks);
        game.tampered = record.tamperMark;
        record.gameRecord = encodeGameRecord(game);
    }

    dialog.setItemText(okButton, sendingText);
    dialog.setBusy(true);
    // The exchange may run elsewhere; the dialog and the game window keep drawing meanwhile.
    submitting = true;
    // Returns only when the exchange is over, so the lambda's reference to the dialog stays valid
    // and the reply can be read straight afterwards.
    submitter.submitWhile(
        record, [&dialog](const std::function<bool()>& inFlight) { dialog.waitWhile(inFlight); });
    submitting = false;
    dialog.setBusy(false);

    // A reply version of 4 opens the page with gameid=4. The status is still examined afterwards,
    // so an accepted score is cleared in this case too.
    if (record.replyVersion > 3) {
        openPage("/version.htm?gameid=" + std::to_string(record.replyVersion));
        dialog.end(dialogDone);
    }
    // For an unknown user or a wrong password the dialog stays open with the best score untouched,
    // so OK sends it again with the corrected account.
    if (record.status == answer::unknownUser) {
        dialog.setItemText(okButton, retryText);
        openPage("/reg2.htm");
    } else if (record.status == answer::wrongPassword) {
        dialog.setItemText(okButton, retryText);
        openPage("/getpass.htm?mail=" + percentEncoded(record.userName));
    } else if (record.status == answer::accepted) {
        // Score, record and ticks are cleared together, since a best score of 0 has no record.
        // offeredScore stays: once 500 has been offered, a game over raises the question again
        // only above 500.
        run.BestScore.set(0);
        run.bestScoreRecord.reset();
        run.bestScoreTicks = 0;
        if (controller.gameOver) controller.askPlayAgain = true;
        dialog.end(dialogDone);
    }
}

// Nothing is encoded here, so a caller that puts typed text into the query must encode it first.
void RegistrationDialog::openPage(const std::string& path) {
    browser.open(portalAddress(path));
}

}  // namespace tankrusch

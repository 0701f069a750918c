// SPDX-License-Identifier: GPL-3.0-or-later
// The registration dialog's procedure, played through the scripted dialog host with a
// submitter that answers as told.
#include "app/registration_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "backends/headless/recording_browser.h"
#include "backends/headless/scripted_dialog_host.h"
#include "protocol/web_address.h"
#include "support/headless_game.h"

namespace tankrusch {
namespace {

// Answers every submission with the status (and, when set, the version) it is given, and
// keeps a copy of each record it was handed.
class AnsweringSubmitter final : public Submitter {
  public:
    // Records a copy first and then writes the reply into the caller's record, so the entries in
    // `sent` show what the dialog handed over, not the answer. A status other than 0 gives -2
    // back, and the status itself can be read only from the record.
    std::int32_t submit(HighScoreRecord& record) override {
        sent.push_back(record);
        record.status = status;
        // Without a version the record keeps the one it had, as after an exchange that brought no
        // reply. The tests on an earlier reply's version rest on this.
        if (version) record.replyVersion = *version;
        return status == 0 ? 0 : -2;
    }
    // Like a submitter whose exchange runs elsewhere: the caller waits through `wait`.
    std::int32_t submitWhile(HighScoreRecord& record, const WaitWhile& wait) override {
        // The condition is true on the first two calls and false on the third, so `wait` finds the
        // exchange unfinished at least once and the host gets a chance to run its `duringWait`
        // step.
        int polls = 0;
        wait([&polls] { return ++polls < 3; });
        // The record is copied only after the wait, so anything the player did meanwhile would
        // already show in it, and a nested submission would leave an entry of its own in `sent`.
        return submit(record);
    }
    std::int32_t status = 0;
    std::optional<std::int32_t> version;
    // Copies, not references: the dialog reuses one record for all attempts, and a test compares
    // the first attempt with the second.
    std::vector<HighScoreRecord> sent;
};

constexpr int ok = RegistrationDialog::okButton;
constexpr int user = RegistrationDialog::userNameField;
constexpr int pass = RegistrationDialog::passwordField;
// One byte per character as in Latin-1, where \xF6 is ö; the UTF-8 form would not compare equal to
// the button's text.
const std::string retry = "F\xF6rs\xF6k igen";

// Game, submitter, browser and host live for a whole test while the dialog procedure is made anew
// in each `run`. Whatever a second dialog remembers must therefore have come through the game's
// state.
class RegistrationDialogTest : public ::testing::Test {
  protected:
    RegistrationDialogTest() {
        game.run.BestScore.set(1234);
        game.run.bestScoreTime = 65'000;
        // The version the cases start from. In the reply table 3 and 0 open no version page, while
        // 4 and 5 do.
        record.replyVersion = 3;
    }

    // Opens the dialog and lets the player act; returns what became of it.
    DialogRecord run(std::function<void(ScriptedDialog&)> player) {
        RegistrationDialog procedure(game.controller, game.run, submitter, browser, game.clock);
        host.then(std::move(player));
        host.run(RegistrationDialog::dialogTemplate(), procedure);
        // The host adds its newest dialog at the end of `shown`, so a test that calls `run`
        // several times gets the result of the latest one.
        return host.shown.back();
    }

    // Goes through the controls as a player would, so the dialog has to read the fields itself
    // when OK arrives.
    static void sendAs(ScriptedDialog& d, const std::string& name, const std::string& password) {
        d.type(user, name);
        d.type(pass, password);
        d.command(ok);
    }

    testing::ControlledGame game{50'000};
    // Refers into `game`, which must stay declared above it, since members are initialised in the
    // order of their declaration.
    HighScoreRecord& record = game.run.highScoreRecord;
    AnsweringSubmitter submitter;
    RecordingBrowser browser;
    ScriptedDialogHost host;
};

// The player does nothing here, so all that is checked comes from opening the dialog; with no
// command given it must not end by itself.
TEST_F(RegistrationDialogTest, OpensWithTheScoreInTheCaptionAndTheAccountOfLastTime) {
    record.userName = "kalle@ek.se";
    record.password = "hemligt";
    DialogRecord shown = run([](ScriptedDialog&) {});
    EXPECT_EQ(shown.caption, "Registrera din po\xE4ng (1234)");
    EXPECT_EQ(shown.items[user], "kalle@ek.se");
    EXPECT_EQ(shown.items[pass], "hemligt");
    EXPECT_EQ(shown.items[ok], "OK");
    EXPECT_FALSE(shown.ended);
    EXPECT_EQ(shown.emptyPaintCycles, shown.messages) << "the paint cycle runs on every message";
}

TEST_F(RegistrationDialogTest, AnEmptyFieldSendsNothingButTheTypedNameIsKept) {
    std::uint32_t before = game.clock.now();
    DialogRecord shown = run([](ScriptedDialog& d) { sendAs(d, "kalle@ek.se", ""); });
    EXPECT_TRUE(submitter.sent.empty());
    EXPECT_FALSE(shown.ended);
    EXPECT_EQ(shown.items[ok], "OK");
    // The virtual clock moves only when something advances it, so the difference is exactly the
    // pause taken when a field is empty.
    EXPECT_EQ(game.clock.now() - before, 10u) << "the 10 ms pause";

    // A second dialog on the same game: the name can only have come from the game's record, as
    // nothing was sent.
    shown = run([](ScriptedDialog&) {});
    EXPECT_EQ(shown.items[user], "kalle@ek.se");
    EXPECT_EQ(shown.items[pass], "");
}

// A host may deliver commands while the exchange is in flight; none of them counts.
TEST_F(RegistrationDialogTest, CommandsWhileASubmissionIsInFlightDoNothing) {
    // A failure without a page or a retry text, so any opened page or ended dialog must come from
    // the commands given during the wait.
    submitter.status = -2;
    DialogRecord shown = run([](ScriptedDialog& d) {
        // One command for each expectation below: a second OK would add to `sent`, Cancel would
        // end the dialog, and the new user button would open a page.
        d.duringWait = [](ScriptedDialog& waiting) {
            waiting.command(ok);
            waiting.command(RegistrationDialog::cancelButton);
            waiting.command(RegistrationDialog::newUserButton);
        };
        sendAs(d, "kalle@ek.se", "hemligt");
    });
    EXPECT_EQ(shown.waits, 1);
    EXPECT_EQ(submitter.sent.size(), 1u);
    EXPECT_FALSE(shown.ended);
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_EQ(shown.items[ok], "Skickar...");
}

TEST_F(RegistrationDialogTest, LongInputIsCutToSixtyFourAndSixteenCharacters) {
    run([](ScriptedDialog& d) { sendAs(d, std::string(70, 'u'), std::string(20, 'p')); });
    ASSERT_EQ(submitter.sent.size(), 1u);
    EXPECT_EQ(submitter.sent[0].userName, std::string(64, 'u'));
    EXPECT_EQ(submitter.sent[0].password, std::string(16, 'p'));
}

TEST_F(RegistrationDialogTest, TheScoreAndItsFactsGoIntoTheRecordBeforeTheSubmission) {
    struct Case {
        const char* name;
        bool tamperedWhenCaptured;
        bool tamperedNow;
        bool editedWhileOpen;  // the best score changed behind its guard's back
        // The score expected in the record. An altered score is sent as it stands, 4321, with the
        // mark set, and is not replaced by the earlier 1234.
        std::int32_t score;
        bool mark;
    };
    const Case cases[] = {
        {"clean", false, false, false, 1234, false},
        {"tampered when captured", true, false, false, 1234, true},
        {"tampered since", false, true, false, 1234, true},
        // Only the guard check of the score read for the submission can notice this one.
        {"edited while the dialog is open", false, false, true, 4321, true},
    };
    for (const Case& c : cases) {
        submitter.sent.clear();
        // Every case starts from a score set properly, value and guard together, because the last
        // case leaves the two in disagreement.
        game.run.BestScore.set(1234);
        game.run.bestScoreTampered = c.tamperedWhenCaptured;
        game.run.tamperFlag = c.tamperedNow;
        // Not accepted, so the dialog does not reset the best score after sending it.
        submitter.status = 1;
        run([this, &c](ScriptedDialog& d) {
            // Writes the value directly and bypasses `set`, so the guard still belongs to 1234.
            // Both tamper flags are false in this case.
            if (c.editedWhileOpen) game.run.BestScore.value = 4321;
            sendAs(d, "kalle@ek.se", "hemligt");
        });
        ASSERT_EQ(submitter.sent.size(), 1u) << c.name;
        EXPECT_EQ(submitter.sent[0].highScore, c.score) << c.name;
        EXPECT_EQ(submitter.sent[0].playTime, 65'000) << c.name;
        EXPECT_EQ(submitter.sent[0].tamperMark, c.mark) << c.name;
    }
}

TEST_F(RegistrationDialogTest, TheBestGamesRecordGoesCutAtTheCaptureAndIsForgottenOnceAccepted) {
    // Five ticks of two updates each. Only tick 3 (first update) and tick 4 (second update) differ
    // from the rest, so a cut after three ticks keeps ticks 0 to 2 and loses both marks; a record
    // sent whole would not compare equal.
    auto game5 = std::make_shared<GameRecord>();
    for (int t = 0; t < 5; ++t) {
        game5->addUpdate({t == 3, 0});
        game5->addUpdate({false, t == 4 ? std::int8_t{1} : std::int8_t{0}});
        game5->endTick();
    }
    game.run.bestScoreRecord = game5;
    game.run.bestScoreTicks = 3;
    // Raised after the game was recorded, so the mark in the sent record must be added when it is
    // submitted.
    game.run.tamperFlag = true;
    submitter.status = 1;
    run([](ScriptedDialog& d) { sendAs(d, "kalle@ek.se", "hemligt"); });
    ASSERT_EQ(submitter.sent.size(), 1u);
    RecordDecoding sent = decodeGameRecord(submitter.sent[0].gameRecord);
    ASSERT_TRUE(sent.record) << sent.error;
    GameRecord expected = game5->firstTicks(3);
    expected.tampered = true;  // the record carries the submission's tamper mark
    EXPECT_EQ(*sent.record, expected);
    // Compares the pointers: the same record object is still held, so another attempt can cut and
    // send it again.
    EXPECT_EQ(game.run.bestScoreRecord, game5) << "kept while not accepted";

    game.run.tamperFlag = false;
    submitter.status = 0;
    run([](ScriptedDialog& d) { sendAs(d, "kalle@ek.se", "hemligt"); });
    EXPECT_FALSE(game.run.bestScoreRecord) << "the best score is 0 again, with no game";
    EXPECT_EQ(game.run.bestScoreTicks, 0u);

    // No record (a score of 0, or one reached after the record was full): none is sent.
    game.run.BestScore.set(10);
    // The runs before this one did send a game, so the empty field also shows that nothing of it
    // is carried over.
    submitter.status = 1;
    run([](ScriptedDialog& d) { sendAs(d, "kalle@ek.se", "hemligt"); });
    EXPECT_TRUE(submitter.sent.back().gameRecord.empty());
}

TEST_F(RegistrationDialogTest, WhatEachReplyDoes) {
    const std::string mailPage = "/getpass.htm?mail=kalle%40ek.se";
    // `version` without a value leaves the record's 3 in place; `pages` are in the order they must
    // open; `bestScore` is what remains afterwards, 0 once accepted.
    struct Case {
        const char* name;
        std::int32_t status;
        std::optional<std::int32_t> version;
        const char* button;
        std::vector<std::string> pages;
        bool ended;
        std::int32_t bestScore;
    };
    // Status and version act separately. In the last case version 5 opens its page first, status 1
    // then opens the sign-up page and sets the retry text, and the dialog ends because of the
    // version although the score was refused and stays 1234.
    const Case cases[] = {
        {"accepted", 0, 3, "Skickar...", {}, true, 0},
        {"unknown account", 1, 0, retry.c_str(), {"/reg2.htm"}, false, 1234},
        {"wrong password", 2, 0, retry.c_str(), {mailPage}, false, 1234},
        {"library missing", -1, std::nullopt, "Skickar...", {}, false, 1234},
        {"transport failure", 10007, std::nullopt, "Skickar...", {}, false, 1234},
        {"newer version, accepted", 0, 4, "Skickar...", {"/version.htm?gameid=4"}, true, 0},
        {"newer version, status 1",
         1,
         5,
         retry.c_str(),
         {"/version.htm?gameid=5", "/reg2.htm"},
         true,
         1234},
    };
    for (const Case& c : cases) {
        // An accepted case sets the score to 0 and a reply may change the version, so both are
        // restored before each case.
        game.run.BestScore.set(1234);
        browser.opened.clear();
        record.replyVersion = 3;
        // With the game over, the question about playing again is possible in every case, and its
        // absence is due to the status.
        game.controller.gameOver = true;
        game.controller.askPlayAgain = false;
        submitter.status = c.status;
        submitter.version = c.version;
        DialogRecord shown = run([](ScriptedDialog& d) { sendAs(d, "kalle@ek.se", "hemligt"); });
        std::vector<std::string> expected;
        for (const std::string& page : c.pages) expected.push_back(portalAddress(page));
        EXPECT_EQ(shown.items[ok], c.button) << c.name;
        EXPECT_EQ(browser.opened, expected) << c.name;
        EXPECT_EQ(shown.ended, c.ended) << c.name;
        EXPECT_EQ(game.run.BestScore.get(), c.bestScore) << c.name;
        EXPECT_EQ(game.controller.askPlayAgain, c.status == 0) << c.name;
        // Busy is set once and lifted once whatever the outcome, even where the button goes on
        // showing "Skickar...".
        EXPECT_EQ(shown.busyChanges, (std::vector<bool>{true, false})) << c.name;
    }
}

TEST_F(RegistrationDialogTest, AnotherAttemptReadsBothFieldsAgain) {
    submitter.status = 1;
    // Both attempts happen in one open dialog. The first command has finished its exchange when it
    // returns, so changing the status between them affects only the second.
    DialogRecord shown = run([this](ScriptedDialog& d) {
        sendAs(d, "kalle@ek.se", "fel");
        submitter.status = 0;
        sendAs(d, "kalle@ek.se", "hemligt");
    });
    ASSERT_EQ(submitter.sent.size(), 2u);
    EXPECT_EQ(submitter.sent[0].password, "fel");
    EXPECT_EQ(submitter.sent[1].password, "hemligt");
    EXPECT_TRUE(shown.ended);
}

// The submitter is given no version, so the 6 in the record is the only cause for the page and the
// end of the dialog.
TEST_F(RegistrationDialogTest, AVersionOfAnEarlierReplyStillEndsAFailedAttempt) {
    record.replyVersion = 6;  // a failed submission leaves it as it was
    submitter.status = 10007;
    DialogRecord shown = run([](ScriptedDialog& d) { sendAs(d, "kalle@ek.se", "hemligt"); });
    EXPECT_EQ(browser.opened, (std::vector<std::string>{portalAddress("/version.htm?gameid=6")}));
    EXPECT_TRUE(shown.ended);
}

// Space, &, =, # and @ become %20, %26, %3D, %23 and %40, and the single byte \xE5 becomes %E5.
// Left as they are, & would start another parameter and # would cut the query off.
TEST_F(RegistrationDialogTest, TheUserNameIsPercentEncodedInThePasswordPageAddress) {
    submitter.status = 2;
    run([](ScriptedDialog& d) { sendAs(d, "a b&c=d#\xE5@x.se", "hemligt"); });
    EXPECT_EQ(
        browser.opened,
        (std::vector<std::string>{portalAddress("/getpass.htm?mail=a%20b%26c%3Dd%23%E5%40x.se")}));
}

TEST_F(RegistrationDialogTest, CancelAsksToPlayAgainOnlyAfterAGameOverAndResumesTiming) {
    for (bool over : {true, false}) {
        game.controller.gameOver = over;
        game.controller.askPlayAgain = false;
        // Without a new start time these 5000 ms would count as frames the game has yet to catch
        // up with.
        game.clock.advance(5000);  // the dialog was open a while
        DialogRecord shown =
            run([](ScriptedDialog& d) { d.command(RegistrationDialog::cancelButton); });
        EXPECT_TRUE(shown.ended);
        EXPECT_EQ(game.controller.askPlayAgain, over);
        // The start is set back from now by the frames already played, so the elapsed time again
        // equals `frameCount` frames and the next one is due as usual.
        EXPECT_EQ(game.controller.startTime,
                  game.clock.now() - GameController::frameLength *
                                         static_cast<std::uint32_t>(game.controller.frameCount))
            << "no frames are owed for the time the dialog was open";
        EXPECT_TRUE(submitter.sent.empty());
    }
}

TEST_F(RegistrationDialogTest, NewUserOpensTheSignUpPageAndStaysOpen) {
    DialogRecord shown =
        run([](ScriptedDialog& d) { d.command(RegistrationDialog::newUserButton); });
    EXPECT_EQ(browser.opened, (std::vector<std::string>{portalAddress("/reg3.htm")}));
    EXPECT_FALSE(shown.ended);
}

TEST(RegistrationDialogTemplate, ControlsInTabOrder) {
    const DialogTemplate& t = RegistrationDialog::dialogTemplate();
    EXPECT_EQ(t.resourceId, 131);
    EXPECT_EQ(t.caption, "Anm\xE4l din high-score");
    EXPECT_EQ(t.width, 196);
    EXPECT_EQ(t.height, 109);
    EXPECT_FALSE(t.systemMenu);
    std::vector<int> ids;
    for (const DialogControl& c : t.controls) ids.push_back(c.id);
    // The order of the controls is the tab order. The index checks below depend on it: 0 is id 1,
    // 4 is id 1003 and 5 is id 1004.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, -1, -1, 1003, 1004, 3}));
    EXPECT_EQ(t.controls[0].kind, ControlKind::defaultPushButton);
    EXPECT_TRUE(t.controls[5].password);
    EXPECT_FALSE(t.controls[4].password);
}

}  // namespace
}  // namespace tankrusch

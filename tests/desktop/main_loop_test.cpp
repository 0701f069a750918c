// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "app/information_texts.h"
#include "app/menu.h"
#include "objects/tank_truck.h"
#include "playfield/playfield.h"
#include "shell_fixture.h"

namespace tankrusch {
namespace {

using MainLoopTest = ShellFixture;

// Both yes/no questions, registering and playing again, use this one dialog id, so tests that must
// tell them apart compare the caption as well.
constexpr int questionDialog = 135;
constexpr int registrationDialog = 131;
constexpr int informationDialog = 129;

// Scripts the reply to one dialog. Replies are used up in the order the dialogs appear, so a test
// queues them in that order, before the pass that opens the dialogs.
void answer(ScriptedDialogHost& host, int button) {
    host.then([button](ScriptedDialog& dialog) { dialog.command(button); });
}

TEST_F(MainLoopTest, StartUpShowsTheWindowWithAZeroBestScoreAndAnEmptyRecord) {
    loop.startUp();

    // ASSERT rather than EXPECT, because the next check goes through the pointer and would crash
    // on null.
    ASSERT_NE(loop.controller(), nullptr);
    ASSERT_NE(loop.controller()->playfield, nullptr);
    EXPECT_EQ(window.openCount, 1);
    EXPECT_NE(loop.screen().frameBuffer(), nullptr);
    EXPECT_EQ(display.palette[200], (Rgb{200, 0, 55}));
    EXPECT_EQ(state.BestScore.get(), 0);
    EXPECT_EQ(state.offeredScore, 0);
    EXPECT_EQ(state.bestScoreTime, 0);
    EXPECT_FALSE(state.bestScoreTampered);
    EXPECT_EQ(state.highScoreRecord.userName, "");
    EXPECT_EQ(state.highScoreRecord.password, "");
    EXPECT_EQ(state.highScoreRecord.gameNumber, 2);
    EXPECT_EQ(state.highScoreRecord.replyVersion, 3);
    EXPECT_EQ(state.highScoreRecord.highScore, 0);
}

TEST_F(MainLoopTest, WithoutThePaletteBitmapStartUpIsAFatalError) {
    // The removal has to come before EXPECT_EXIT: the death test runs startUp() in a child
    // process, which must already lack the bitmap. The "139" is a pattern looked for in what the
    // child writes to stderr.
    resources.remove(ResourceType::bitmap, paletteBitmapId);
    EXPECT_EXIT(loop.startUp(), ::testing::ExitedWithCode(1), "139");
}

TEST_F(MainLoopTest, WithoutInputEveryPassTicksAndPresentsOnceInsideThePaintBracket) {
    loop.startUp();
    passes(6);
    EXPECT_EQ(loop.controller()->frameCount, 6);
    EXPECT_EQ(display.frameCount, 6);
    EXPECT_EQ(window.paintBegins, 6);
    EXPECT_EQ(window.paintEnds, 6);
    EXPECT_EQ(bracketed.shownOutsidePaint, 0);
    // The queue is looked at once per pass even when it is empty.
    EXPECT_EQ(window.peekCount, 6);
    EXPECT_TRUE(dialogs.shown.empty());
    // Frame 0 is never drawn; from frame 1 on the paced ticks draw.
    EXPECT_TRUE(loop.controller()->drewLastTick);
}

TEST_F(MainLoopTest, AtMostOneMessageIsDispatchedPerPassSoATapIsSeenByAPoll) {
    loop.startUp();
    passes(1);  // the serve of the first update clears the latch
    window.keyDown(vk::right);
    window.keyUp(vk::right);
    passes(1);
    // Two messages were queued and one pass ran, so the release is still waiting and the latch
    // below can only show the press.
    EXPECT_EQ(window.taken.size(), 1u);
    EXPECT_TRUE(state.keyLatch.rightPressed);
    passes(1);
    EXPECT_EQ(window.taken.size(), 2u);
    EXPECT_EQ(loop.controller()->playfield->keyboard.horizontal, 1)
        << "the tick between the press and the release saw the key";
}

TEST_F(MainLoopTest, HoldingRightMovesTheTruck) {
    loop.startUp();
    passes(1);
    std::int32_t before = loop.controller()->playfield->truck->position.x;
    // No release is queued, so the key stays held through all ten passes.
    window.keyDown(vk::right);
    passes(10);
    EXPECT_GT(loop.controller()->playfield->truck->position.x, before);
}

TEST_F(MainLoopTest, TheBestScoreFollowsTheRunningScore) {
    loop.startUp();
    passes(3);
    GameController& controller = *loop.controller();
    controller.playfield->score.set(120);
    // Set before the capturing pass, because the flag is copied together with the score and the
    // time when a new best is taken.
    state.tamperFlag = true;
    clock.advance(1000);
    passes(1);
    EXPECT_EQ(state.BestScore.get(), 120);
    EXPECT_EQ(state.bestScoreTime, static_cast<std::int32_t>(clock.now() - controller.startTime));
    EXPECT_TRUE(state.bestScoreTampered);

    // A lower score later leaves the best score and its facts alone.
    std::int32_t time = state.bestScoreTime;
    // 30 is below the best of 120, so the passes that follow must not capture anything, neither
    // score nor time.
    controller.playfield->score.set(30);
    passes(2);
    EXPECT_EQ(state.BestScore.get(), 120);
    EXPECT_EQ(state.bestScoreTime, time);
}

TEST_F(MainLoopTest, TheBestScoreKeepsTheRecordOfItsGameToTheTickOfTheCapturePastARestart) {
    loop.startUp();
    passes(3);
    GameController& controller = *loop.controller();
    controller.playfield->score.set(120);
    passes(1);
    // Holding the pointer here keeps the old record's address in use, so the later comparison with
    // the new game's record cannot match by accident.
    const std::shared_ptr<const GameRecord> best = controller.record;
    EXPECT_EQ(state.bestScoreRecord, best);
    // Three passes plus the one that saw the score of 120 make 4 ticks.
    EXPECT_EQ(state.bestScoreTicks, 4u);
    EXPECT_EQ(best->ticks(), 4u);

    passes(5);  // the game and its record go on; the best score's cut stays
    EXPECT_EQ(state.bestScoreTicks, 4u);
    EXPECT_EQ(best->ticks(), 9u);
    // A tap is polled in one pass and acted on by the tick of the next. Of the two passes below,
    // the first still belongs to the old game and the second is tick 1 of the new one.
    window.f1Tapped = true;
    passes(2);
    EXPECT_NE(controller.record, best);
    EXPECT_EQ(controller.record->ticks(), 1u) << "a new record with the new game";
    EXPECT_EQ(state.bestScoreRecord, best) << "the best game's record outlives the game";
}

// The portal takes a record only if its updates fit the submitted play time at 20 ms each
// (two per 40 ms frame); late frames, time in dialogs and restarts must keep that true.
TEST_F(MainLoopTest, TheBestGamesUpdatesFitItsPlayTimeAtTwentyMillisecondsEach) {
    loop.startUp();
    GameController& controller = *loop.controller();
    const std::shared_ptr<const GameRecord> firstGame = controller.record;
    for (int k = 0; k < 400; ++k) {
        if (k % 37 == 36) clock.advance(300);  // the machine fell behind: late frames
        if (k % 101 == 100) {                  // a dialog was open for five seconds
            clock.advance(5000);
            controller.resumeTiming();
        }
        // 250 is no multiple of 13, so no score is set in this pass. The restart takes effect at k
        // = 251, and the new game's first score comes at k = 260: 2610, above the 2480 set at k =
        // 247, which moves the best score to the second game.
        if (k == 250) window.f1Tapped = true;
        // Rising with k, each score set here beats the one before. k = 0 already gives 10, so a
        // best score record exists from the first pass on.
        if (k % 13 == 0) controller.playfield->score.set(10 * k + 10);
        passes(1);
        ASSERT_TRUE(state.bestScoreRecord);
        // The record goes on growing after the capture while bestScoreTime stands still, so only
        // the ticks up to the capture may be compared with that time.
        const GameRecord best = state.bestScoreRecord->firstTicks(state.bestScoreTicks);
        // The extra 20 allows one update more than the time has room for: at time 0 one update
        // still passes, at 40 ms three do.
        ASSERT_LE(20 * best.updates(), static_cast<std::uint64_t>(state.bestScoreTime) + 20)
            << "pass " << k;
    }
    EXPECT_NE(state.bestScoreRecord, firstGame) << "the second game's scores are higher";
    // The last score is set at k = 390, about 140 ticks after the restart at k = 251, so the check
    // above has also covered a long stretch of the second game.
    EXPECT_GT(state.bestScoreTicks, 100u);
}

TEST_F(MainLoopTest, ANewBestScoreIsOfferedOnceAndNejLeadsToThePlayAgainQuestion) {
    loop.startUp();
    passes(2);
    GameController& controller = *loop.controller();
    controller.playfield->score.set(50);
    passes(1);
    controller.gameOver = true;
    answer(dialogs, 2);  // "Nej" to registering
    answer(dialogs, 1);  // "Ja" to playing again
    passes(1);
    // One pass runs both dialogs and then the restart, so neither question waits for a later
    // frame.
    ASSERT_EQ(shownIds(), (std::vector<int>{questionDialog, questionDialog}));
    EXPECT_EQ(dialogs.shown[0].caption, "Registrera");
    EXPECT_EQ(dialogs.shown[1].caption, "Spela Igen");
    EXPECT_EQ(state.offeredScore, 50);
    EXPECT_FALSE(controller.gameOver);
    EXPECT_FALSE(controller.askRegister);
    EXPECT_FALSE(controller.askPlayAgain);
    EXPECT_EQ(controller.frameCount, 1) << "the tick restarted the game";

    // The second game ends without beating 50: only the play-again question.
    controller.playfield->score.set(50);
    controller.gameOver = true;
    answer(dialogs, 1);
    passes(1);
    // Two dialogs from the first game and one from the second. A score of 50 equals the offered
    // score, and a tie is not offered again.
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].caption, "Spela Igen");
}

TEST_F(MainLoopTest, JaToRegisteringOpensTheRegistrationDialogInTheSamePass) {
    loop.startUp();
    passes(1);
    // The best score is set directly, without a tick capturing it. 40 against an offered score of
    // 0 is enough for the offer.
    state.BestScore.set(40);
    clock.advance(2000);
    loop.controller()->gameOver = true;
    answer(dialogs, 1);  // "Ja" to registering
    answer(dialogs, 2);  // "Avbryt" in the registration dialog
    answer(dialogs, 2);  // "Nej" to playing again
    // "Nej" to playing again ends the program in that same pass, after its paint pass.
    EXPECT_FALSE(loop.pass());
    EXPECT_EQ(loop.exitCode(), 0);
    EXPECT_EQ(loop.controller(), nullptr);
    // One frame from the pass before and one from the pass that ended the program.
    EXPECT_EQ(display.frameCount, 2);
    EXPECT_EQ(submitter.calls, 0);
    EXPECT_EQ(shownIds(), (std::vector<int>{questionDialog, registrationDialog, questionDialog}));
}

TEST_F(MainLoopTest, TheOfferKeepsThePlayTimeAndRecordCapturedWithTheBestScore) {
    loop.startUp();
    passes(3);
    GameController& controller = *loop.controller();
    controller.playfield->score.set(70);
    passes(1);
    const std::int32_t time = state.bestScoreTime;
    const std::shared_ptr<const GameRecord> best = state.bestScoreRecord;
    ASSERT_TRUE(best);
    // The best game is left with F1; the next one ends with less, long after.
    window.f1Tapped = true;
    passes(2);
    // The long gap makes a play time measured at the offer differ plainly from the one captured
    // with the score of 70.
    clock.advance(30'000);
    controller.playfield->score.set(20);
    passes(1);
    controller.gameOver = true;
    answer(dialogs, 2);  // "Nej" to registering
    answer(dialogs, 1);
    passes(1);
    // The game that ended had 20, but the 70 of the game left with F1 had not been offered yet, so
    // that is what the question is about.
    EXPECT_EQ(state.offeredScore, 70);
    EXPECT_EQ(state.bestScoreTime, time);
    EXPECT_EQ(state.bestScoreRecord, best);
    EXPECT_EQ(state.bestScoreTicks, 4u);
}

struct InfoCase {
    const char* name;
    int command;
    std::int32_t textIndex;
};
// A failing case prints its name, not its bytes.
void PrintTo(const InfoCase& c, std::ostream* os) {
    *os << c.name;
}

class InformationCommandTest : public ShellFixture,
                               public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InformationCommandTest, OpensTheInformationDialogWithItsTextInTheNextPass) {
    loop.startUp();
    passes(1);
    // The first pass after this only dispatches the command; the dialog opens in the pass after
    // that. The reply is therefore scripted between the two.
    window.command(GetParam().command);
    passes(1);
    EXPECT_TRUE(dialogs.shown.empty());
    dialogs.then([](ScriptedDialog& dialog) { dialog.command(1); });
    passes(1);
    ASSERT_EQ(shownIds(), (std::vector<int>{informationDialog}));
    EXPECT_EQ(state.infoTextIndex, GetParam().textIndex);
    EXPECT_EQ(dialogs.shown[0].items[1000], std::string(informationText(GetParam().textIndex)));
    // The request has to be cleared once served, or the dialog would open again in the next pass.
    EXPECT_FALSE(loop.controller()->openInfoDialog);
}

INSTANTIATE_TEST_SUITE_P(Commands, InformationCommandTest,
                         ::testing::Values(InfoCase{"gameRules", command::gameRules, 0},
                                           InfoCase{"competitionRules", command::competitionRules,
                                                    1},
                                           InfoCase{"aboutPortal", command::aboutPortal, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The F1 state polled in one pass is acted on by the next tick. Held for three passes, it gives
// frame counts 4, 1, 1; after the release 1, 2, 3; after the tap 4, 1, 2.
TEST_F(MainLoopTest, HoldingF1RestartsAtEveryTickATapOnce) {
    loop.startUp();
    passes(3);
    window.f1Down = true;
    passes(3);
    EXPECT_EQ(loop.controller()->frameCount, 1) << "a new game at every tick";
    window.f1Down = false;
    passes(3);  // the last poll with F1 down still restarts the first of these
    EXPECT_EQ(loop.controller()->frameCount, 3);
    window.f1Tapped = true;
    passes(3);
    EXPECT_EQ(loop.controller()->frameCount, 2);
}

struct EndCase {
    const char* name;
    WindowMessage message;
};
// A failing case prints its name, not its bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class EndOfProgramTest : public ShellFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndOfProgramTest, EndsWithExitCodeZeroAndNothingTicksAfterwards) {
    loop.startUp();
    passes(2);
    window.post(GetParam().message);
    passes(1);
    EXPECT_EQ(loop.controller(), nullptr);
    EXPECT_EQ(loop.screen().frameBuffer(), nullptr);
    EXPECT_EQ(window.quitPosts, 1);
    int frames = display.frameCount;
    int paints = window.paintBegins;
    // Messages queued before the quit message are still dispatched, harmlessly.
    window.queue.push_front({WindowMessage::Kind::command, command::newGame});
    // Pushed in front of the newGame command, so the order is keyDown, newGame, quit. At one
    // message per pass, two passes take the first two and the third meets the quit message and
    // returns false.
    window.queue.push_front({WindowMessage::Kind::keyDown, vk::space});
    passes(2);
    EXPECT_FALSE(loop.pass());
    EXPECT_EQ(loop.exitCode(), 0);
    EXPECT_EQ(display.frameCount, frames);
    EXPECT_EQ(window.paintBegins, paints);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndOfProgramTest,
    ::testing::Values(EndCase{"MenuQuit", {WindowMessage::Kind::command, command::quit}},
                      EndCase{"WindowClosed", {WindowMessage::Kind::close, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainLoopTest, ThePresentFollowsTheActiveWindow) {
    loop.startUp();
    passes(2);
    display.active = false;
    passes(3);
    EXPECT_EQ(display.frameCount, 2);
    // Two passes while active and three while inactive. Frames missed by the display are not made
    // up later: the next active pass presents just one.
    EXPECT_EQ(loop.controller()->frameCount, 5) << "the game keeps running";
    display.active = true;
    passes(1);
    EXPECT_EQ(display.frameCount, 3);
}

}  // namespace
}  // namespace tankrusch

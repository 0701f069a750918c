// SPDX-License-Identifier: GPL-3.0-or-later
// HonestRun: a whole run of an honest player through the real main loop, dialogs and
// submission, on a virtual clock that wraps during the run: the autopilot plays, loses, F1,
// menus and dialogs as the test says. Every registration is judged as the portal judges it
// (the submitted form and the record bound to it, replayed by the portal's replayer), and its
// two requests are kept, to be sent to a real portal as well.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/menu.h"
#include "app/registration_dialog.h"
#include "autopilot.h"
#include "backends/headless/fixed_system_facts.h"
#include "backends/headless/memory_display.h"
#include "backends/headless/recording_browser.h"
#include "backends/headless/recording_sound.h"
#include "backends/headless/scripted_dialog_host.h"
#include "backends/headless/scripted_http_transport.h"
#include "backends/headless/scripted_window.h"
#include "backends/headless/virtual_clock.h"
#include "objects/tank_truck.h"
#include "platform/key_codes.h"
#include "playfield/playfield.h"
#include "portal/replay/record_replayer.h"
#include "portal/service/game_replay.h"
#include "portal/service/score_facts.h"
#include "protocol/record_courier.h"
#include "protocol/submission.h"
#include "resources/embedded_resources.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {

constexpr int questionDialog = 135;
constexpr int registrationDialog = 131;
constexpr int informationDialog = 129;

// One registration as the portal received it.
struct Registered {
    std::int32_t bestGameScore = 0;  // the best score the run had reached, by the test's count
    std::string verdict;
    std::int32_t playTime = 0;
    std::uint64_t ticks = 0;
};

class HonestRun {
  public:
    // The autopilot of `seed` plays; the player registers for the account given.
    explicit HonestRun(std::uint32_t seed, std::string userName = "anna@example.se",
                       std::string password = "GurkaTraktor47")
        : pilot(seed), userName(std::move(userName)), password(std::move(password)) {
        transport.clock = &clock;
        system.stepMillis = 10;
        system.files[system.programPath] = gameProgramBytes();
        loop.startUp();
    }

    // Passes of the autopilot playing, a late tick (the machine fell behind) every
    // `lateEvery` passes when that is set.
    void play(int passes, int lateEvery = 0) {
        for (int i = 0; i < passes && loop.controller(); ++i) {
            if (lateEvery && i % lateEvery == lateEvery - 1) clock.advance(170);
            pilot.steer(state().keyLatch, game());
            pass();
            ASSERT_FALSE(loop.controller()->gameOver) << "the autopilot lost, pass " << i;
        }
    }

    // Plays badly until the game is over: launches, and drives away from the ball. The offer
    // or question comes in the next pass.
    void lose() {
        for (int i = 0; i < 20'000 && !loop.controller()->gameOver; ++i) {
            KeyLatch& keys = state().keyLatch;
            i % 2 ? keys.keyUp(vk::space) : keys.keyDown(vk::space);
            const bool ballRight = game() && game()->balls.count() > 0 &&
                                   game()->balls.at(0)->position.x > game()->truck->position.x;
            keys.keyUp(ballRight ? vk::right : vk::left);
            keys.keyDown(ballRight ? vk::left : vk::right);
            pass();
        }
        state().keyLatch.keyUp(vk::space);
        state().keyLatch.keyUp(vk::left);
        state().keyLatch.keyUp(vk::right);
        ASSERT_TRUE(loop.controller()->gameOver);
    }

    void f1() {
        window.f1Tapped = true;
        pass();
    }

    // A menu command, dispatched in one pass and acted on in the next.
    void menu(int command) {
        window.command(command);
        pass();
        pass();
    }

    // Answers for the next dialogs, in order.
    void answer(int button) {
        dialogs.then([button](ScriptedDialog& dialog) { dialog.command(button); });
    }
    void registerScore() {
        dialogs.then([this](ScriptedDialog& dialog) {
            dialog.type(RegistrationDialog::userNameField, userName);
            dialog.type(RegistrationDialog::passwordField, password);
            clock.advance(20'000);  // the player takes a while to type
            dialog.command(RegistrationDialog::okButton);
        });
    }

    void pass() {
        const std::size_t shown = dialogs.shown.size();
        const std::size_t sent = scoresSent();
        ASSERT_TRUE(loop.pass());
        if (GameController* controller = loop.controller(); controller && controller->playfield)
            bestSoFar = std::max(bestSoFar, controller->playfield->score.value);
        for (std::size_t i = shown; i < dialogs.shown.size(); ++i)
            dialogsSeen.push_back(dialogs.shown[i].resourceId);
        if (scoresSent() > sent) judgeRegistration();
        // A registration resets the best score: the run's count starts again with it.
        if (state().BestScore.get() == 0) bestSoFar = currentScore();
    }

    RunState& state() { return loop.runState(); }
    const Playfield* game() {
        return loop.controller() ? loop.controller()->playfield.get() : nullptr;
    }
    std::int32_t currentScore() { return game() ? game()->score.value : 0; }

    std::vector<Registered> registered;
    // The two requests of each registration as they were posted: the score, its record.
    std::vector<std::pair<ScriptedHttpTransport::Post, ScriptedHttpTransport::Post>> requests;
    std::vector<int> dialogsSeen;
    std::int32_t bestSoFar = 0;

  private:
    std::size_t scoresSent() const {
        std::size_t n = 0;
        for (const auto& post : transport.posted) n += post.endpoint.path == submissionPath;
        return n;
    }

    // What the portal does with the submission just accepted and the record bound to it.
    void judgeRegistration() {
        const std::string body = transport.posted.back().form.body;
        ASSERT_EQ(transport.posted.back().endpoint.path, submissionPath);
        ASSERT_TRUE(courier.deliverDue(transport)) << "an accepted score owes its record";
        requests.emplace_back(transport.posted[transport.posted.size() - 2],
                              transport.posted.back());
        const std::string& recordBody = transport.posted.back().form.body;
        ASSERT_EQ(recordBody.rfind(body + gameRecordSeparator, 0), 0u)
            << "the record is bound to the accepted body";
        const std::string record = recordBody.substr(body.size() + 4);

        DecodedForm decoded = decodeSubmissionForm(body, testFieldKey());
        ASSERT_TRUE(decoded.form) << decoded.problem;
        const ScoreFacts facts = portal::scoreFacts(*decoded.form, "127.0.0.1");
        RecordReplayer replayer;
        const ReplayFindings findings =
            replayer.replay(record, std::min(recordUpdateLimit(facts.playTime), replayLongest));
        RecordDecoding decodedRecord = decodeGameRecord(
            std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()));
        ASSERT_TRUE(decodedRecord.record) << decodedRecord.error;
        EXPECT_EQ(facts.score, bestSoFar) << "the run's best score is what is registered";
        registered.push_back({bestSoFar, replayVerdict(facts, findings), facts.playTime,
                              decodedRecord.record->ticks()});
    }

    EmbeddedResources resources;
    VirtualClock clock{0xFFFF0000u};  // the millisecond clock wraps during the run
    RecordingSound sound;
    MemoryDisplay display;
    ScriptedWindow window;
    ScriptedDialogHost dialogs;
    RecordingBrowser browser;
    FixedSystemFacts system;
    ClientFacts facts{system};
    ScriptedHttpTransport transport;
    RecordCourier courier{clock};
    Submission submission{transport, facts, {"http", "portal.test", 80}, testFieldKey(), &courier};
    MainLoop loop{{clock, resources, sound, display, window, dialogs, browser, submission}};
    sim::Autopilot pilot;
    std::string userName;
    std::string password;
};

// One run's history.
struct History {
    const char* name;
    std::function<void(HonestRun&)> play;
    std::size_t registrations;
    std::vector<int> dialogs;  // the dialogs the run showed, in order
};

inline void PrintTo(const History& history, std::ostream* os) {
    *os << history.name;
}

// The best game, long and with late ticks; then the offer comes in whichever game ends next.
inline void bestGame(HonestRun& run) {
    run.play(1500, 23);
}

// Runs of one player, each with the registrations and dialogs it must end with.
inline const History honestHistories[] = {
    {"best game lost, Ja",
     [](HonestRun& run) {
         bestGame(run);
         run.lose();
         run.answer(1);  // "Ja" to registering
         run.registerScore();
         run.answer(1);  // "Ja" to playing again
         run.pass();
     },
     1,
     {questionDialog, registrationDialog, questionDialog}},
    {"best game left with F1, a worse game lost, Ja",
     [](HonestRun& run) {
         bestGame(run);
         run.f1();
         run.play(40);
         run.lose();
         ASSERT_LT(run.currentScore(), run.bestSoFar);
         run.answer(1);
         run.registerScore();
         run.answer(1);
         run.pass();
     },
     1,
     {questionDialog, registrationDialog, questionDialog}},
    {"F1, worse game lost, Nej, then registered from the menu in the next game",
     [](HonestRun& run) {
         bestGame(run);
         run.f1();
         run.lose();
         run.answer(2);  // "Nej" to registering
         run.answer(1);  // "Ja" to playing again
         run.pass();
         run.play(200, 7);
         run.registerScore();
         run.menu(command::registerScore);
     },
     1,
     {questionDialog, questionDialog, registrationDialog}},
    {"several worse games with dialogs and menus, then from the menu",
     [](HonestRun& run) {
         run.play(300);
         run.answer(1);  // the rules' information dialog, mid-game
         run.menu(command::gameRules);
         run.play(900, 11);
         run.answer(cancelCommand);  // the registration dialog cancelled mid-game
         run.menu(command::registerScore);
         run.play(300, 5);
         run.f1();
         for (int game = 0; game < 3; ++game) {
             run.play(30);
             run.lose();
             if (game == 0) run.answer(2);  // the one offer: "Nej"
             run.answer(1);                 // playing again
             run.pass();
         }
         run.registerScore();
         run.menu(command::registerScore);
     },
     1,
     {informationDialog, registrationDialog, questionDialog, questionDialog, questionDialog,
      questionDialog, registrationDialog}},
    {"registered mid-game from the menu, then a better score in the same game and the next",
     [](HonestRun& run) {
         run.play(800, 13);
         run.registerScore();
         run.menu(command::registerScore);  // accepted: no re-basing, late frames catch up
         run.play(900, 17);
         run.lose();
         run.answer(1);
         run.registerScore();
         run.answer(1);
         run.pass();
         run.play(1500, 19);
         run.registerScore();
         run.menu(command::registerScore);
     },
     3,
     {registrationDialog, questionDialog, registrationDialog, questionDialog, registrationDialog}},
};

}  // namespace tankrusch::portal::testing

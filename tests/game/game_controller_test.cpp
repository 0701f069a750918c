// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/key_latch.h"
#include "game_fixture.h"
#include "objects/ball.h"
#include "objects/tank_truck.h"
#include "playfield/playfield.h"

namespace tankrusch {
namespace {

// Checks the game's frame schedule by exact clock values: frame k is due 40 ms times k after
// startTime. A tick that gets there late updates the game once, draws nothing and costs 5 ms of
// headless time; a tick in time waits for the due moment, updates twice and draws. The clock,
// frameCount and drewLastTick tell the two kinds apart. Around this schedule the tests set a
// restart, a dialog, a stalled window and a clock that wraps, with a fresh headless world for each
// test.
struct ControllerTest : ::testing::Test {
    testing::HeadlessGame world;
};

TEST_F(ControllerTest, FirstTickUpdatesOnceThenEveryTickIsOnTimeAndUpdatesTwice) {
    GameController c(world.services);
    EXPECT_EQ(c.startTime, 0u);
    EXPECT_EQ(c.frameCount, 0);
    EXPECT_FALSE(c.busy);
    // Frame 0 is due at startTime itself, so even a prompt first tick counts as late.
    c.tick();
    EXPECT_EQ(world.clock.now(), 5u);
    EXPECT_EQ(c.tickTime, 5u);
    EXPECT_FALSE(c.drewLastTick);
    EXPECT_EQ(c.frameCount, 1);

    world.run.keyLatch.keyDown(vk::right);  // after the serve's reset
    c.tick();
    // Frame 1 is due at 0 + 40, so this tick waits from 5 to 40.
    EXPECT_EQ(world.clock.now(), 40u);
    EXPECT_TRUE(c.drewLastTick);
    EXPECT_EQ(c.playfield->truck->velocity, 2);
    c.tick();
    EXPECT_EQ(world.clock.now(), 80u);
    EXPECT_EQ(c.playfield->truck->velocity, 4);
    EXPECT_EQ(c.frameCount, 3);
    EXPECT_FALSE(c.busy);
}

TEST_F(ControllerTest, LateFramesOnlyUpdateUntilTheScheduleIsReached) {
    GameController c(world.services);
    world.clock.advance(100);  // a slow start-up
    const std::vector<bool> drawn = {false, false, false, false, true, true};
    // Late ticks gain on the schedule because they take 5 ms where a frame has 40. Frame 3 is due
    // at 120 and the fourth tick ends at 120 undrawn, so reaching the due time exactly still
    // counts as late. Frame 4, due at 160, is the first one drawn.
    const std::vector<std::uint32_t> clocks = {105, 110, 115, 120, 160, 200};
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        c.tick();
        EXPECT_EQ(c.drewLastTick, drawn[k]) << k;
        EXPECT_EQ(world.clock.now(), clocks[k]) << k;
    }
}

TEST_F(ControllerTest, TheWaitEndsAtTheDueMillisecondItself) {
    world.clock.set(0xFFFFFFC0u);  // the schedule crosses the wrap of the clock
    GameController c(world.services);
    for (std::uint32_t k = 0; k < 4; ++k) {
        c.tick();
        // The clock wraps 64 ms after its start value, between the ticks that end at 40 and at 80.
        // Unsigned subtraction still yields the elapsed time there, where comparing raw clock
        // values would not.
        EXPECT_EQ(world.clock.now() - 0xFFFFFFC0u, k == 0 ? 5u : 40u * k) << k;
        EXPECT_EQ(c.drewLastTick, k > 0) << k;
    }
}

// Minimised or behind another program, nothing shows a frame, but the game is drawn on as
// before. After a stall while minimised the ticks that catch up are late and draw nothing, so
// the first frame shown after the restore is the last one drawn on time: what a window that
// was never minimised shows at that moment, not the frame from before minimising. The notes
// handed with it cover all that differs from the frame the display showed last.
TEST_F(ControllerTest, TheFirstFrameShownAfterARestoreIsTheCurrentOne) {
    // The twin gets the same ticks, keys and stalls as the world under test, so the display's
    // active flag is the one thing that differs.
    testing::HeadlessGame neverMinimised;
    GameController c(world.services), twin(neverMinimised.services);
    auto pass = [&] {
        c.tick();
        world.screen.present();
        twin.tick();
        neverMinimised.screen.present();
    };
    pass();
    pass();
    const std::vector<std::uint8_t> beforeMinimising = world.display.frame;
    ASSERT_EQ(beforeMinimising, neverMinimised.display.frame);

    world.display.active = false;
    world.run.keyLatch.keyDown(vk::right);
    neverMinimised.run.keyLatch.keyDown(vk::right);
    for (int k = 0; k < 5; ++k) pass();  // on time: the truck drives on
    ASSERT_TRUE(c.drewLastTick);
    const int shown = world.display.frameCount;
    // Seven ticks have brought both clocks to 240 and frame 7 is due at 280, so 3000 ms more make
    // the next tick late.
    world.clock.advance(3000);
    neverMinimised.clock.advance(3000);
    world.display.active = true;
    pass();

    EXPECT_FALSE(c.drewLastTick) << "late after the stall";
    ASSERT_EQ(world.display.frameCount, shown + 1);
    EXPECT_TRUE(world.display.frame == neverMinimised.display.frame);
    EXPECT_FALSE(world.display.frame == beforeMinimising) << "the truck has moved";
    const FrameChanges& notes = world.display.changes;
    for (int i = 0; i < Screen::frameBytes; ++i) {
        if (world.display.frame[i] == beforeMinimising[i] || notes.isEverywhere()) continue;
        // The frame has one byte per pixel, row after row, so the remainder is x and the quotient
        // y. The rectangles are half open: x = r.x + r.width is already outside.
        const int x = i % Screen::width, y = i / Screen::width;
        const bool noted = std::any_of(notes.rects().begin(), notes.rects().end(), [&](auto r) {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
        ASSERT_TRUE(noted) << "changed but not noted: " << x << "," << y;
    }
}

TEST_F(ControllerTest, RestartStartsANewScheduleAndLeavesGameOverAlone) {
    GameController c(world.services);
    for (int k = 0; k < 3; ++k) c.tick();
    c.playfield->score.set(500);
    c.gameOver = true;
    c.restartRequested = true;
    // Three ticks end at 80, so this one waits for frame 3 at 120 before the new schedule starts
    // there. Its frame 1 is then due at 120 + 40 = 160.
    c.tick();
    EXPECT_FALSE(c.restartRequested);
    EXPECT_EQ(c.playfield->score.get(), 0);
    EXPECT_EQ(c.startTime, 120u) << "taken after the wait";
    EXPECT_EQ(c.tickTime, 120u);
    EXPECT_EQ(c.frameCount, 1);
    EXPECT_FALSE(c.drewLastTick) << "frame 0 of the new schedule";
    // A new game begins with its own flag down, but the restart does not lower the controller's
    // copy.
    EXPECT_TRUE(c.gameOver);
    c.tick();
    EXPECT_EQ(world.clock.now(), 160u);
    EXPECT_TRUE(c.drewLastTick);
}

TEST_F(ControllerTest, ResumeTimingOwesNoFramesForTheDialog) {
    GameController c(world.services);
    c.frameCount = 1000;
    // 1000 frames account for 40000 ms, so the clock is 500 ms, or twelve and a half frames, ahead
    // of the schedule. resumeTiming() moves startTime until frame 1000 is due right now.
    world.clock.set(c.startTime + 40500);
    c.resumeTiming();
    EXPECT_EQ(c.startTime, world.clock.now() - 40000);
    const std::uint32_t closed = world.clock.now();
    c.tick();
    EXPECT_FALSE(c.drewLastTick) << "the first tick after a dialog is late";
    c.tick();
    EXPECT_TRUE(c.drewLastTick);
    EXPECT_EQ(world.clock.now(), closed + 40);
}

TEST_F(ControllerTest, ScheduleSurvivesTheClockWrapping) {
    world.clock.set(0xFFFFFFF0u);
    GameController c(world.services);
    c.tick();
    for (std::uint32_t k = 1; k < 6; ++k) {
        c.tick();
        EXPECT_TRUE(c.drewLastTick) << k;
        EXPECT_EQ(world.clock.now(), 0xFFFFFFF0u + 40u * k) << k;
    }
}

TEST_F(ControllerTest, CopiesTheGamesGameOver) {
    GameController c(world.services);
    c.tick();
    c.tick();
    EXPECT_FALSE(c.gameOver);
    c.playfield->lives.set(1);
    // The third tick is on time and updates twice: the first update takes the last life and ends
    // the game, the second finds no ball and takes one more.
    c.playfield->balls.at(0)->dead = true;
    c.tick();
    EXPECT_TRUE(c.gameOver);
    EXPECT_EQ(c.playfield->lives.get(), -1) << "the drawn frame's second update served again";
}

TEST_F(ControllerTest, TickWithoutAGameOnlyKeepsTime) {
    GameController c(world.services);
    c.playfield.reset();
    // The second tick is on time, yet without a playfield it has nothing to draw; the frame count
    // goes on regardless.
    c.tick();
    c.tick();
    EXPECT_EQ(c.frameCount, 2);
    EXPECT_FALSE(c.drewLastTick);
    c.restartRequested = true;
    c.tick();
    EXPECT_NE(c.playfield, nullptr);
}

TEST_F(ControllerTest, ReentrantTickIsFatal) {
    GameController c(world.services);
    // Setting the flag by hand stands for a tick still in progress. The exit happens in the death
    // test's child process, and its error output has to contain "tick".
    c.busy = true;
    EXPECT_EXIT(c.tick(), ::testing::ExitedWithCode(1), "tick");
}

}  // namespace
}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "sim_run.h"

namespace tankrusch {
namespace {

using testing::SimRun;

// Plays scripted key presses through games and checks the state between ticks, from the first
// serve over a recorded level to lost balls, game over and a restart. Each test builds a SimRun
// from a script, steps it with tick() and reads the playfield, controller and sounds. One tick can
// hold two updates, so some checks accept an event in either of them. Sounds belong to the last
// tick alone and are looked at before the next one runs.
TEST(Scenario, ServeAndLaunch) {
    SimRun run("# launch after the serve\n1 keydown space\n2 keyup space\n");
    run.tick();
    EXPECT_TRUE(run.soundStarted(res::serveSound));
    EXPECT_FALSE(run.controller().drewLastTick);
    EXPECT_TRUE(run.ball().stuck);
    EXPECT_EQ(run.ball().position.y, 251);

    run.tick();  // polled in the update, released in the render's update
    EXPECT_TRUE(run.controller().drewLastTick);
    EXPECT_FALSE(run.game().truck->sticky);
    EXPECT_FALSE(run.ball().stuck);
    EXPECT_EQ(run.ball().stepY, -1);
    // Ten ticks, k = 2 to 11, of two updates each at one pixel per update: the launch tick took
    // the ball from 251 to 250, and it rises another 20 to 230.
    for (int k = 2; k < 12; ++k) run.tick();
    EXPECT_EQ(run.ball().position.y, 250 - 2 * 10);
    EXPECT_EQ(run.game().lives.get(), 4);
    EXPECT_EQ(run.simulation->lastSounds().size(), 0u);
}

// Replays a recorded game of level 0 and checks each event as it happens: the first box hit,
// every drop caught with the effect of its kind, and the completion of the level.
TEST(Scenario, RecordedPlayHitsBoxesCatchesDropsAndCompletesTheLevel) {
    SimRun run(testing::readScriptFile("level-complete.txt"));
    std::int32_t score = 0, lives = 4, balls = 1;
    float jug = 0.0f;
    // The kind that was falling when the previous tick ended, or -1 while the drop was idle. A
    // catch is judged by it because the drop may have changed state by the time the tick returns.
    std::int32_t dropKind = -1;
    bool firstHitSeen = false;
    int catches = 0;
    int completedAt = -1;
    bool servedInCompletionTick = false;
    for (int k = 0; k < 2000 && completedAt < 0; ++k) {
        run.tick();
        Playfield& g = run.game();
        if (!firstHitSeen && g.score.value != score) {
            firstHitSeen = true;
            EXPECT_EQ(g.score.value, 10) << "tick " << k;
            EXPECT_EQ(g.milkBoxes.count(), 48);
        }
        if (run.soundStarted(res::catchSound)) {
            ++catches;
            switch (dropKind) {
                case DropKind::white:
                    // A level of 10 becomes 12 with the lives left out of the check; a level of 58
                    // may instead become 58 + 2 - 59 = 1, and then exactly one life must have been
                    // added.
                    EXPECT_TRUE(g.jug.level == jug + 2.0f ||
                                (g.jug.level == jug + 2.0f - 59.0f && g.lives.value == lives + 1))
                        << "tick " << k;
                    break;
                case DropKind::red:
                    // A lower bound, since other points may be scored in the tick of the catch.
                    EXPECT_GE(g.score.value - score, 111) << "tick " << k;
                    break;
                case DropKind::blue:
                    EXPECT_TRUE(g.truck->glue) << "tick " << k;
                    break;
                case DropKind::yellow:
                    EXPECT_GT(g.balls.count(), balls) << "tick " << k;
                    break;
                case DropKind::green:
                    EXPECT_TRUE(g.truck->groundBounce) << "tick " << k;
                    break;
                default:
                    ADD_FAILURE() << "caught a drop that was not falling, tick " << k;
            }
        }
        if (g.levelNumber == 1) {
            completedAt = k;
            EXPECT_EQ(g.lives.value, lives) << "the level's new ball takes no life";
            EXPECT_EQ(g.milkBoxes.count(), 48) << "layout 1";
            EXPECT_EQ(g.hitsUntilSpeedUp, 29);
            EXPECT_EQ(g.ballSpeed, 1);
            EXPECT_TRUE(g.drop->idle);
            // Kept now because the tick that may follow the loop replaces the list of sounds.
            servedInCompletionTick = run.soundStarted(res::serveSound);
        }
        // Remembered for the next tick's comparisons, and only after the checks, which still need
        // the values from before this tick.
        score = g.score.value;
        lives = g.lives.value;
        balls = g.balls.count();
        jug = g.jug.level;
        dropKind = g.drop->idle ? -1 : g.drop->kind;
    }
    EXPECT_TRUE(firstHitSeen);
    EXPECT_GT(catches, 0);
    ASSERT_GT(completedAt, 0) << "the recorded play must complete level 0";
    // Completed in the tick's first update, the render's update has already played it.
    if (!servedInCompletionTick) run.tick();
    EXPECT_TRUE(servedInCompletionTick || run.soundStarted(res::serveSound)) << "served";
}

// The script never releases left, so a truck resting at 150 after the new serve shows that a press
// made before the loss no longer moves it.
TEST(Scenario, LostBallIsServedAgainWithKeysForgotten) {
    SimRun run("1 keydown space\n2 keyup space\n3 keydown left\n");
    int lostAt = -1;
    for (int k = 0; k < 3000 && lostAt < 0; ++k) {
        run.tick();
        if (run.game().lives.value == 3) lostAt = k;
    }
    ASSERT_GT(lostAt, 0) << "the ball must be lost beside a truck parked at the left";
    EXPECT_EQ(run.game().balls.count(), 1);
    EXPECT_EQ(run.game().truck->position.x, 150);
    for (int k = 0; k < 10; ++k) {
        run.tick();
        EXPECT_EQ(run.game().truck->position.x, 150) << "left is held but was latched before";
        EXPECT_TRUE(run.ball().stuck);
    }
}

TEST(Scenario, GameOverThenTheTicksGoOnAndF1StartsAgain) {
    // Launch every 40 ticks and park the truck at the left: every ball is lost eventually.
    std::string script;
    // Rounds start at 1, 41 and so on up to 19961, so the last key event falls at 19963 and none
    // shares tick 19990 with f1.
    for (int t = 1; t < 20000; t += 40)
        script += std::to_string(t) + " keydown space\n" + std::to_string(t + 1) +
                  " keyup space\n" + std::to_string(t + 2) + " keydown left\n";
    script += "19990 f1\n";
    SimRun run(script);
    int overAt = -1;
    for (int k = 0; k < 19990 && overAt < 0; ++k) {
        run.tick();
        if (run.controller().gameOver) overAt = k;
    }
    ASSERT_GT(overAt, 0);
    // Good only until f1 replaces the playfield, so the checks after the restart ask run.game()
    // again.
    Playfield& g = run.game();
    EXPECT_TRUE(g.gameOver);
    // Over in the tick's first update, the render's second update finds no ball and serves
    // again at -1; over in the second update, -1 follows in the next tick.
    if (g.lives.value == 0) {
        EXPECT_EQ(g.balls.count(), 0);
        run.tick();
    }
    EXPECT_EQ(run.game().lives.value, -1);
    EXPECT_EQ(run.game().balls.count(), 1);
    EXPECT_TRUE(run.controller().gameOver);

    while (run.simulation->ticksRun() < 19991) run.tick();
    EXPECT_EQ(run.game().lives.value, 4) << "f1 started a new game";
    EXPECT_EQ(run.game().score.value, 0);
    EXPECT_FALSE(run.game().gameOver);
    EXPECT_TRUE(run.controller().gameOver) << "only the play-again answer clears it";
    // The count starts over with the new game and stands at 1 right after the tick that handled
    // f1.
    EXPECT_EQ(run.controller().frameCount, 1);
}

}  // namespace
}  // namespace tankrusch

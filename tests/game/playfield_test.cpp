// SPDX-License-Identifier: GPL-3.0-or-later
#include "playfield/playfield.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/key_latch.h"
#include "game_fixture.h"
#include "objects/ball.h"
#include "objects/drop.h"
#include "objects/milk_box.h"
#include "objects/tank_truck.h"

namespace tankrusch {
namespace {

using testing::colour::boxBase;
using testing::colour::dropBase;

// A full game on a headless world, with helpers to put the ball and the boxes where a test needs
// them. The tests drive it through update() and render(); a render runs one update of its own
// before it draws.
struct PlayfieldTest : ::testing::Test {
    // Looks the ball up anew on each call, because a serve or an extra ball changes what stands at
    // an index. A reference taken earlier dangles once an update has dropped that ball.
    Ball& ball(std::int32_t i = 0) { return *static_cast<Ball*>(p->balls.at(i)); }

    // The served ball set free at (x, y) with the given steps; the truck no longer holds it.
    Ball& launch(std::int32_t x, std::int32_t y, std::int32_t stepX, std::int32_t stepY) {
        // With a sticky truck the ball could be caught again on its next contact.
        p->truck->sticky = false;
        Ball& b = ball();
        b.stuck = false;
        b.stepX = stepX;
        b.stepY = stepY;
        b.setPosition(x - stepX, y - stepY, 0);  // its next move takes it to (x, y)
        return b;
    }

    struct Place {
        std::int32_t x, y, kind;
    };
    // Replaces the level's boxes by these (the old ones are dead and go with the next purge).
    void replaceBoxes(const std::vector<Place>& places) {
        p->milkBoxes.killAll();
        // The pictures belong to the playfield, and the boxes keep pointers to them as the level's
        // own boxes do.
        std::array<const Image*, 5> images{};
        for (int k = 0; k < 5; ++k) images[k] = &p->boxImages[k];
        for (const Place& at : places)
            p->registerSprite(milkBoxRole, std::make_unique<MilkBox>(images, &p->screenImage, at.x,
                                                                     at.y, at.kind, 0));
    }

    // The world comes first so that it is destroyed after the playfield that uses its services.
    testing::HeadlessGame world;
    std::unique_ptr<Playfield> p = std::make_unique<Playfield>(world.services);
};

// Pins the state later tests start from: the serve is set up but still pending, so its sound and
// keyboard reset are left to the first update.
TEST_F(PlayfieldTest, ConstructionServesOnLevelZero) {
    EXPECT_EQ(p->score.get(), 0);
    EXPECT_EQ(p->lives.get(), 4);
    EXPECT_EQ(p->levelNumber, 0);
    EXPECT_FALSE(p->gameOver);
    EXPECT_TRUE(p->servePending);
    EXPECT_EQ(p->ballSpeed, 1);
    EXPECT_EQ(p->hitsUntilSpeedUp, 30);
    EXPECT_EQ(p->truck->position.x, 150);
    EXPECT_EQ(p->truck->position.y, 264);
    EXPECT_EQ(p->truck->input, &p->keyboard);
    EXPECT_TRUE(p->truck->sticky);
    EXPECT_EQ(ball().position.x, 150);
    EXPECT_EQ(ball().position.y, 250);
    EXPECT_EQ(ball().stepX, 1);
    EXPECT_EQ(ball().stepY, 1);
    EXPECT_TRUE(p->drop->idle);
    EXPECT_EQ(p->drop->position.x, 150);
    EXPECT_EQ(p->drop->position.y, 1000);
    EXPECT_EQ(p->jug.level, 0.0f);

    // Front to back: the ball, the truck, the boxes (newest first), the drop.
    ASSERT_EQ(p->allSprites.count(), 48 + 3);
    EXPECT_EQ(p->allSprites.at(0), &ball());
    EXPECT_EQ(p->allSprites.at(1), p->truck);
    EXPECT_EQ(p->allSprites.at(2), p->milkBoxes.at(0));
    EXPECT_EQ(p->allSprites.at(49), p->milkBoxes.at(47));
    EXPECT_EQ(p->allSprites.at(50), p->drop);
    EXPECT_EQ(p->balls.count(), 1);
    EXPECT_EQ(p->milkBoxes.count(), 48);
}

TEST_F(PlayfieldTest, NewGameLowersTheTamperFlag) {
    world.run.tamperFlag = true;
    Playfield another(world.services);
    EXPECT_FALSE(world.run.tamperFlag);
}

// The call reports true even for a role it does not know, so the unchanged counts are the real
// evidence that nothing was added.
TEST_F(PlayfieldTest, UnknownRolesRegisterNothing) {
    testing::Pictures pictures;
    const std::int32_t before = p->allSprites.count();
    for (std::int32_t role : {0, 5, -1})
        EXPECT_TRUE(p->registerSprite(role, std::make_unique<Ball>(&pictures.ball, nullptr, 1, 1)));
    EXPECT_EQ(p->allSprites.count(), before);
    EXPECT_EQ(p->balls.count(), 1);
    EXPECT_EQ(p->milkBoxes.count(), 48);
}

TEST_F(PlayfieldTest, FirstUpdatePlaysTheServeSoundAndForgetsEarlierKeys) {
    // Pressed before the serve's follow-up, which resets the keyboard. Without that reset, space
    // would release the ball at once and right would move the truck.
    world.run.keyLatch.keyDown(vk::space);
    world.run.keyLatch.keyDown(vk::right);
    p->update();
    EXPECT_EQ(world.sound.started, std::vector<int>{res::serveSound});
    EXPECT_FALSE(p->servePending);
    EXPECT_FALSE(p->keyboard.fire);
    EXPECT_EQ(p->truck->velocity, 0);
    EXPECT_TRUE(ball().stuck) << "the served ball lands on the truck in its first step";
    EXPECT_EQ(ball().position.y, 251);

    // The follow-up happens once: more updates play no second sound, and the ball stays on the
    // truck until space is pressed.
    for (int u = 0; u < 5; ++u) p->update();
    EXPECT_EQ(world.sound.started.size(), 1u);
    EXPECT_TRUE(ball().stuck);

    world.run.keyLatch.keyDown(vk::space);  // a press after the serve counts
    p->update();                            // polled
    p->update();                            // releases
    EXPECT_FALSE(ball().stuck);
    EXPECT_EQ(ball().stepY, -1);
}

// The state set before one update, the number of boxes the ball touches in it, and the speed and
// countdown expected afterwards.
struct SpeedCase {
    const char* name;
    std::int32_t level, countdown, speed, touches;
    std::int32_t speedAfter, countdownAfter;
};
// A failing case prints its name, not its bytes.
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayfieldSpeedUp : public PlayfieldTest, public ::testing::WithParamInterface<SpeedCase> {};

// The speed rises only when the countdown stands at exactly zero after the ball's move; it then
// starts again at 30 less the level.
TEST_P(PlayfieldSpeedUp, WhenTheCountdownIsExactlyZeroAfterTheBallsSteps) {
    const SpeedCase& c = GetParam();
    replaceBoxes({{100, 100, BoxKind::green}, {134, 100, BoxKind::green}});
    // This has to come before the values are set, since the update runs a countdown check of its
    // own.
    p->update();  // the serve's follow-up and the purge of the old boxes
    p->levelNumber = c.level;
    p->hitsUntilSpeedUp = c.countdown;
    p->ballSpeed = c.speed;
    if (c.touches == 2)
        launch(117, 108, 1, -1);  // between the two boxes
    else if (c.touches == 1)
        launch(100, 108, 1, -1);
    else
        launch(200, 200, 1, -1);
    p->update();
    EXPECT_EQ(p->ballSpeed, c.speedAfter);
    EXPECT_EQ(p->hitsUntilSpeedUp, c.countdownAfter);
}

// Two touches take a countdown of 1 to -1, which skips zero and brings no speed-up. A countdown of
// 0 needs no touch to trigger, and at speed 3 it still restarts at 30 although the speed stays.
INSTANTIATE_TEST_SUITE_P(Countdowns, PlayfieldSpeedUp,
                         ::testing::Values(SpeedCase{"lastTouch", 0, 1, 1, 1, 2, 30},
                                           SpeedCase{"notYet", 0, 2, 1, 1, 1, 1},
                                           SpeedCase{"overshootByTwoBoxes", 0, 1, 1, 2, 1, -1},
                                           SpeedCase{"cappedAtThree", 0, 0, 3, 0, 3, 30},
                                           SpeedCase{"levelTenRestartsAtTwenty", 10, 1, 1, 1, 2,
                                                     20},
                                           SpeedCase{"levelThirtyUntouched", 30, 0, 1, 0, 2, 0},
                                           SpeedCase{"belowZeroStays", 31, -1, 1, 0, 1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// At level 30 the countdown starts at 30 - 30 = 0 and restarts at 0 as well, so each update raises
// the speed until it stops at 3, with no box touched.
TEST_F(PlayfieldTest, LevelThirtyReachesTopSpeedInTwoChecks) {
    p->levelNumber = 30;
    p->buildLevel();
    p->update();
    EXPECT_EQ(p->ballSpeed, 2);
    p->update();
    EXPECT_EQ(p->ballSpeed, 3);
    p->update();
    EXPECT_EQ(p->ballSpeed, 3);
    EXPECT_EQ(p->hitsUntilSpeedUp, 0);
}

TEST_F(PlayfieldTest, LostBallIsNoticedOnlyInTheNextUpdate) {
    p->update();
    // At x = 30 the ball is far left of the truck, which stands at 150, so it passes the truck and
    // dies at the bottom.
    Ball& b = launch(30, 276, 1, 1);
    p->update();
    EXPECT_TRUE(b.dead);
    EXPECT_EQ(p->balls.count(), 1) << "still listed for the rest of the update";
    EXPECT_TRUE(p->allSprites.contains(&b));
    EXPECT_EQ(p->lives.get(), 4);

    // Moving the truck away makes the new one recognisable. After the next update b refers to a
    // deleted ball, so the checks fetch the new one through ball().
    p->truck->setPosition(200, 264, 0);
    p->update();
    EXPECT_EQ(p->lives.get(), 3);
    EXPECT_EQ(p->balls.count(), 1);
    EXPECT_TRUE(p->servePending);
    EXPECT_EQ(p->truck->position.x, 150) << "a new truck";
    EXPECT_EQ(ball().position.y, 250);
    EXPECT_EQ(p->allSprites.count(), 48 + 3) << "old truck and ball deleted";
}

// The last life goes without a serve, so the truck and the empty ball list stay. The update does
// not test gameOver first, so the next one again sees no ball, takes lives from 0 to -1 and
// serves.
TEST_F(PlayfieldTest, GameOverKeepsTheTruckAndTheNextUpdateServesAgain) {
    p->update();
    p->lives.set(1);
    ball().dead = true;
    TankTruck* truck = p->truck;
    p->update();
    EXPECT_TRUE(p->gameOver);
    EXPECT_EQ(p->lives.get(), 0);
    EXPECT_EQ(p->balls.count(), 0);
    EXPECT_EQ(p->truck, truck);
    EXPECT_FALSE(truck->dead);
    EXPECT_FALSE(p->servePending);

    p->update();  // the second update of the same frame
    EXPECT_EQ(p->lives.get(), -1);
    EXPECT_EQ(p->balls.count(), 1);
    EXPECT_TRUE(p->servePending);
    EXPECT_TRUE(p->gameOver);
}

TEST_F(PlayfieldTest, DestroyedBoxCountsUntilTheNextBoxPassThenTheLevelCompletes) {
    replaceBoxes({{100, 100, BoxKind::blue}});
    p->update();
    // The box's lower edge is at 109 and the ball's top at 108 - 3 = 105, so they overlap after
    // this step. Blue takes one hit.
    launch(100, 108, 1, -1);
    p->update();
    ASSERT_EQ(p->milkBoxes.count(), 1);
    EXPECT_TRUE(p->milkBoxes.at(0)->dead);
    EXPECT_EQ(p->levelNumber, 0);
    EXPECT_EQ(p->score.get(), 10);
    EXPECT_FALSE(p->drop->idle) << "it leaked";

    // The ball still stands in the dead box: the next ball pass scores on it once more,
    // before the box pass drops it.
    p->update();
    EXPECT_EQ(p->score.get(), 20);
    EXPECT_EQ(p->levelNumber, 1);
    // Level 1 uses layout 1, which also has 48 boxes: 8 + 12 + 16 + 12. The countdown is 30 - 1 =
    // 29.
    EXPECT_EQ(p->milkBoxes.count(), 48);
    EXPECT_EQ(p->hitsUntilSpeedUp, 29);
    EXPECT_EQ(p->lives.get(), 4) << "the new ball is in play";
    EXPECT_EQ(p->balls.count(), 1);
    EXPECT_TRUE(p->servePending);
    EXPECT_TRUE(p->drop->idle);
    EXPECT_EQ(p->allSprites.count(), 48 + 3);
}

// Grey boxes do not count towards completion, so a level with no other kind is over in the first
// update, without a hit.
TEST_F(PlayfieldTest, OnlyGreyBoxesLeftCompletesTheLevel) {
    replaceBoxes({{100, 100, BoxKind::grey}, {200, 100, BoxKind::grey}});
    p->update();
    EXPECT_EQ(p->levelNumber, 1);
    EXPECT_EQ(p->milkBoxes.count(), 48);
    EXPECT_EQ(p->allSprites.count(), 48 + 3) << "the grey boxes are gone with the level";
}

TEST_F(PlayfieldTest, ExtraBallMirrorsTheFirstBall) {
    p->update();
    launch(100, 200, 2, 1);
    // The truck carries the request as a flag, and the playfield answers it once and lowers it.
    p->truck->extraBallRequested = true;
    p->update();
    EXPECT_FALSE(p->truck->extraBallRequested);
    ASSERT_EQ(p->balls.count(), 2);
    // The new ball goes to the front of the list, so it is ball 0 and the launched one becomes
    // ball 1. It is made after the balls have moved, which is why both stand at x = 100: the copy
    // takes its first step in the next update.
    EXPECT_EQ(ball(0).stepX, -2);
    EXPECT_EQ(ball(0).stepY, -1);
    EXPECT_EQ(ball(0).position.x, ball(1).position.x);
    EXPECT_EQ(ball(0).position.y, ball(1).position.y);
    EXPECT_EQ(ball(1).position.x, 100);
    EXPECT_EQ(p->allSprites.at(0), &ball(0));
}

TEST_F(PlayfieldTest, ExtraBallMayBeMadeFromABallThatDiedInThisUpdate) {
    p->update();
    Ball& lost = launch(30, 276, 1, 1);
    // The ball moves and dies before the request is served, and it stays listed until the next
    // ball pass, so it can still be copied.
    p->truck->extraBallRequested = true;
    p->update();
    ASSERT_TRUE(lost.dead);
    ASSERT_EQ(p->balls.count(), 2) << "the dead ball is still the first ball";
    EXPECT_EQ(ball(0).position.y, 276);
    EXPECT_EQ(ball(0).stepX, -1);
    EXPECT_EQ(ball(0).stepY, -1);

    p->update();
    EXPECT_EQ(p->balls.count(), 1) << "the dead one is dropped now";
    EXPECT_FALSE(ball().dead);
    // The copy starts at 276 with a step of -1, so it climbs to 275 away from the edge where the
    // first one was lost.
    EXPECT_EQ(ball().position.y, 275);
    EXPECT_EQ(p->lives.get(), 4) << "a ball is left, so no life is taken";
}

TEST_F(PlayfieldTest, ExtraBallRequestWithoutABallIsDropped) {
    p->update();
    ball().dead = true;
    p->update();  // ball pass drops it: none left
    // Lost and re-served in that update; ask again with no ball in the list.
    ASSERT_EQ(p->balls.count(), 1);
    // This is the ball of the new serve, and the truck below is also the new one. Two losses take
    // the lives from 4 to 3 to 2.
    ball().dead = true;
    p->truck->extraBallRequested = true;
    const std::int32_t sprites = p->allSprites.count();
    p->update();
    EXPECT_EQ(p->balls.count(), 1) << "only the ball of the new serve";
    EXPECT_EQ(p->allSprites.count(), sprites);
    EXPECT_EQ(p->lives.get(), 2);
}

TEST_F(PlayfieldTest, RenderDrawsEverythingWithTheDropOnTop) {
    p->drop->idle = false;
    p->drop->kind = DropKind::blue;
    p->drop->setPosition(42, 27, 0);  // over the top-left box; falls to (42, 30)
    p->render();
    EXPECT_EQ(world.pixel(0, 0), testing::colour::background);
    // The drop and the box overlap at this pixel, so its colour tells which was drawn later. The
    // next check reads the same box at x = 30, left of the 7 wide drop, which covers 39 to 45.
    EXPECT_EQ(world.pixel(42, 30), dropBase + DropKind::blue);
    EXPECT_EQ(world.pixel(30, 30), boxBase + BoxKind::blue) << "layout 0 starts with blue";
    EXPECT_EQ(world.pixel(150, 270), testing::colour::truck);
    // The ball was served at 250 and is drawn one step lower, after the update that render()
    // makes.
    EXPECT_EQ(world.pixel(150, 251), testing::colour::ball);
    EXPECT_EQ(world.pixel(322, 163), testing::colour::jug);
    EXPECT_EQ(world.pixel(320, 87), testing::colour::digitBase + 0);
    // The life icons are 12 pixels apart, so four lives fill offsets 0, 12, 24 and 36, and offset
    // 48 stays empty.
    EXPECT_EQ(world.pixel(320 + 36, 130), testing::colour::lifeIcon) << "the fourth life";
    EXPECT_EQ(world.pixel(320 + 48, 130), testing::colour::background);
}

TEST_F(PlayfieldTest, GroundLineBlinksWhileTheBounceIsArmed) {
    // The blink changes with each render even while no line is shown. Two renders bring it round,
    // so the first one after arming shows the line.
    p->render();  // blink on
    p->render();  // blink off
    p->truck->groundBounce = true;
    std::vector<bool> shown;
    for (int f = 0; f < 4; ++f) {
        p->render();
        shown.push_back(world.pixel(14, 277) == 40);
        // The line's right end has to blink in step with its left end. The two checks after this
        // one pin its limits: column 309 is the last and row 278 the lowest.
        EXPECT_EQ(world.pixel(309, 278) == 40, shown.back());
        EXPECT_EQ(world.pixel(310, 277), testing::colour::background);
        EXPECT_EQ(world.pixel(14, 279), testing::colour::background);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));

    launch(30, 276, 1, 1);  // uses the bounce
    // Two renders cover both phases of the blink, so a missing line means the bounce is spent and
    // not merely in its dark phase.
    p->render();
    p->render();
    EXPECT_FALSE(p->truck->groundBounce);
    EXPECT_EQ(world.pixel(14, 277), testing::colour::background);
}

// No picture can be loaded, and then no frame buffer either: the game is built around the
// 16 by 16 stand-ins and keeps playing, serving and drawing (or drawing nowhere).
TEST(PlayfieldWithoutResources, PlaysOnWithStandInImages) {
    for (bool frameBuffer : {true, false}) {
        testing::HeadlessGame world;
        MemoryResources none;
        // The screen has the world's resources while the playfield gets the empty set, so the
        // frame buffer can be switched independently of the missing pictures.
        Screen screen{world.resources, world.display};
        if (frameBuffer) screen.createScreen();
        Playfield p(GameServices{world.clock, none, world.sound, screen, world.run.keyLatch,
                                 world.run.tamperFlag});
        EXPECT_EQ(p.truckImage.width, 16);
        EXPECT_EQ(p.jug.fullHeight, 16);
        EXPECT_EQ(p.milkBoxes.count(), 48);
        for (int u = 0; u < 3000; ++u) {
            // Space goes down for two steps in every 200, long enough to be polled and to release
            // a held ball, so the game keeps losing and serving balls over the 3000 steps.
            if (u % 200 == 10) world.run.keyLatch.keyDown(vk::space);
            if (u % 200 == 12) world.run.keyLatch.keyUp(vk::space);
            if (u % 2)
                p.render();
            else
                p.update();
        }
        EXPECT_LT(p.lives.get(), 4) << "balls were lost and served again";
        if (frameBuffer) {
            // The index is one full row plus one, which is the pixel at (1, 1).
            EXPECT_EQ(screen.frameBuffer()[Screen::width + 1], 255) << "the default background";
        }
    }
}

}  // namespace
}  // namespace tankrusch

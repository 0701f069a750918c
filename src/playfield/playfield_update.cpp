// SPDX-License-Identifier: GPL-3.0-or-later
// The rule book of a running game: one update, and the drawing of a frame.
#include "engine/resource_ids.h"
#include "objects/ball.h"
#include "objects/drop.h"
#include "objects/milk_box.h"
#include "objects/tank_truck.h"
#include "platform/sound.h"
#include "playfield/layout.h"
#include "playfield/playfield.h"

namespace tankrusch {

namespace {

constexpr std::uint8_t groundLineColour = 40;

}  // namespace

void Playfield::update() {
    if (servePending) {
        services.sound.play(res::serveSound);
        // No key pressed before the serve counts.
        keyboard.reset();
        servePending = false;
    }

    truck->act();
    drop->update(*truck, jug, score, lives);

    // A ball that dies in its steps stays listed until this pass finds it in the next update.
    balls.rewind();
    std::int32_t i = 0;
    while (Sprite* sprite = balls.next()) {
        if (sprite->dead) {
            balls.removeAt(i);
            continue;
        }
        auto* ball = static_cast<Ball*>(sprite);
        for (std::int32_t s = 0; s < ballSpeed; ++s)
            ball->step(*truck, milkBoxes, score, hitsUntilSpeedUp);
        // Tested after each ball's steps: a countdown that has passed below 0 never speeds
        // the balls up again in this level.
        if (hitsUntilSpeedUp == 0) {
            hitsUntilSpeedUp = hitsPerSpeedUp - levelNumber;
            if (ballSpeed < topSpeed) ++ballSpeed;
        }
        ++i;
    }

    // Likewise a box destroyed here is still listed, and counted below, until the next update.
    milkBoxes.rewind();
    std::int32_t j = 0;
    std::int32_t greyCount = 0;
    while (Sprite* sprite = milkBoxes.next()) {
        if (sprite->dead) {
            milkBoxes.removeAt(j);
            continue;
        }
        auto* box = static_cast<MilkBox*>(sprite);
        if (box->kind == BoxKind::grey) ++greyCount;
        box->update(*drop);
        ++j;
    }

    if (truck->extraBallRequested) {
        truck->extraBallRequested = false;
        addExtraBall();
    }

    purge();

    // Only grey boxes left (or none): the level is complete.
    if (milkBoxes.count() == 0 || milkBoxes.count() == greyCount) {
        ++levelNumber;
        milkBoxes.killAll();
        buildLevel();
        balls.killAll();
        truck->dead = true;
        purge();
        serve();
    }

    if (balls.count() == 0) {
        lives.add(-1);
        if (lives.get() != 0) {
            truck->dead = true;
            purge();
            serve();
        } else {
            gameOver = true;
        }
    }
}

void Playfield::addExtraBall() {
    balls.rewind();
    auto* first = static_cast<Ball*>(balls.next());
    if (!first) return;
    auto ball = std::make_unique<Ball>(&ballImage, &screenImage, -first->horizontalStep(), -1);
    ball->setPosition(first->position.x, first->position.y, 0);
    registerSprite(ballRole, std::move(ball));
}

void Playfield::purge() {
    allSprites.rewind();
    std::int32_t i = 0;
    while (Sprite* sprite = allSprites.next()) {
        if (sprite->dead && !balls.contains(sprite) && !milkBoxes.contains(sprite)) {
            allSprites.removeAt(i);  // the list owns it: this deletes it
        } else {
            ++i;
        }
    }
}

void Playfield::updateBeforeDraw() {
    update();
    screenImage.attach(services.screen);
    truck->blink = !truck->blink;
}

void Playfield::draw() const {
    frameRedraw.begin(screenImage);

    // The ground line blinks for as long as the ground will bounce a ball.
    if (truck->groundBounce && truck->blink)
        screenImage.fillRect(layout::groundLineX, layout::groundLineY, layout::groundLineWidth,
                             layout::groundLineHeight, groundLineColour);

    // Front to back: the newest sprites first, so the oldest (the drop) end up on top.
    allSprites.forEach([](const Sprite& sprite) { sprite.draw(); });

    jug.draw();
    score.draw();
    lives.draw();
    frameRedraw.finish(screenImage, background, services.screen);
}

}  // namespace tankrusch

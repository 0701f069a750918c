// SPDX-License-Identifier: GPL-3.0-or-later
#include "playfield/playfield.h"

#include "engine/resource_ids.h"
#include "gfx/screen.h"
#include "objects/ball.h"
#include "objects/drop.h"
#include "objects/milk_box.h"
#include "objects/tank_truck.h"
#include "platform/resources.h"
#include "playfield/layout.h"
#include "playfield/level_table.h"

namespace tankrusch {

namespace {

// Stocks a game with its images, counters and sprites, and restocks it for each level and serve.
// The constructor makes the drop first, then buildLevel() adds the boxes and serve() the truck and
// ball. All of them pass through registerSprite(), which hands ownership to allSprites and lists
// balls and boxes a second time as plain pointers. The members truck and drop are plain pointers
// too, so once a truck is purged, serve() has to run before truck is used again.
constexpr std::int32_t truckStartX = 150;
constexpr std::int32_t truckStartY = 264;
// With the truck at y 264, the ball is served at 264 - 14 = 250.
constexpr std::int32_t ballAboveTruck = 14;
constexpr std::int32_t dropStartX = 150;
// Row 500 lies below the 300 rows of the frame, so a new drop starts out of sight.
constexpr std::int32_t dropStartY = 500;

// The result points into the array passed in, which must outlive whoever keeps the pointers; the
// arrays used here are members of Playfield, which cannot be copied.
template <std::size_t N>
std::array<const Image*, N> pointers(const std::array<Image, N>& images) {
    std::array<const Image*, N> result{};
    for (std::size_t i = 0; i < N; ++i) result[i] = &images[i];
    return result;
}

}  // namespace

Playfield::Playfield(const GameServices& s)
    : keyboard(s.keyLatch),
      truckImage(s.resources, res::truck),
      ballImage(s.resources, res::ball),
      lifeIcon(s.resources, res::lifeIcon),
      dropImages{{Image(s.resources, res::whiteDrop), Image(s.resources, res::redDrop),
                  Image(s.resources, res::blueDrop), Image(s.resources, res::yellowDrop),
                  Image(s.resources, res::greenDrop)}},
      splashImage(s.resources, res::splash),
      boxImages{{Image(s.resources, res::redBox), Image(s.resources, res::greenBox),
                 Image(s.resources, res::blueBox), Image(s.resources, res::yellowBox),
                 Image(s.resources, res::greyBox)}},
      digitImages{{Image(s.resources, res::digit0 + 0), Image(s.resources, res::digit0 + 1),
                   Image(s.resources, res::digit0 + 2), Image(s.resources, res::digit0 + 3),
                   Image(s.resources, res::digit0 + 4), Image(s.resources, res::digit0 + 5),
                   Image(s.resources, res::digit0 + 6), Image(s.resources, res::digit0 + 7),
                   Image(s.resources, res::digit0 + 8), Image(s.resources, res::digit0 + 9)}},
      screenImage(Screen::width, Screen::height),
      score(s.tamperFlag, &screenImage, pointers(digitImages)),
      lives(s.tamperFlag, &screenImage, &lifeIcon, 6),
      jug(s.resources, res::jug, &screenImage, layout::jugX, layout::jugY),
      services(s) {
    // Every new game starts untampered.
    services.tamperFlag = false;
    // A missing background leaves the framed default image, like any missing picture.
    background.load(s.resources, res::background);
    score.setPosition(layout::scoreX, layout::scoreY);
    lives.setPosition(layout::livesX, layout::livesY);
    lives.add(startingLives);

    auto newDrop = std::make_unique<Drop>(pointers(dropImages), &splashImage, &screenImage,
                                          dropStartX, dropStartY, DropKind::white, services.sound);
    // Taken before the move, which leaves newDrop empty.
    drop = newDrop.get();
    registerSprite(dropRole, std::move(newDrop));

    // Needs drop to be set already, since it ends by parking it.
    buildLevel();
    serve();
}

bool Playfield::registerSprite(std::int32_t role, std::unique_ptr<Sprite> sprite) {
    // The move into allSprites empties the unique_ptr, so the second list gets its pointer from
    // here.
    Sprite* held = sprite.get();
    switch (role) {
        case truckRole:
        case dropRole:
            allSprites.insert(std::move(sprite), 0);
            break;
        case ballRole:
            allSprites.insert(std::move(sprite), 0);
            balls.insert(held, 0);
            break;
        case milkBoxRole:
            allSprites.insert(std::move(sprite), 0);
            milkBoxes.insert(held, 0);
            break;
        default:
            break;
    }
    return true;
}

void Playfield::serve() {
    auto newTruck = std::make_unique<TankTruck>(&truckImage, &screenImage);
    newTruck->setPosition(truckStartX, truckStartY, 0);
    newTruck->input = &keyboard;
    // Set before the ball is made, because the ball takes its place from the truck's position.
    truck = newTruck.get();
    registerSprite(truckRole, std::move(newTruck));

    auto ball = std::make_unique<Ball>(&ballImage, &screenImage, +1, +1);
    ball->setPosition(truck->position.x, truck->position.y - ballAboveTruck, 0);
    registerSprite(ballRole, std::move(ball));

    // The next update() plays the serve sound and resets the keyboard before the new truck acts.
    servePending = true;
}

void Playfield::buildLevel() {
    ballSpeed = 1;
    // Later levels speed up sooner: 30 hits at level 0, 25 at level 5.
    hitsUntilSpeedUp = hitsPerSpeedUp - levelNumber;
    // Level 8 uses layout 0 again, level 9 layout 1.
    const int layout = levelNumber % layoutCount;
    const auto images = pointers(boxImages);
    // Column by column, top to bottom; with insertion at the front, milkBoxes ends up with
    // the last column's lowest box first.
    for (int c = 0; c < layoutColumns; ++c) {
        for (int r = 0; r < layoutRows; ++r) {
            const std::int32_t cell = layoutCell(layout, r, c);
            if (cell == noBox) continue;
            // Column 2, row 3 puts a box at x 42 + 68 = 110, y 30 + 63 = 93.
            registerSprite(milkBoxRole, std::make_unique<MilkBox>(images, &screenImage, cellX(c),
                                                                  cellY(r), cell, cellDropKind(c)));
        }
    }
    // The same drop object serves every level, so it is parked here rather than replaced.
    drop->park();
}

}  // namespace tankrusch

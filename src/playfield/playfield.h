// SPDX-License-Identifier: GPL-3.0-or-later
// Playfield: one game. It owns every image, the counters, the jug, the keyboard and, through
// allSprites, every sprite; balls and milkBoxes only refer to sprites that allSprites holds.
//
// The controller calls update() once per frame and, in frames that are on time,
// updateBeforeDraw() (one more update and the blink) and then draw(), recording each update
// as it goes. It reads gameOver.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/game_services.h"
#include "engine/keyboard.h"
#include "engine/object_list.h"
#include "gfx/frame_redraw.h"
#include "gfx/image.h"
#include "gfx/screen_image.h"
#include "objects/counter_display.h"
#include "objects/drop.h"
#include "objects/jug_meter.h"
#include "objects/milk_box.h"

namespace tankrusch {

class TankTruck;

// The role a sprite is registered under: which lists it joins besides allSprites.
enum SpriteRole : std::int32_t { truckRole = 1, ballRole = 2, milkBoxRole = 3, dropRole = 4 };

class Playfield {
  public:
    static constexpr std::int32_t startingLives = 4;
    static constexpr std::int32_t hitsPerSpeedUp = 30;
    static constexpr std::int32_t topSpeed = 3;

    // Builds a whole game ready to play: level 0 laid out, a truck and ball served.
    explicit Playfield(const GameServices& services);
    virtual ~Playfield() = default;

    Playfield(const Playfield&) = delete;
    Playfield& operator=(const Playfield&) = delete;

    // Inserts the sprite at the front of allSprites, which owns it from then on, and for
    // balls and boxes at the front of their list. Unknown roles register nothing (and the
    // sprite is deleted). Always true.
    bool registerSprite(std::int32_t role, std::unique_ptr<Sprite> sprite);
    // A new truck and ball; the caller has already killed and purged the old truck.
    void serve();
    // Lays out the layout of levelNumber and resets the speed and its countdown.
    void buildLevel();
    // One step of the game.
    void update();
    // What a frame that is on time does after its update, for tests and benchmarks, which
    // record nothing: updateBeforeDraw(), then draw().
    void render() {
        updateBeforeDraw();
        draw();
    }
    // One more update, the blink step of a drawn frame, and the screen image attached to the
    // frame buffer once it exists.
    void updateBeforeDraw();
    // The whole picture into screenImage: background, ground line, every sprite front to
    // back, jug, score, lives. Changes nothing of the game. Only where the frame differs
    // from the last one is it drawn again, and the screen is told where that is.
    void draw() const;

    bool gameOver = false;
    Keyboard keyboard;
    Image truckImage;
    Image ballImage;
    Image lifeIcon;
    std::array<Image, DropKind::count> dropImages;
    Image splashImage;
    std::array<Image, BoxKind::count> boxImages;
    std::array<Image, 10> digitImages;
    mutable ScreenImage screenImage;  // the frame being drawn: output, not game state
    // What the last frame drew; whoever writes into the frame buffer between two frames, or
    // changes the background, calls its redrawAll().
    mutable FrameRedraw frameRedraw;
    CounterDisplay score;
    std::int32_t hitsUntilSpeedUp = 0;
    std::int32_t ballSpeed = 1;
    bool servePending = false;
    TankTruck* truck = nullptr;
    Drop* drop = nullptr;
    CounterDisplay lives;
    std::int32_t levelNumber = 0;
    JugMeter jug;
    Image background;
    OwningObjectList allSprites;
    ObjectList balls;
    ObjectList milkBoxes;

  private:
    // Deletes the dead sprites of allSprites that neither balls nor milkBoxes still holds.
    void purge();
    void addExtraBall();

    GameServices services;
};

}  // namespace tankrusch

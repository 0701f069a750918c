// SPDX-License-Identifier: GPL-3.0-or-later
// Drop: the single drop of a game, leaked by a dying box. It falls until the truck catches it
// (its power-up takes effect) or it splashes on the ground; while busy no other box can leak.
#pragma once

#include <array>
#include <cstdint>

#include "engine/sprite.h"

namespace tankrusch {

class CounterDisplay;
class JugMeter;
class SoundPlayer;
class TankTruck;

// What a caught drop does: white fills the jug, red scores 111, blue glues, yellow asks for
// another ball, green arms the ground for one bounce.
struct DropKind {
    enum : std::int32_t { white = 0, red = 1, blue = 2, yellow = 3, green = 4 };
    static constexpr std::int32_t count = 5;
};

class Drop final : public Sprite {
  public:
    static constexpr std::int32_t groundY = 275;
    static constexpr std::int32_t fallStep = 3;
    static constexpr std::int32_t splashUpdates = 10;
    static constexpr std::int32_t parkDistance = 500;

    Drop(const std::array<const Image*, DropKind::count>& kindImages, const Image* splashImage,
         Image* target, std::int32_t x, std::int32_t y, std::int32_t kind, SoundPlayer& sound);

    // The drop is moved by update() only.
    void update(TankTruck& truck, JugMeter& jug, CounterDisplay& scoreCounter,
                CounterDisplay& livesCounter);
    // Free again, 500 pixels below where it was.
    void park();

    bool splashing() const { return image == splashImage; }

    bool idle = true;
    std::int32_t kind = DropKind::white;
    std::int32_t splashCountdown = 0;
    const Image* splashImage = nullptr;
    std::array<const Image*, DropKind::count> kindImages{};

  private:
    void takeEffect(TankTruck& truck, JugMeter& jug, CounterDisplay& scoreCounter,
                    CounterDisplay& livesCounter);

    SoundPlayer& sound;
};

}  // namespace tankrusch

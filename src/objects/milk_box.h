// SPDX-License-Identifier: GPL-3.0-or-later
// MilkBox: one brick of a level. Balls mark it; once per update it turns the mark into a lost
// hit, and when no hit is left it dies and leaks the game's drop, if the drop is free.
#pragma once

#include <array>
#include <cstdint>

#include "engine/sprite.h"

namespace tankrusch {

class Drop;

// The colour of a box; red takes two hits, grey counts only every 30th contact.
struct BoxKind {
    enum : std::int32_t { red = 0, green = 1, blue = 2, yellow = 3, grey = 4 };
    static constexpr std::int32_t count = 5;
};

class MilkBox final : public Sprite {
  public:
    static constexpr std::int32_t greyContacts = 30;

    // kind must be 0 to 4: the level layouts hold nothing else.
    MilkBox(const std::array<const Image*, BoxKind::count>& kindImages, Image* target,
            std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t dropKind);

    // A box is driven by update(), once per frame update.
    void update(Drop& drop);

    std::int32_t greyHits = greyContacts;
    bool hitMark = false;
    std::int32_t kind = BoxKind::red;
    std::int32_t dropKind = 0;
    std::int32_t hitsLeft = 1;
};

}  // namespace tankrusch

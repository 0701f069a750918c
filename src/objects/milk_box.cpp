// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/milk_box.h"

#include "objects/drop.h"

namespace tankrusch {

MilkBox::MilkBox(const std::array<const Image*, BoxKind::count>& kindImages, Image* target,
                 std::int32_t x, std::int32_t y, std::int32_t kind, std::int32_t dropKind)
    // An out-of-range kind cannot come from the layouts; it gets the red image rather than
    // reading outside the array.
    : Sprite(kindImages[kind >= 0 && kind < BoxKind::count ? kind : 0], target),
      kind(kind),
      dropKind(dropKind),
      hitsLeft(kind == BoxKind::red ? 2 : 1) {
    setPosition(x, y, 0);
}

void MilkBox::update(Drop& drop) {
    // However many steps marked the box in this update, it loses one hit.
    if (hitMark && hitsLeft > 0) {
        --hitsLeft;
        hitMark = false;
    }
    if (hitsLeft != 0) return;
    dead = true;
    if (drop.idle) {
        drop.idle = false;
        drop.setPosition(position.x, position.y, 0);
        drop.kind = dropKind;
    }
}

}  // namespace tankrusch

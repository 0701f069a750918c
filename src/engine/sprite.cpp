// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sprite.h"

#include "gfx/image.h"

namespace tankrusch {

// Keeps a sprite's collision box in step with its position: setPosition() and moveBy() both end in
// updateBox(), and overlaps() compares against the stored box without recomputing it. Without an
// image, the hotspot and far corner stay zero and the box shrinks to a point.
Sprite::Sprite(const Image* image, Image* target) : target(target), image(image) {
    if (image) {
        hotspot = {image->width / 2, image->height / 2, 0};
        boxFar = {image->width, image->height, 0};
    }
    setPosition(100, 100, 0);
}

void Sprite::setPosition(std::int32_t x, std::int32_t y, std::int32_t z) {
    position = {x, y, z};
    updateBox();
}

void Sprite::moveBy(std::int32_t dx, std::int32_t dy, std::int32_t dz) {
    position.x += dx;
    position.y += dy;
    position.z += dz;
    updateBox();
}

// A 32 by 20 image at (100, 100) has hotspot (16, 10), so its box runs from 84 to 116 across and
// 90 to 110 down.
void Sprite::updateBox() {
    box.left = position.x + boxNear.x - hotspot.x;
    box.top = position.y + boxNear.y - hotspot.y;
    box.near = position.z + boxNear.z - hotspot.z;
    box.right = position.x + boxFar.x - hotspot.x;
    box.bottom = position.y + boxFar.y - hotspot.y;
    box.far = position.z + boxFar.z - hotspot.z;
}

bool Sprite::overlaps(Box other) const {
    // Depth is not compared.
    return other.left + 2 <= box.right && other.right - 1 >= box.left &&
           other.top + 1 <= box.bottom && other.bottom - 1 >= box.top;
}

void Sprite::draw() const {
    if (dead || !visible || !target || !image) return;
    target->blit(*image, position.x - hotspot.x, position.y - hotspot.y);
}

}  // namespace tankrusch

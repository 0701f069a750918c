// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite: base of every moving object of the playfield (truck, balls, milk boxes, drop).
//
// The position is the centre of the image; the collision box follows it and is recomputed by
// the two positioning operations, which are the only writers of the position. Hotspot and box
// corners are taken from the first image and kept when the image is switched later.
#pragma once

#include <cstdint>

namespace tankrusch {

class Image;
class InputDevice;

struct Point3 {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
};

// Collision box in playfield coordinates; right, bottom and far are one past the last pixel.
struct Box {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t near = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t far = 0;
};

class Sprite {
  public:
    // Both images are borrowed. The sprite starts at (100, 100, 0).
    Sprite(const Image* image, Image* target);
    virtual ~Sprite() = default;

    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Paints the image centred on the position, unless dead, invisible or without target.
    void draw() const;

    void setPosition(std::int32_t x, std::int32_t y, std::int32_t z);
    void moveBy(std::int32_t dx, std::int32_t dy, std::int32_t dz);

    // Asked by the moving object of another sprite's box. Deliberately lopsided: this box's
    // right edge must reach two pixels past the other's left edge, the other sides one.
    bool overlaps(Box other) const;

    Image* target = nullptr;
    Point3 position;
    Point3 hotspot;
    Point3 boxNear;
    Point3 boxFar;
    const Image* image = nullptr;
    bool dead = false;
    bool visible = true;
    InputDevice* input = nullptr;
    Box box;

  private:
    void updateBox();
};

}  // namespace tankrusch

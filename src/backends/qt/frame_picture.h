// SPDX-License-Identifier: GPL-3.0-or-later
// FramePicture: the frame last shown, and its conversion into the window's pixel format.
//
// update() keeps the indices of each new frame and tells which area differs from the frame
// kept before; paint() converts any area of the kept frame into a 32-bit picture, each game
// pixel a block of scale by scale device pixels, its colour looked up in a 256-entry table.
// The picture painted into may be the window's own buffer, so nothing is converted twice and
// nothing is allocated per frame. After a change of palette or scale the next update() says
// that everything changed.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/display.h"

namespace tankrusch {

class FramePicture {
  public:
    FramePicture();

    // Device pixels per game pixel along each side (at least 1).
    void setScale(int scale);
    int scale() const { return blockSize; }

    // The colours of later paints; a palette with other colours makes the next update() say
    // everything changed, the same palette again nothing.
    void setPalette(const Palette& palette);

    // Keeps the frame and returns where it differs from the frame kept before, in game pixels;
    // empty when nothing changed. Only the rows and columns inside `changes` are compared:
    // outside them the caller promises the indices are the same. A frame shorter than
    // displayWidth * displayHeight indices is refused: nothing changes.
    QRegion update(std::span<const std::uint8_t> indices,
                   const FrameChanges& changes = FrameChanges::everywhere());

    // Converts `area` (game pixels) of the kept frame into `target`, whose device pixel
    // (origin.x + x * scale, origin.y + y * scale) is the top-left of game pixel (x, y).
    // Parts outside the frame or the target are left out. The target must be of a 32-bit
    // RGB format (RGB32 or ARGB32, premultiplied or not).
    void paint(QImage& target, QPoint origin, const QRegion& area) const;

    // Whether paint() can convert into a picture of this format.
    static bool canPaintInto(QImage::Format format);

  private:
    // Adds the bands of `area` where `now` differs from the frame kept, and keeps them.
    void compare(const std::uint8_t* now, FrameRect area);
    QRegion joinedBands();

    std::array<QRgb, 256> colours;
    std::vector<std::uint8_t> shown;  // the indices of the frame kept
    std::vector<QRect> bands;         // what the update under way found changed
    int blockSize = 1;
    bool stale = true;  // palette or scale changed: everything is new
};

}  // namespace tankrusch

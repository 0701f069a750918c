// SPDX-License-Identifier: GPL-3.0-or-later
// FramePicture: the game's frame in the window's pixel format, kept from one frame to the next.
// Each game pixel becomes a block of scale by scale device pixels, its colour looked up in a
// 256-entry table. Only the rows and columns that differ from the frame converted last are
// converted again, everything only after a change of palette or scale; a frame equal to the
// last one costs one comparison and changes nothing.
#pragma once

#include <QImage>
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

    // Device pixels per game pixel along each side (at least 1); a change converts everything
    // at the next update.
    void setScale(int scale);
    int scale() const { return blockSize; }

    // The colours of later frames; a palette with other colours converts everything at the
    // next update, the same palette again nothing.
    void setPalette(const Palette& palette);

    // Converts what differs from the frame converted last and returns that area in game pixels
    // (view coordinates); empty when nothing changed. A frame shorter than displayWidth *
    // displayHeight indices is refused: nothing changes.
    QRegion update(std::span<const std::uint8_t> indices);

    // displayWidth * scale by displayHeight * scale pixels, its device pixel ratio the scale.
    const QImage& image() const { return picture; }

  private:
    void convert(const QRect& area, const std::uint8_t* indices);

    std::array<QRgb, 256> colours;
    std::vector<std::uint8_t> converted;  // the indices that the picture shows
    QImage picture;
    int blockSize = 1;
    bool stale = true;  // palette or scale changed: everything is converted anew
};

}  // namespace tankrusch

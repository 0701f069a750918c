// SPDX-License-Identifier: GPL-3.0-or-later
// The display: where the 400 by 300 colour indices of the frame buffer appear through the
// 256-colour palette.
//
// Called by the Screen only: usePalette() when the palette is built or realized again,
// showFrame() once per pass of the main loop.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tankrusch {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 256>;

inline constexpr int displayWidth = 400;
inline constexpr int displayHeight = 300;

// A rectangle of the frame in game pixels.
struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FrameRect&) const = default;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    // The part both cover; empty when they do not overlap.
    FrameRect intersected(FrameRect o) const {
        const int left = std::max(x, o.x), top = std::max(y, o.y);
        const int right = std::min(x + width, o.x + o.width);
        const int bottom = std::min(y + height, o.y + o.height);
        return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    }
    // The smallest rectangle that holds both.
    FrameRect united(FrameRect o) const {
        const int left = std::min(x, o.x), top = std::min(y, o.y);
        return {left, top, std::max(x + width, o.x + o.width) - left,
                std::max(y + height, o.y + o.height) - top};
    }
};

// Where a frame may differ from the frame shown before it: everywhere, or only inside a few
// rectangles. A display that trusts the rectangles compares and converts only inside them, so
// they must cover every index that changed; covering more costs a little time, never a wrong
// picture. Past maxRects the newest rectangles merge into the last one's bounding box.
class FrameChanges {
  public:
    static constexpr std::size_t maxRects = 96;

    // Anything may have changed.
    static FrameChanges everywhere() {
        FrameChanges changes;
        changes.all = true;
        return changes;
    }

    // Adds the rectangle, clipped to the frame; an empty one adds nothing.
    void add(FrameRect r) {
        const FrameRect clipped = r.intersected({0, 0, displayWidth, displayHeight});
        if (all || clipped.isEmpty()) return;
        if (count < maxRects)
            list[count++] = clipped;
        else
            list[maxRects - 1] = list[maxRects - 1].united(clipped);
    }

    bool isEverywhere() const { return all; }
    bool isEmpty() const { return !all && count == 0; }
    // The rectangles added (none when everywhere).
    std::span<const FrameRect> rects() const {
        return all ? std::span<const FrameRect>() : std::span<const FrameRect>(list.data(), count);
    }

  private:
    std::array<FrameRect, maxRects> list{};
    std::size_t count = 0;
    bool all = false;
};

class Display {
  public:
    virtual ~Display() = default;

    // The palette through which later frames are shown.
    virtual void usePalette(const Palette& palette) = 0;

    // False while the game window is not the active one; the Screen then presents nothing.
    virtual bool isActive() const = 0;

    // Shows one frame: displayWidth * displayHeight indices, top row first. The indices are
    // copied before showFrame() returns. Outside `changes` they equal those of the frame
    // given to the call before.
    virtual void showFrame(std::span<const std::uint8_t> indices, const FrameChanges& changes) = 0;
    // A frame of which anything may have changed.
    void showFrame(std::span<const std::uint8_t> indices) {
        showFrame(indices, FrameChanges::everywhere());
    }
};

}  // namespace tankrusch

// SPDX-License-Identifier: GPL-3.0-or-later
// Image: the one pixel surface of the game. Every picture, digit, icon and the frame being
// composed is a rectangle of 8-bit indices into the one screen palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "gfx/opaque_runs.h"
#include "platform/display.h"
#include "platform/resources.h"

namespace tankrusch {

// The largest width or height that load() accepts; a picture beyond it (or without a
// positive size) is taken as damaged.
inline constexpr int maxImageSide = 4096;

// The index that blit() leaves out: transparent parts of sprites.
inline constexpr std::uint8_t transparentIndex = 236;

// What load() looks for: a numeric resource id, or a name (which, having no resource of its
// own, can only be a bitmap file).
using ResourceName = std::variant<int, std::string>;

class Image;

// One drawing onto an image, as listed while its drawing is deferred: a blit of the top `rows`
// rows of `source` with its top-left pixel at (x, y), or without a source a fill with
// `colour`; `area` is where it writes (clipped to the image, never empty). Equal operations
// write equal pixels: `sourceVersion` tells a changed source from the same one.
struct DrawOp {
    const Image* source = nullptr;
    std::uint64_t sourceVersion = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t rows = 0;
    std::uint8_t colour = 0;
    FrameRect area;
    bool operator==(const DrawOp&) const = default;
};

class Image {
  public:
    // 16 by 16 with a one-pixel frame of colour 0 around an interior of 255.
    Image();
    // The same frame at the given size.
    Image(int width, int height);
    // 16 by 16, then load(name); stays 16 by 16 when nothing of that name is found.
    // Neither framed nor given a fill colour.
    Image(const Resources& resources, const ResourceName& name);
    virtual ~Image() = default;

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A new buffer of width * height bytes with unspecified contents.
    void resize(int width, int height);

    // Fills the part of the rectangle that lies inside the image with fillColour.
    void fillRect(int x, int y, int w, int h);
    // Makes colour the fill colour (it stays so), then fills as above.
    void fillRect(int x, int y, int w, int h, std::uint8_t colour);

    // Copies source with its top-left pixel at (x, y), leaving out pixels of the transparent
    // index and whatever falls outside this image. Row by row from the top, each from left to
    // right, as if one pixel at a time: an image drawn over itself reads each pixel as the
    // copy has left it so far.
    void blit(const Image& source, int x, int y) { blitTop(source, x, y, source.height); }
    // The same for the top `rows` rows of source only (all of them when it has fewer).
    void blitTop(const Image& source, int x, int y, int rows) {
        blitClipped(source, x, y, rows, {0, 0, width, height});
    }
    // Blits source with its top-left pixel at (0, 0) as blit() does, but only inside `area`:
    // the background put back where a frame drew before.
    void blitArea(const Image& source, FrameRect area) {
        blitClipped(source, 0, 0, source.height, area);
    }

    // Where the pixels are opaque: blitting this image copies these runs. Found when first
    // asked for (load() asks at once) and again after any change through this class.
    const OpaqueRuns& opaqueRuns() const;

    // Fills the image from an RLE resource, else from a bitmap resource, else from a bitmap
    // file of that name. False, and the image unchanged, when none can be used or its size
    // is not from 1 to maxImageSide each way.
    bool load(const Resources& resources, const ResourceName& name);

    // Carries out a drawing that was deferred, writing nothing outside `clip`.
    void replay(const DrawOp& op, FrameRect clip);

    std::uint8_t pixel(int x, int y) const { return pixels[offset(x, y)]; }
    void setPixel(int x, int y, std::uint8_t value) {
        if (deferred) {
            deferred->push_back({nullptr, 0, 0, 0, 0, value, {x, y, 1, 1}});
            return;
        }
        changed();
        pixels[offset(x, y)] = value;
    }
    // Different after every change through this class, and never the same for two images,
    // also one made where another was freed.
    std::uint64_t version() const { return changeNumber; }

    std::int32_t height = 0;
    std::int32_t width = 0;
    std::uint8_t fillColour = 0;
    // Row-major, top row first, no padding; may be none. Written through this class only, or
    // version() and the opaque runs do not follow.
    std::uint8_t* pixels = nullptr;
    bool borrowed = false;  // the buffer belongs to someone else and is never freed
    // While set, drawing onto this image (fills, blits, setPixel) writes nothing but is
    // listed here in order, for whoever set it to replay().
    std::vector<DrawOp>* deferred = nullptr;

  protected:
    struct Unframed {};
    Image(Unframed, int width, int height);

  private:
    // In a type that holds width * height of any image that fits in memory.
    std::ptrdiff_t offset(int x, int y) const { return std::ptrdiff_t{y} * width + x; }
    void frame();
    // The pixels are about to change: runs found before no longer hold.
    void changed();
    // blitTop(), writing nothing outside `clip`.
    void blitClipped(const Image& source, int x, int y, int rows, FrameRect clip);
    // Fills a rectangle already clipped to the image.
    void fillClipped(FrameRect area, std::uint8_t colour);
    void blitRuns(const Image& source, const OpaqueRuns& sourceRuns, int x, int y, int firstColumn,
                  int endColumn, int firstRow, int endRow);
    // Whether the two images' buffers overlap (the same image, or two that borrow one buffer).
    bool sharesPixels(const Image& other) const;
    // Blits the part `read` of a source that shares this image's pixels, by copies of it
    // taken band by band just before the copy reaches them, so that no pixel is read from
    // memory being written and each is read as the one-pixel-at-a-time order would.
    void blitFromCopies(const Image& source, int x, int y, FrameRect read);
    bool loadRle(Bytes resource);
    bool loadBitmap(Bytes bitmap);

    std::unique_ptr<std::uint8_t[]> ownBuffer;       // what pixels points to unless borrowed
    mutable std::unique_ptr<const OpaqueRuns> runs;  // none until asked for, and after any change
    std::uint64_t changeNumber = 0;
};

}  // namespace tankrusch

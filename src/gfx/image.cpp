// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/image.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/rle.h"

namespace tankrusch {

namespace {
constexpr int defaultSize = 16;
constexpr std::uint8_t frameColour = 0;
constexpr std::uint8_t interiorColour = 255;

// Numbers every change of every image: an image's version is never seen on another.
std::atomic<std::uint64_t> changesSoFar{0};

bool isSensibleSize(int width, int height) {
    return width > 0 && height > 0 && width <= maxImageSide && height <= maxImageSide;
}

// Copies one run of a sprite row. Runs are short (a few to a few dozen pixels), where a call
// to memcpy costs more than the copy: fixed-size moves of 16, 8 or 4 bytes, the last one
// overlapping the one before, do any length without a byte loop.
inline void copyRun(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
}
}  // namespace

Image::Image() : Image(defaultSize, defaultSize) {}

Image::Image(int w, int h) : Image(Unframed{}, w, h) {
    frame();
}

Image::Image(Unframed, int w, int h) {
    resize(w, h);
}

Image::Image(const Resources& resources, const ResourceName& name)
    : Image(Unframed{}, defaultSize, defaultSize) {
    load(resources, name);
}

void Image::frame() {
    fillRect(0, 0, width, height, frameColour);
    fillRect(1, 1, width - 2, height - 2, interiorColour);
}

void Image::changed() {
    runs.reset();
    changeNumber = changesSoFar.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Image::resize(int w, int h) {
    changed();
    borrowed = false;
    width = std::max(w, 0);
    height = std::max(h, 0);
    std::size_t size = static_cast<std::size_t>(width) * height;
    ownBuffer = size ? std::make_unique<std::uint8_t[]>(size) : nullptr;
    pixels = ownBuffer.get();
}

void Image::fillRect(int x, int y, int w, int h) {
    if (!pixels) return;
    // Edges in 64 bits, so that a rectangle reaching past the range of int cannot wrap.
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + w, width));
    int bottom = static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + h, height));
    if (left >= right || top >= bottom) return;
    const FrameRect area{left, top, right - left, bottom - top};
    if (deferred) {
        deferred->push_back({nullptr, 0, 0, 0, 0, fillColour, area});
        return;
    }
    fillClipped(area, fillColour);
}

void Image::fillClipped(FrameRect area, std::uint8_t colour) {
    changed();
    for (int row = area.y; row < area.y + area.height; ++row)
        std::memset(pixels + offset(area.x, row), colour, area.width);
}

void Image::replay(const DrawOp& op, FrameRect clip) {
    const FrameRect area = op.area.intersected(clip);
    if (area.isEmpty()) return;
    if (op.source)
        blitClipped(*op.source, op.x, op.y, op.rows, area);
    else
        fillClipped(area, op.colour);
}

void Image::fillRect(int x, int y, int w, int h, std::uint8_t colour) {
    fillColour = colour;
    fillRect(x, y, w, h);
}

void Image::blitClipped(const Image& source, int x, int y, int rows, FrameRect clip) {
    if (!pixels || !source.pixels) return;
    rows = std::clamp(rows, 0, source.height);
    // The clipping in 64 bits, so that no position wraps: to this image, then to clip.
    const std::int64_t x64 = x, y64 = y;
    const std::int64_t left = std::max(0, clip.x), top = std::max(0, clip.y);
    const std::int64_t right = std::min<std::int64_t>(width, std::int64_t{clip.x} + clip.width);
    const std::int64_t bottom = std::min<std::int64_t>(height, std::int64_t{clip.y} + clip.height);
    const std::int64_t columnsFrom = std::max<std::int64_t>(0, left - x64);
    const std::int64_t columnsTo = std::min<std::int64_t>(source.width, right - x64);
    const std::int64_t rowsFrom = std::max<std::int64_t>(0, top - y64);
    const std::int64_t rowsTo = std::min<std::int64_t>(rows, bottom - y64);
    if (columnsFrom >= columnsTo || rowsFrom >= rowsTo) return;
    const int firstColumn = static_cast<int>(columnsFrom), endColumn = static_cast<int>(columnsTo);
    const int firstRow = static_cast<int>(rowsFrom), endRow = static_cast<int>(rowsTo);
    if (deferred) {
        deferred->push_back(
            {&source,
             source.version(),
             x,
             y,
             rows,
             0,
             {x + firstColumn, y + firstRow, endColumn - firstColumn, endRow - firstRow}});
        return;
    }
    if (sharesPixels(source)) {
        blitFromCopies(source, x, y,
                       {firstColumn, firstRow, endColumn - firstColumn, endRow - firstRow});
        return;
    }
    const OpaqueRuns& sourceRuns = source.opaqueRuns();
    changed();
    blitRuns(source, sourceRuns, x, y, firstColumn, endColumn, firstRow, endRow);
}

bool Image::sharesPixels(const Image& other) const {
    const std::uint8_t* end = pixels + offset(0, height);
    const std::uint8_t* otherEnd = other.pixels + other.offset(0, other.height);
    return pixels < otherEnd && other.pixels < end;
}

void Image::blitFromCopies(const Image& source, int x, int y, FrameRect read) {
    // The same pixels in the same layout: shifted down by y, a row is read only after the row
    // y above it has been copied into it, so bands of y rows; shifted right along the same
    // rows, bands of x columns. Any other shift reads every pixel before writing it: one band.
    const bool itself = source.pixels == pixels && source.width == width;
    const int bandRows = itself && y > 0 ? y : read.height;
    const int bandColumns = itself && y == 0 && x > 0 ? x : read.width;
    Image band(Unframed{}, 0, 0);
    for (int r = read.y; r < read.y + read.height; r += bandRows) {
        for (int c = read.x; c < read.x + read.width; c += bandColumns) {
            const int w = std::min(bandColumns, read.x + read.width - c);
            const int h = std::min(bandRows, read.y + read.height - r);
            if (band.width != w || band.height != h) band.resize(w, h);
            for (int i = 0; i < h; ++i)
                std::memcpy(band.pixels + band.offset(0, i),
                            source.pixels + source.offset(c, r + i), static_cast<std::size_t>(w));
            band.changed();
            // The band's place is inside this image: the clipping was done for the whole.
            blitClipped(band, x + c, y + r, h, {0, 0, width, height});
        }
    }
}

const OpaqueRuns& Image::opaqueRuns() const {
    // Runs found for more rows than the image has now still hold for its rows.
    if (!runs || runs->width() != width || runs->height() < height)
        runs = std::make_unique<const OpaqueRuns>(pixels, width, height);
    return *runs;
}

void Image::blitRuns(const Image& source, const OpaqueRuns& sourceRuns, int x, int y,
                     int firstColumn, int endColumn, int firstRow, int endRow) {
    const std::uint8_t* from = source.pixels + static_cast<std::ptrdiff_t>(firstRow) * source.width;
    std::ptrdiff_t to = static_cast<std::ptrdiff_t>(y + firstRow) * width + x;
    if (sourceRuns.solid() && x == 0 && source.width == width && firstColumn == 0 &&
        endColumn == width) {
        // Whole rows onto whole rows (the background): one block.
        std::memcpy(pixels + to, from, static_cast<std::size_t>(endRow - firstRow) * width);
        return;
    }
    // Everything the loop needs in locals: the copies' stores could alias any member, which
    // would then be read again after every copy.
    const OpaqueRuns::Rows rows = sourceRuns.rows();
    const std::ptrdiff_t fromStride = source.width, toStride = width;
    std::uint8_t* const target = pixels;
    if (firstColumn == 0 && endColumn == source.width) {
        // Not clipped at the sides, as nearly every sprite is: the runs as they are.
        for (int r = firstRow; r < endRow; ++r, from += fromStride, to += toStride)
            for (const OpaqueRuns::Run& run : rows[r])
                copyRun(target + (to + run.begin), from + run.begin,
                        static_cast<std::size_t>(run.end - run.begin));
        return;
    }
    for (int r = firstRow; r < endRow; ++r, from += fromStride, to += toStride) {
        for (const OpaqueRuns::Run& run : rows[r]) {
            int begin = std::max(run.begin, firstColumn), end = std::min(run.end, endColumn);
            if (begin < end)
                copyRun(target + (to + begin), from + begin, static_cast<std::size_t>(end - begin));
        }
    }
}

bool Image::load(const Resources& resources, const ResourceName& name) {
    if (const int* id = std::get_if<int>(&name)) {
        if (auto rle = resources.find(ResourceType::rcData, *id); rle && loadRle(*rle)) return true;
        if (auto bitmap = resources.find(ResourceType::bitmap, *id)) return loadBitmap(*bitmap);
        return false;
    }
    // A named bitmap file: the only source that a name (rather than an id) can have here.
    std::ifstream file(std::get<std::string>(name), std::ios::binary);
    if (!file) return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    return loadBitmap(Bytes(bytes.data(), bytes.size()));
}

bool Image::loadRle(Bytes resource) {
    // Shorter than its header: treated as no resource at all, so nothing is read past it.
    if (resource.size() < rleHeaderSize) return false;
    int w = resource[7] * 256 + resource[8];
    int h = resource[9] * 256 + resource[10];
    if (!isSensibleSize(w, h)) return false;
    resize(w, h);
    decodeRle(resource.subspan(rleHeaderSize), pixels, static_cast<std::size_t>(w) * h);
    changed();
    opaqueRuns();
    return true;
}

bool Image::loadBitmap(Bytes bytes) {
    auto bitmap = parseBitmap(bytes);
    if (!bitmap || !isSensibleSize(bitmap->width, bitmap->height)) return false;
    resize(bitmap->width, bitmap->height);
    if (bitmap->bitsPerPixel != 8) return true;  // sized only, as the loader promises
    for (int r = 0; r < bitmap->height; ++r) {
        // Stored rows run bottom-up unless the header says otherwise.
        int imageRow = bitmap->topDown ? r : bitmap->height - 1 - r;
        std::memcpy(pixels + offset(0, imageRow), bitmap->bits.data() + r * bitmap->stride,
                    bitmap->width);
    }
    changed();
    opaqueRuns();
    return true;
}

}  // namespace tankrusch
